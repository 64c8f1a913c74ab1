/*
 * Settles the client version, asks the version server what to load, then loads the listed bundles
 * strictly one after another. CheckVersion fills mCheckList and StartNext takes its front entry;
 * each CheckAssetBundles run starts the next until the list is empty and Complete announces the
 * end. Update1 works out overall progress from mCheckList, mAssetBundleCount and
 * mCurrentDownloader, so the order in which these change matters. Loaded bundles stay in mAbDict
 * until OnUnloadAsset.
 */
#include "common/project/version_manager.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "common/base/callback.h"
#include "common/base/common_event_type.h"
#include "common/base/g_logger.h"
#include "common/base/g_logger_canvas_controller.h"
#include "common/base/messenger.h"
#include "common/project/url_opener.h"
#include "common/project/version_file.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/application.h"
#include "engine/web/web_request.h"

namespace Common::Project {

using Common::Base::GLogger;
using Common::Event::CommonEventType;
using Common::Event::Messenger;

namespace {

constexpr const char* kTag = "asset";
constexpr const char* kVersionFileTag = "version";

// Releases a bundle request when its routine ends or is abandoned.
struct RequestRelease {
    std::shared_ptr<Engine::BundleRequest> request;
    ~RequestRelease() {
        if (request) request->Dispose();
    }
};

}  // namespace

void VersionManager::Start() {
    if (GetInstance() != this) return;  // a duplicate (its creation was refused) does nothing
    VersionInfo stored;
    if (stored.Load()) {
        // The stored version stands unless the package raises one of its numbers. A package string
        // that SetByString rejects leaves 0.0.0, which cannot exceed a stored version without
        // negative numbers.
        mVersion = stored;
        VersionInfo package;
        package.SetByString(PackageVersionString);
        // Each number on its own: 1.2.0 stored and 1.1.5 packaged gives 1.1.5 (5 > 0).
        if (package.Client > stored.Client || package.Update > stored.Update || package.Count > stored.Count) {
            mVersion = package;
            mVersion.Save();
        }
    } else {
        mVersion = VersionInfo();
        mVersion.SetByString(PackageVersionString);
        mVersion.Save();
    }
    if (VersionText) VersionText->SetText("v" + mVersion.GetString());
    Messenger::AddListener(CommonEventType::UNLOAD_ASSETBUNDLE, Callback<>(this, &VersionManager::OnUnloadAsset));
    mListening = true;
    StartCheckVersion();
    if (PublishType == EPublishType::PublishDebug) {
        if (auto* panel = Common::Base::GLoggerCanvasController::GetInstance()) panel->SetEnable(true);
    }
}

void VersionManager::OnDestroy() {
    // A duplicate left Start before registering, so it must not remove the listener here.
    if (!mListening) return;
    try {
        Messenger::RemoveListener(CommonEventType::UNLOAD_ASSETBUNDLE,
                                  Callback<>(this, &VersionManager::OnUnloadAsset));
    } catch (const Messenger::ListenerException&) {
        // The bus was cleaned up before us: nothing left to remove.
    }
}

void VersionManager::StartCheckVersion() { StartCoroutine(CheckVersion()); }

std::shared_ptr<Engine::AssetBundle> VersionManager::GetAssetBundle(const std::string& assetBundleName) const {
    auto it = mAbDict.find(assetBundleName);
    return it == mAbDict.end() ? nullptr : it->second.AB;
}

Engine::Routine VersionManager::CheckVersion() {
    // Without an address the routine ends silently: no tip, no bundles and no completion
    // broadcast.
    if (VersionURL.empty()) co_return;
    // VersionURL must not carry a query of its own, since "?v=" is appended as it stands.
    const std::string address = fmt::format("{}?v={}&c={}", VersionURL, mVersion.GetString(), GetChannelName());
    std::string text;
    {
        auto request = Engine::WebRequest::Get(address);
        co_await request->Send();
        // A failed request counts as an empty answer, whatever body came with its error status.
        if (!request->error()) text = request->text();
    }
    std::optional<nlohmann::ordered_json> file;
    if (!text.empty()) file = ParseVersionFile(text);
    // The packaged file stands in both for an empty answer and for one that ParseVersionFile gives
    // nothing for.
    if (!file && LocalVersionFile) file = ParseVersionFile(LocalVersionFile->text);
    if (file) GLogger::LogInformation(1, kTag, file->dump());

    if (!file) {
        GLogger::LogError(kVersionFileTag, "版本文件加载错误");
        if (TipText) TipText->SetText("版本文件加载错误, 请检查网络");
        co_return;
    }

    const int64_t e = (*file)["e"].get<int64_t>();
    if (e == int64_t(EVersionError::OK)) {
        float size = 0;
        for (auto& info : BundleList(*file)) {
            // Size has to be read before the entry is moved into the list. The sum only chooses
            // and fills the tip below.
            size += info.Size;
            mCheckList.push_back(std::move(info));
        }
        if (mCheckList.empty()) {
            GLogger::LogInformation(1, kTag, "No Asset Need To Update");
            Messenger::Broadcast(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE);
            co_return;
        }
        // Taken before StartNext pops the first entry and then left alone: it is the fixed
        // denominator of Update1.
        mAssetBundleCount = int32_t(mCheckList.size());
        StartNext();
        if (TipText) {
            TipText->SetText(size > 0
                                 ? Shown("loading_with_size", "资源加载中，更新包大小为{0}k", fmt::format("{}", size))
                                 : Shown("loading_no_data", "资源加载中，不会消耗流量", ""));
        }
    } else if (e == int64_t(EVersionError::NeedUpdate)) {
        // Kept in a member because OnMessageUpdate needs it once the player answers the box.
        mUpdateURL = TextForm(*file, "url");
        Common::UI::MessageBoxController::ShowMessage(
            Shown("update_to_version", "Please update to new version:{0}", TextForm(*file, "v")),
            Callback<bool>(this, &VersionManager::OnMessageUpdate), "", "");
    } else if (TipText) {
        TipText->SetText("版本号错误" + mVersion.GetString());
    }
}

std::string VersionManager::Shown(const std::string& key, const std::string& builtIn, const std::string& value) const {
    std::string text = builtIn;
    // Calling an unset std::function throws, hence the test before asking for the key.
    if (LocalizedText)
        if (auto localized = LocalizedText(key)) text = *localized;
    // Only the first {0} is filled; a text without one is shown without the value.
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
    return text;
}

// The list must not be empty; both callers check. The entry leaves the list before its routine
// starts, so mCheckList.size() counts only the bundles still waiting.
void VersionManager::StartNext() {
    AssetBundleInfo next = std::move(mCheckList.front());
    mCheckList.pop_front();
    StartCoroutine(CheckAssetBundles(std::move(next)));
}

std::string VersionManager::BundleAddress(const AssetBundleInfo& info) {
    if (!info.Local) return info.URL;
    const std::string data = Engine::Application::dataPath().string();
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::Android:
            // Packaged files sit inside the APK on Android, so the address names the archive and,
            // after "!", the path within it.
            return "jar:file://" + data + "!/assets/" + info.Name;
        case Engine::RuntimePlatform::IPhonePlayer:
            return "file://" + data + "/Raw/" + info.Name;
        default:
            return "file://" + data + "/StreamingAssets/" + info.Name;
    }
}

