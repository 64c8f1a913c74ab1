#pragma once
// The version check of the start scene: keeps the client version in the preferences store, asks the
// version server whether this client may run and which content bundles it needs, loads them one
// after another and broadcasts "ASSETBUNDLE_DOWNLOAD_COMPLETE". Holds the channel and the client
// version that the server channel and the remote configuration send. Survives scene changes.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/base/singleton.h"
#include "common/project/asset_bundle_info.h"
#include "common/project/channel_type.h"
#include "common/project/version_info.h"
#include "engine/bundle/bundle_cache.h"
#include "engine/core/resources.h"
#include "engine/core/routine.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace Common::Project {

class VersionManager : public Common::Base::MonoSingleton<VersionManager> {
public:
    // Set by the scene before the object wakes.
    Engine::Handle<Engine::Text> ProcessText;      // may be absent
    Engine::Handle<Engine::Slider> ProcessSlider;  // may be absent
    EChannelType Channel = EChannelType::TEST;
    std::string PackageVersionString;
    Engine::Handle<Engine::Text> VersionText;  // may be absent
    Engine::Handle<Engine::Text> TipText;
    EPublishType PublishType = EPublishType::PublishRelease;
    std::shared_ptr<Engine::TextAsset> LocalVersionFile;
    std::string VersionURL;  // empty: no check
    // The player's language for the texts shown ("loading_with_size", "loading_no_data",
    // "update_to_version", each with {0}); none, or unset, keeps the built-in texts.
    std::function<std::optional<std::string>(const std::string& key)> LocalizedText;

    void OnUninitSingleton() override {}

    void StartCheckVersion();
    VersionInfo GetVersion() const { return mVersion; }
    // None when no bundle of that name has been loaded (or it failed).
    std::shared_ptr<Engine::AssetBundle> GetAssetBundle(const std::string& assetBundleName) const;
    std::string GetChannelName() const { return ChannelName(Channel); }
    // "UNLOAD_ASSETBUNDLE": unloads every bundle (assets already taken stay) and forgets them.
    void OnUnloadAsset();
    // The update box's answer: yes opens the update page (http and https only).
    void OnMessageUpdate(bool ok);

    Engine::Routine CheckVersion();
    Engine::Routine CheckAssetBundles(AssetBundleInfo info);
    void Update1(float f);

    void Start() override;
    void OnDestroy() override;

    // The address a bundle is loaded from (the packaged file for a local one, by platform).
    static std::string BundleAddress(const AssetBundleInfo& info);
    const std::string& updateUrl() const { return mUpdateURL; }

private:
    // A shown text: the localised one when there is one, else the built-in; {0} becomes `value`.
    std::string Shown(const std::string& key, const std::string& builtIn, const std::string& value) const;
    void Complete();
    void StartNext();

    VersionInfo mVersion;
    std::map<std::string, AssetBundleInfo> mAbDict;
    std::deque<AssetBundleInfo> mCheckList;
    std::shared_ptr<Engine::BundleRequest> mCurrentDownloader;
    int32_t mAssetBundleCount = 1;
    std::string mUpdateURL;
    bool mListening = false;
};

}  // namespace Common::Project
