#include "engine/browser/browser_save_folder.h"

#include <emscripten.h>

#include <utility>

#include "engine/core/durable_file.h"
#include "engine/core/log.h"

// One sync at a time (IndexedDB writes of two at once may land out of order); a request during
// one runs another after it. Module.atelierSaves counts finished syncs, for the page's tests.
// clang-format off
EM_JS(void, atelier_save_folder_mount, (const char* path), {
    const dir = UTF8ToString(path);
    try { FS.mkdir(dir); } catch (e) {}
    FS.mount(IDBFS, {}, dir);
    Module.atelierSaves = 0;
    Module.atelierSync = function() {
        if (Module.atelierSyncing) { Module.atelierSyncAgain = true; return; }
        Module.atelierSyncing = true;
        FS.syncfs(false, function(err) {
            Module.atelierSyncing = false;
            if (err) console.error("save folder: cannot write to IndexedDB: " + err);
            else Module.atelierSaves++;
            if (Module.atelierSyncAgain) { Module.atelierSyncAgain = false; Module.atelierSync(); }
        });
    };
    const hidden = function() { if (document.visibilityState === "hidden") Module.atelierSync(); };
    document.addEventListener("visibilitychange", hidden);
    window.addEventListener("pagehide", function() { Module.atelierSync(); });
    FS.syncfs(true, function(err) {
        if (err) console.error("save folder: cannot read IndexedDB, starting empty: " + err);
        Module._atelier_save_folder_ready();
    });
});
EM_JS(void, atelier_save_folder_sync, (), {
    if (Module.atelierSync) Module.atelierSync();
});
// clang-format on

namespace Engine::Browser {

namespace {
std::function<void()>& Ready() {
    static std::function<void()> ready;
    return ready;
}
}  // namespace

void MountSaveFolder(const std::string& path, std::function<void()> ready) {
    Ready() = std::move(ready);
    DurableFile::SetAfterWriteHook([] { SyncSaveFolder(); });
    atelier_save_folder_mount(path.c_str());
}

void SyncSaveFolder() { atelier_save_folder_sync(); }

}  // namespace Engine::Browser

extern "C" EMSCRIPTEN_KEEPALIVE void atelier_save_folder_ready() {
    auto ready = std::move(Engine::Browser::Ready());
    if (ready) ready();
}