// Taken by value so that the entry lives in the coroutine's own frame while it is suspended.
Engine::Routine VersionManager::CheckAssetBundles(AssetBundleInfo info) {
    if (info.Local && !IsSafeBundleName(info.Name)) {
        // The name would leave the packaged folder: treat it as a bundle that failed to load.
        GLogger::LogError(kTag, "refused a packaged bundle name that is not a plain file name: \"" +
                                    std::string(info.Name.c_str()) +  // NOLINT: the log line ends at a NUL
                                    "\"");
        // The entry is still stored below with no bundle, so GetAssetBundle returns null for it
        // and the chain goes on.
        info.AB = nullptr;
    } else {
        const std::string address = BundleAddress(info);
        GLogger::LogInformation(1, kTag, "assetBundle url:" + address);
        auto request = Engine::BundleCache::LoadFromCacheOrDownload(address, info.Version);
        // Disposes of the request at the end of this block, after assetBundle() has been read, or
        // when a suspended routine is destroyed.
        RequestRelease release{request};
        mCurrentDownloader = request;
        co_await request->Wait();
        // Has to come before the reset below, because Update1 does nothing without a current
        // downloader.
        Update1(request->isDone() ? 1.0f : request->progress());
        mCurrentDownloader = nullptr;
        if (request->error()) GLogger::LogError(kTag, "download ab error:" + *request->error());
        info.AB = request->assetBundle();
    }
    // Copied because info is moved into the map before the name is logged.
    const std::string name = info.Name;
    auto previous = mAbDict.find(name);
    // For a name loaded again, the old bundle is unloaded unless the cache handed back the very
    // same object, which is still needed.
    if (previous != mAbDict.end() && previous->second.AB && previous->second.AB != info.AB)
        previous->second.AB->Unload(false);
    mAbDict[name] = std::move(info);
    GLogger::LogInformation(1, kTag, "AssetBundle " + name + " Load Complete");

    if (!mCheckList.empty()) {
        StartNext();
    } else {
        Complete();
    }
}

void VersionManager::Complete() {
    GLogger::LogInformation(1, kTag, "AssetBundle Update Complete");
    Messenger::Broadcast(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE);
    if (TipText) TipText->SetText("");
}

void VersionManager::Update1(float f) {
    if (!mCurrentDownloader) return;
    const float count = float(mAssetBundleCount);
    // Finished bundles plus the current one's share. With 4 bundles and the second half done, 2
    // are waiting: 0.5/4 + (4-2-1)/4 = 0.375, shown as 38%.
    const float overall = f / count + (count - float(mCheckList.size()) - 1) / count;
    if (ProcessText) ProcessText->SetText(fmt::format("{:02}%", std::lround(overall * 100)));
    if (ProcessSlider) ProcessSlider->SetValue(overall);
}

void VersionManager::OnUnloadAsset() {
    for (auto& [name, info] : mAbDict) {
        if (info.AB) info.AB->Unload(false);
        info.Name.clear();
        info.URL.clear();
    }
    mAbDict.clear();
}

void VersionManager::OnMessageUpdate(bool ok) {
    if (ok) UrlOpener::Open(mUpdateURL);
}

}  // namespace Common::Project
