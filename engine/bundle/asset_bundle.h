#pragma once
// A content bundle: a zip archive whose entries are the bundle's assets, read by name.
// An asset is named by its entry path ("ui/logo.png") or by that path without its extension
// ("ui/logo"), as long as only one entry matches. The archive stays open until Unload().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bundle/zip_handles.h"
#include "engine/core/expected.h"
#include "engine/core/resources.h"

namespace Engine {

class AssetBundle {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Opens an archive on disk, or says why it is not a sound zip.
    static Expected<std::shared_ptr<AssetBundle>> LoadFromFile(const std::filesystem::path& file);
    // Opens an archive held in memory.
    static Expected<std::shared_ptr<AssetBundle>> LoadFromMemory(std::string bytes);
    // Reads every entry once, so a damaged entry (bad checksum, cut short) shows up now.
    static Expected<void> Verify(const std::filesystem::path& file);

    const std::string& name() const { return mName; }
    bool loaded() const { return mArchive != nullptr; }
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& assetName) const;

    // None when the bundle is unloaded, the asset is missing, or its entry cannot be read.
    std::optional<std::string> LoadBytes(const std::string& assetName) const;
    std::shared_ptr<TextAsset> LoadText(const std::string& assetName) const;
    // The encoded picture (PNG, JPEG) of an asset with a picture extension; decoding is the renderer's.
    std::optional<std::string> LoadPictureBytes(const std::string& assetName) const;

    // Closes the archive. Assets already read stay valid: they are copies.
    void Unload(bool unloadAllLoadedObjects = false);

private:
    AssetBundle() = default;
    static Expected<std::shared_ptr<AssetBundle>> Open(UniqueZipSource source, std::string name);
    std::optional<long long> FindEntry(const std::string& assetName) const;

    std::string mName;
    std::shared_ptr<std::string> mMemory;  // backing bytes of an archive opened from memory; outlives it
    UniqueZip mArchive;
};

}  // namespace Engine
