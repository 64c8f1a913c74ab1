#pragma once
// Loads a content bundle from a local address, or downloads it once per (address, version) into a
// cache in the persistent-data folder and loads it from there on later runs.
//
//   auto request = Engine::BundleCache::LoadFromCacheOrDownload(url, 3);
//   co_await request->Wait();
//   if (request->error()) Log::Error(*request->error());
//   else UseBundle(request->assetBundle());
//
// Addresses: http:// and https:// (downloaded and cached), file:// and bare local paths (read in
// place). A download is written under a temporary name, checked entry by entry and only then renamed
// into the cache. A damaged archive, fresh or cached, is an error on that request and is moved out
// of the cache (into its "damaged" folder, never deleted), so the next run downloads it again. A
// cached file that cannot be read at all (no permission, a folder in its place) is not the game's to
// move: it stays where it is, and a fresh copy is downloaded and kept beside it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/bundle/asset_bundle.h"
#include "engine/core/routine.h"

namespace Engine {

class WebRequest;

class BundleRequest : public std::enable_shared_from_this<BundleRequest> {
public:
    const std::string& url() const { return mUrl; }
    int32_t version() const { return mVersion; }
    bool isDone();
    // 0 while the transfer runs, 1 once done.
    float progress();
    const std::optional<std::string>& error();
    std::shared_ptr<AssetBundle> assetBundle();
    // An awaitable for routines: resumes once the request is done.
    WaitUntil Wait();
    // Abandons a download in flight; nothing is cached.
    void Dispose();

private:
    friend class BundleCache;
    BundleRequest(std::string url, int32_t version) : mUrl(std::move(url)), mVersion(version) {}
    void Fail(std::string error);
    void Advance();
    void FinishDownload();

    std::string mUrl;
    std::filesystem::path mTarget;  // where a download is kept
    int32_t mVersion;
    std::shared_ptr<WebRequest> mWeb;
    bool mDone = false;
    std::optional<std::string> mError;
    std::shared_ptr<AssetBundle> mBundle;
};

class BundleCache {
public:
    static std::shared_ptr<BundleRequest> LoadFromCacheOrDownload(const std::string& url, int32_t version);

    // <persistent-data folder>/bundles
    static std::filesystem::path folder();
    // The cache file of (address, version); its name carries a hash of the address, never the address.
    static std::filesystem::path CachedFile(const std::string& url, int32_t version);
    // Where the copy of (address, version) is kept while the cache file cannot be read.
    static std::filesystem::path BesideFile(const std::string& url, int32_t version);
    static bool IsCached(const std::string& url, int32_t version);
    // 16 lowercase hexadecimal digits (FNV-1a, 64 bits) naming an address in the cache.
    static std::string AddressKey(const std::string& url);

private:
    friend class BundleRequest;
    static void SetAside(const std::filesystem::path& file, const std::string& why);
};

}  // namespace Engine
