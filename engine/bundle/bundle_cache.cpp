/*
 * Turns an address into an open asset bundle, from disk or by download. LoadFromCacheOrDownload
 * settles local files and cached copies before it returns; for a network address with no copy it
 * starts a transfer and hands back an unfinished request. The request's getters move it on: they
 * call Advance, and the first one after the transfer ends runs FinishDownload, which stores,
 * checks and opens the file. So a caller has to keep asking, by isDone or by awaiting Wait.
 */
#include "engine/bundle/bundle_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/application.h"
#include "engine/core/durable_file.h"
#include "engine/core/log.h"
#include "engine/web/web_request.h"

namespace Engine {
namespace fs = std::filesystem;
namespace {

bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

bool IsNetworkAddress(const std::string& url) { return StartsWith(url, "http://") || StartsWith(url, "https://"); }

// Why an existing file cannot be opened and read as a file; nothing when it can.
std::optional<std::string> Unreadable(const fs::path& file) {
    // Opening a folder for reading succeeds, so the type check below is what turns one away; fstat
    // on the descriptor judges the very file that was opened.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    if (!regular) return std::string(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
    return std::nullopt;
}

}  // namespace

// ---- BundleCache -------------------------------------------------------------------------------

std::string BundleCache::AddressKey(const std::string& url) {
    // Each byte is mixed in by xor, then multiply. The constants and that order decide the cache
    // file names, so a change to them would leave existing copies unfound.
    uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return fmt::format("{:016x}", hash);
}

fs::path BundleCache::folder() { return Application::persistentDataPath() / "bundles"; }

fs::path BundleCache::CachedFile(const std::string& url, int32_t version) {
    return folder() / fmt::format("{}_v{}.zip", AddressKey(url), version);
}

fs::path BundleCache::BesideFile(const std::string& url, int32_t version) {
    return folder() / fmt::format("{}_v{}.beside.zip", AddressKey(url), version);
}

bool BundleCache::IsCached(const std::string& url, int32_t version) {
    for (const fs::path& file : {CachedFile(url, version), BesideFile(url, version)})
        if (!Unreadable(file)) return true;
    return false;
}

void BundleCache::SetAside(const fs::path& file, const std::string& why) {
    static std::atomic<int> counter{0};
    const fs::path aside = folder() / "damaged";
    std::error_code ec;
    (void)Engine::DurableFile::CreateFolders(aside);
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // Time, process id and counter together keep files of the same name apart, even within one
    // second: "KEY_v3.zip.1700000000-4242-0", then "-1".
    const fs::path target = aside / fmt::format("{}.{}-{}-{}", file.filename().string(), stamp, ::getpid(), counter++);
    fs::rename(file, target, ec);
    if (ec) {
        // Kept where it is rather than deleted; the next run meets it again and tries once more.
        Log::Error(fmt::format("bundle: damaged archive {} could not be set aside ({}): {}", file.string(),
                               ec.message(), why));
        return;
    }
    Log::Error(
        fmt::format("bundle: damaged archive {} set aside as {} ({})", file.filename().string(), target.string(), why));
}

std::shared_ptr<BundleRequest> BundleCache::LoadFromCacheOrDownload(const std::string& url, int32_t version) {
    // The constructor is private, so std::make_shared cannot call it; a shared_ptr must own the
    // request because Wait uses shared_from_this.
    std::shared_ptr<BundleRequest> request(new BundleRequest(url, version));
    if (StartsWith(url, "jar:")) {
        request->Fail("bundle: packaged archives inside an APK cannot be read on this platform: " + url);
        return request;
    }
    if (!IsNetworkAddress(url)) {
        const std::string path = StartsWith(url, "file://") ? url.substr(7) : url;
        if (auto bundle = AssetBundle::LoadFromFile(path))
            request->mBundle = std::move(*bundle);
        else
            request->Fail("bundle: " + bundle.error());
        request->mDone = true;
        return request;
    }

    fs::path cached = CachedFile(url, version);
    std::error_code ec;
    // A missing file would also count as unreadable, hence the existence test first;
    // symlink_status does not follow links, so a link that leads nowhere counts as a file in the
    // way.
    if (fs::exists(fs::symlink_status(cached, ec)))
        if (const auto why = Unreadable(cached)) {
            Log::Error(fmt::format("bundle: {} cannot be read ({}); it is left as it is and a copy is kept beside it",
                                   cached.string(), *why));
            cached = BesideFile(url, version);
        }
    request->mTarget = cached;
    if (fs::is_regular_file(cached, ec)) {
        auto verified = AssetBundle::Verify(cached);
        auto bundle = verified ? AssetBundle::LoadFromFile(cached) : Unexpected(verified.error());
        if (bundle) {
            request->mBundle = std::move(*bundle);
            request->mDone = true;
            return request;
        }
        // This request ends in the error and starts no download; once the file is moved away, a
        // later request gets past this branch.
        SetAside(cached, bundle.error());
        request->Fail("bundle: the cached copy of " + url + " was damaged (" + bundle.error() + ")");
        return request;
    }
    request->mWeb = WebRequest::Get(url);
    (void)request->mWeb->Send();
    return request;
}

// ---- BundleRequest -----------------------------------------------------------------------------

void BundleRequest::Fail(std::string error) {
    // Error and bundle exclude each other: failing drops a bundle and ends the request.
    mError = std::move(error);
    mBundle.reset();
    mDone = true;
}

void BundleRequest::Advance() {
    if (!mDone && mWeb && mWeb->isDone()) FinishDownload();
}

bool BundleRequest::isDone() {
    Advance();
    return mDone;
}

float BundleRequest::progress() { return isDone() ? 1.0f : 0.0f; }

const std::optional<std::string>& BundleRequest::error() {
    Advance();
    return mError;
}

std::shared_ptr<AssetBundle> BundleRequest::assetBundle() {
    Advance();
    return mBundle;
}

WaitUntil BundleRequest::Wait() {
    // The condition holds a shared_ptr to the request, which keeps it alive while a routine waits,
    // and each check moves the download forward.
    return WaitUntil([self = shared_from_this()] { return self->isDone(); });
}

void BundleRequest::Dispose() {
    if (mWeb && !mWeb->isDone()) {
        mWeb->Abort();
        Fail("bundle: download of " + mUrl + " abandoned");
    }
    mWeb.reset();
}

void BundleRequest::FinishDownload() {
    // Taking the transfer out of the member keeps Advance from entering here twice; the local also
    // owns the bytes used below.
    auto web = std::move(mWeb);
    if (web->error()) {
        Fail(*web->error());
        return;
    }
    std::error_code ec;
    (void)Engine::DurableFile::CreateFolders(BundleCache::folder());
    static std::atomic<int> counter{0};
    const fs::path finalFile = mTarget.empty() ? BundleCache::CachedFile(mUrl, mVersion) : mTarget;
    // In the same folder as the final name, so the rename stays within one file system and
    // replaces in one step. A name not ending in ".zip" is passed over by the cleanup below.
    const fs::path temp = fs::path(finalFile.string() + fmt::format(".part-{}-{}", ::getpid(), counter++));
    // Synced under a temporary name and checked before it takes the cache name: never a torn bundle.
    const auto& bytes = web->data();
    if (auto written = Engine::DurableFile::WriteSynced(
            temp, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        !written) {
        fs::remove(temp, ec);
        Fail("bundle: " + written.error());
        return;
    }
    if (auto verified = AssetBundle::Verify(temp); !verified) {
        BundleCache::SetAside(temp, verified.error());
        Fail("bundle: " + mUrl + " is not a sound archive (" + verified.error() + ")");
        return;
    }
    fs::rename(temp, finalFile, ec);
    if (ec) {
        fs::remove(temp, ec);
        Fail("bundle: cannot store " + finalFile.string());
        return;
    }
    Engine::DurableFile::SyncFolder(BundleCache::folder());
    // Older versions of the same address are outdated copies, not damaged files; one that cannot be
    // read, and the file this copy stands beside, stay.
    const std::string prefix = BundleCache::AddressKey(mUrl) + "_v";
    const fs::path primary = BundleCache::CachedFile(mUrl, mVersion);
    // The prefix has no version number, so storing v3 removes a readable "KEY_v2.zip" and
    // "KEY_v2.beside.zip", and "KEY_v3.beside.zip" too when the copy took the primary name.
    for (const auto& entry : fs::directory_iterator(BundleCache::folder(), ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.path() != finalFile && entry.path() != primary && StartsWith(name, prefix) &&
            name.ends_with(".zip") && !Unreadable(entry.path()))
            fs::remove(entry.path(), ec);
    }
    if (auto bundle = AssetBundle::LoadFromFile(finalFile))
        mBundle = std::move(*bundle);
    else
        Fail("bundle: " + bundle.error());
    mDone = true;
}

}  // namespace Engine
