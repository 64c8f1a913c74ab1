/*
 * Each time the panel is enabled, LoadImage() requests the packaged notice image and, if that
 * request fails, the download address. A sprite here refers to a picture file, so a packaged
 * picture is shown from its own path while a downloaded one is first saved in the persistent-data
 * folder.
 */
#include "common/project/redeem_code_manager.h"

#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/durable_file.h"
#include "engine/core/game_object.h"
#include "engine/ui/sprite.h"
#include "engine/web/web_request.h"

namespace Common::Project {
namespace {

// The renderer draws sprites from files, so a downloaded picture is written out first (whole,
// synced, then renamed, so a torn file never stands under the name).
Engine::Expected<void> WritePicture(const std::string& file, const std::vector<uint8_t>& bytes) {
    // The view only looks at the bytes without copying them, so they have to stay alive until
    // Write returns.
    return Engine::DurableFile::Write(file,
                                      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The rectangle spans the full texture, so the sprite shows the whole picture and not a part of an
// atlas.
std::shared_ptr<Engine::Sprite> WholePicture(const std::string& file, const Engine::Picture& picture) {
    auto sprite = std::make_shared<Engine::Sprite>();
    sprite->file = file;
    sprite->textureWidth = picture.width;
    sprite->textureHeight = picture.height;
    sprite->rect = {0, 0, float(picture.width), float(picture.height)};
    return sprite;
}

}  // namespace

void RedeemCodeManager::OnEnable() { StartCoroutine(LoadImage()); }

void RedeemCodeManager::OnClose() { gameObject()->SetActive(false); }

// Android's assets are entries inside the package archive, hence the "jar:" form with "!/assets/"
// between archive and entry. The default is a plain path without a scheme.
std::string RedeemCodeManager::PackagedImageAddress() const {
    const std::string data = Engine::Application::dataPath().string();
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::Android:
            return "jar:file://" + data + "!/assets/" + NoticeImageName;
        case Engine::RuntimePlatform::IPhonePlayer:
            return "file://" + data + "/Raw/" + NoticeImageName;
        default:
            return data + "/StreamingAssets/" + NoticeImageName;
    }
}

std::string RedeemCodeManager::DownloadedImageFile() {
    return (Engine::Application::persistentDataPath() / "notice_image.png").string();
}

Engine::Routine RedeemCodeManager::LoadImage() {
    const std::string local = PackagedImageAddress();
    auto request = Engine::WebRequest::Get(local);
    co_await request->Send();
    // Success here ends the routine even when the answer holds no picture or no image is attached;
    // the download is tried only after a request error.
    if (!request->error()) {
        if (const Engine::Picture* picture = request->picture(); picture && NoticeImage) {
            // A local address without a scheme is the file itself.
            const std::string file = local.rfind("file://", 0) == 0 ? local.substr(7) : local;
            NoticeImage->SetSprite(WholePicture(file, *picture));
        }
        co_return;
    }

    auto download = Engine::WebRequest::Get(NoticeImageDownloadURL);
    co_await download->Send();
    if (download->error()) co_return;
    const Engine::Picture* picture = download->picture();
    // Tested after the wait, just before use, because the image handle may have become empty while
    // the download ran.
    if (!picture || !NoticeImage) co_return;
    const std::string file = DownloadedImageFile();
    // The file has to be in place before a sprite names it; if writing fails, the image shown so
    // far stays. Each download replaces the same file.
    if (!WritePicture(file, download->data())) co_return;
    NoticeImage->SetSprite(WholePicture(file, *picture));
}

}  // namespace Common::Project
