#pragma once
// The on-screen log panel: GLogger feeds it level-1 lines and every error (main thread only).
#include <string>

#include "common/base/singleton.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace Common::Base {

class GLoggerCanvasController : public MonoSingleton<GLoggerCanvasController> {
public:
    Engine::Handle<Engine::Text> TextContent;
    Engine::Handle<Engine::Toggle> TogglePause;
    Engine::Handle<Engine::Button> ButtonClose;

    // True while the panel exists; GLogger forwards lines only then. Kept in the engine context.
    static bool GLoggerCanvasIsExist();
    static void SetGLoggerCanvasIsExist(bool exists);

    void AddText(const std::string& text);
    void OnClose();
    void SetEnable(bool enable) { mEnable = enable; }
    void OnUninitSingleton() override {}

    bool enable() const { return mEnable; }
    // The panel shows by activating the object that carries it.
    bool shown() const { return gameObject()->activeSelf(); }

    void Start() override;
    void OnDestroy() override;

private:
    bool mEnable = true;
    int mCloseListener = 0;
};

}  // namespace Common::Base
