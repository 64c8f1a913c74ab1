// Content bundles: reading archives, local addresses, and the download cache over loopback HTTP.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "engine/bundle/asset_bundle.h"
#include "engine/bundle/bundle_cache.h"
#include "engine/bundle/bundle_writer.h"
#include "server/dev_server.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::AssetBundle;
using Engine::BundleCache;
using Engine::BundleWriter;

// A failed pack is reported here and comes back as an empty string, so the caller runs on. gtest
// evaluates the message when the check fails, so error() is not asked of a good result.
std::string Pack(const std::map<std::string, std::string>& entries) {
    auto bytes = BundleWriter::Pack(entries);
    EXPECT_TRUE(bytes) << bytes.error();
    return bytes.value_or("");
}

// Gives null for bytes that do not open, so callers assert on the bundle before they use it.
std::shared_ptr<AssetBundle> Open(const std::string& bytes) {
    auto bundle = AssetBundle::LoadFromMemory(bytes);
    EXPECT_TRUE(bundle) << bundle.error();
    return bundle.value_or(nullptr);
}

void WriteFile(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as empty, so a comparison with the expected bytes fails
// instead of throwing.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Flips one byte inside the first entry's data, so the archive opens but the entry fails its checksum.
std::string CorruptEntry(std::string zip, const std::string& content) {
    // The text is looked up in the raw archive, so the entry must be stored uncompressed. Flipping
    // one bit turns h into H and keeps lengths and offsets as they were; the checksum alone no
    // longer fits.
    const size_t at = zip.find(content);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) zip[at] ^= 0x20;
    return zip;
}

// ui/logo.png and ui/logo.txt differ in their extension alone, so the short name ui/logo is
// ambiguous, while hello and data/level each match one entry.
const std::map<std::string, std::string> kEntries = {
    {"hello.txt", "hello bundle"},
    {"ui/logo.png", std::string("\x89PNG\r\n\x1a\n", 8) + "pixels"},
    {"ui/logo.txt", "caption"},
    {"data/level.json", R"({"level":3})"},
};

TEST(AssetBundleRead, NamedAssetsComeBackAsWritten) {
    auto bundle = Open(Pack(kEntries));
    ASSERT_TRUE(bundle);
    auto names = bundle->GetAllAssetNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"data/level.json", "hello.txt", "ui/logo.png", "ui/logo.txt"}));

    struct Case {
        std::string name;
        std::optional<std::string> bytes;
    };
    for (const Case& c : std::vector<Case>{{"hello.txt", "hello bundle"},
                                           {"hello", "hello bundle"},  // without extension
                                           {"data/level", R"({"level":3})"},
                                           {"ui/logo", std::nullopt},  // two entries match
                                           {"ui/logo.txt", "caption"},
                                           {"missing", std::nullopt},
                                           {"", std::nullopt}}) {
        EXPECT_EQ(bundle->LoadBytes(c.name), c.bytes) << c.name;
        // Contains has to agree with LoadBytes, so an ambiguous name counts as not contained.
        EXPECT_EQ(bundle->Contains(c.name), c.bytes.has_value()) << c.name;
    }
    ASSERT_TRUE(bundle->LoadText("hello"));
    EXPECT_EQ(bundle->LoadText("hello")->text, "hello bundle");
    EXPECT_EQ(bundle->LoadPictureBytes("ui/logo.png"), kEntries.at("ui/logo.png"));
    EXPECT_EQ(bundle->LoadPictureBytes("ui/logo.txt"), std::nullopt);  // not a picture
}

TEST(AssetBundleRead, UnloadKeepsWhatWasAlreadyRead) {
    auto bundle = Open(Pack(kEntries));
    ASSERT_TRUE(bundle);
    auto text = bundle->LoadText("hello.txt");
    bundle->Unload(false);
    EXPECT_FALSE(bundle->loaded());
    EXPECT_EQ(bundle->LoadBytes("hello.txt"), std::nullopt);
    EXPECT_TRUE(bundle->GetAllAssetNames().empty());
    EXPECT_EQ(text->text, "hello bundle");
}

TEST(AssetBundleRead, DamagedArchivesAreErrorsNotCrashes) {
    TestSupport::TempDir dir;
    const std::string good = Pack(kEntries);
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;  // the directory is intact, only an entry is bad
    };
    // The bad entry is the odd one out: Verify refuses the file, but LoadFromMemory opens it, and
    // the damage shows when that entry is read, as no bytes instead of altered ones.
    for (const Case& c : std::vector<Case>{{"empty", "", false},
                                           {"not a zip", "PK\x03\x04 but nothing else of a zip", false},
                                           {"cut short", good.substr(0, good.size() / 2), false},
                                           {"bad entry", CorruptEntry(good, "hello bundle"), true}}) {
        const fs::path file = dir.path() / "b.zip";
        WriteFile(file, c.bytes);
        const auto verified = AssetBundle::Verify(file);
        EXPECT_FALSE(verified) << c.what;
        EXPECT_FALSE(verified.error().empty()) << c.what;
        const auto bundle = AssetBundle::LoadFromMemory(c.bytes);
        EXPECT_EQ(bundle.has_value(), c.opens) << c.what;
        if (bundle) {
            EXPECT_EQ((*bundle)->LoadBytes("hello.txt"), std::nullopt) << c.what;
        } else {
            EXPECT_FALSE(bundle.error().empty()) << c.what;
        }
    }
    // The undamaged archive has to pass, or a Verify that refuses everything would satisfy the
    // cases above.
    const fs::path file = dir.path() / "good.zip";
    WriteFile(file, good);
    const auto verified = AssetBundle::Verify(file);
    EXPECT_TRUE(verified) << verified.error();
}

TEST(BundleWriterPack, SameInputSameBytesAndFoldersPackWithRelativePaths) {
    EXPECT_EQ(Pack(kEntries), Pack(kEntries));
    const auto empty = BundleWriter::Pack({});
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "a bundle needs at least one entry");
    // A name libzip refuses (not UTF-8): the entries handed over so far go with the dropped archive.
    const auto badName = BundleWriter::Pack({{"a.txt", "A"}, {"b\xff.txt", "B"}, {"c.txt", "C"}});
    ASSERT_FALSE(badName);
    // Checks the start of the message alone; the reason after the colon may be worded in any way.
    EXPECT_EQ(badName.error().rfind("cannot add \"b\xff.txt\": ", 0), 0u) << badName.error();

    TestSupport::TempDir dir;
    WriteFile(dir.path() / "a.txt", "A");
    WriteFile(dir.path() / "sub/b.txt", "B");
    auto bytes = BundleWriter::PackFolder(dir.path());
    ASSERT_TRUE(bytes) << bytes.error();
    auto bundle = Open(*bytes);
    ASSERT_TRUE(bundle);
    // Entries are named by their path below the packed folder, so sub/b.txt is found without the
    // temporary folder's name.
    EXPECT_EQ(bundle->LoadBytes("sub/b.txt"), "B");
    EXPECT_EQ(bundle->LoadBytes("a"), "A");
}

// mServer offers ui in version 1 from SetUp on; a test calls SetBundles again to change what the
// next download gets. mBytes keeps the good archive to compare with and to put back.
class BundleCacheTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so no test loads from a
        // server that did not start.
        ASSERT_TRUE(mServer.Start());
        mBytes = Pack(kEntries);
        mServer.SetBundles({{"ui", 1, mBytes}});
    }

    std::string Url(const std::string& name = "ui") const { return mServer.baseUrl() + "/bundles/" + name; }

    // Starts a request and steps the frames by hand until it is done, with a millisecond's sleep
    // between them so the transfer can move on. After 20 seconds it gives up, records a failure
    // and returns the unfinished request.
    std::shared_ptr<Engine::BundleRequest> Load(const std::string& url, int32_t version) {
        auto request = BundleCache::LoadFromCacheOrDownload(url, version);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!request->isDone() && std::chrono::steady_clock::now() < deadline) {
            Engine::Frame::Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(request->isDone()) << url;
        return request;
    }

    // Counts what reached the server, so a load served from the cache shows as an unchanged
    // number.
    size_t Downloads() const { return mServer.requests("/bundles/ui").size(); }

    // File names in the damaged folder; while that folder does not exist, the error code makes the
    // list empty.
    std::vector<std::string> Damaged() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(BundleCache::folder() / "damaged", ec))
            out.push_back(e.path().filename().string());
        return out;
    }

    Server::DevServer mServer;
    std::string mBytes;
};

TEST_F(BundleCacheTest, DownloadsOncePerAddressAndVersion) {
    auto first = Load(Url(), 1);
    ASSERT_FALSE(first->error()) << *first->error();
    ASSERT_TRUE(first->assetBundle());
    EXPECT_EQ(first->assetBundle()->LoadBytes("hello.txt"), "hello bundle");
    EXPECT_EQ(first->progress(), 1.0f);
    EXPECT_EQ(Downloads(), 1u);

    const fs::path cached = BundleCache::CachedFile(Url(), 1);
    EXPECT_EQ(ReadFile(cached), mBytes);
    EXPECT_EQ(cached.filename().string().find("bundles"), std::string::npos) << "named by a hash of the address";
    EXPECT_NE(BundleCache::AddressKey(Url()), BundleCache::AddressKey(Url("other")));

    // A later run finds it in the cache.
    auto second = Load(Url(), 1);
    ASSERT_TRUE(second->assetBundle());
    EXPECT_EQ(second->assetBundle()->LoadBytes("hello"), "hello bundle");
    EXPECT_EQ(Downloads(), 1u);

    // A new version downloads again and replaces the old copy.
    auto third = Load(Url(), 2);
    ASSERT_TRUE(third->assetBundle());
    // The count goes to 2 although the address is unchanged: a cached copy is good for its own
    // version alone.
    EXPECT_EQ(Downloads(), 2u);
    EXPECT_TRUE(BundleCache::IsCached(Url(), 2));
    EXPECT_FALSE(BundleCache::IsCached(Url(), 1));
    for (const auto& e : fs::directory_iterator(BundleCache::folder()))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << "no temporary file left";
}

TEST_F(BundleCacheTest, DamagedDownloadIsAnErrorSetAsideAndFetchedAgainNextRun) {
    mServer.SetBundles({{"ui", 1, CorruptEntry(mBytes, "hello bundle")}});
    auto bad = Load(Url(), 1);
    ASSERT_TRUE(bad->error());
    EXPECT_FALSE(bad->assetBundle());
    EXPECT_FALSE(BundleCache::IsCached(Url(), 1));
    EXPECT_EQ(Damaged().size(), 1u);
    EXPECT_TRUE(mLog.Contains("damaged archive"));

    // Same address and version, now with good bytes. Because nothing was cached, the load asks the
    // server again, and the count reaches 2.
    mServer.SetBundles({{"ui", 1, mBytes}});
    auto good = Load(Url(), 1);
    ASSERT_FALSE(good->error()) << *good->error();
    EXPECT_EQ(good->assetBundle()->LoadBytes("hello.txt"), "hello bundle");
    EXPECT_EQ(Downloads(), 2u);
}

TEST_F(BundleCacheTest, ACachedFileThatCannotBeReadStaysWhereItIsAndACopyIsKeptBesideIt) {
    // A folder in the cache file's place cannot be read as a file, even by root.
    const fs::path cached = BundleCache::CachedFile(Url(), 1);
    // The inner folder makes cached itself a folder, and one that is not empty, so neither a plain
    // remove nor renaming a file over it can succeed.
    fs::create_directories(cached / "inside");
    WriteFile(cached / "inside" / "note", "the player's");

    auto first = Load(Url(), 1);
    ASSERT_FALSE(first->error()) << *first->error();
    EXPECT_EQ(first->assetBundle()->LoadBytes("hello.txt"), "hello bundle");
    EXPECT_TRUE(mLog.Contains("cannot be read (is a folder)"));
    EXPECT_EQ(ReadFile(cached / "inside" / "note"), "the player's") << "left where it is";
    EXPECT_TRUE(Damaged().empty()) << "nothing moved to damaged/";
    EXPECT_EQ(ReadFile(BundleCache::BesideFile(Url(), 1)), mBytes);

    auto again = Load(Url(), 1);  // a later run takes the copy beside it
    ASSERT_TRUE(again->assetBundle());
    EXPECT_EQ(Downloads(), 1u);
    // The copy beside counts as cached too, though the file's own place is still taken by the
    // folder.
    EXPECT_TRUE(BundleCache::IsCached(Url(), 1));
    ASSERT_TRUE(Load(Url(), 2)->assetBundle());  // a new version clears the old copy, never the unreadable file
    EXPECT_FALSE(fs::exists(BundleCache::BesideFile(Url(), 1)));
    EXPECT_TRUE(fs::is_directory(cached / "inside"));
}

TEST_F(BundleCacheTest, TheCacheFolderIsTheUsersAloneWhateverTheUmask) {
    // With no umask, a created file keeps all the mode bits it was asked for, so the modes below
    // are the cache's own choice. It is put back before the first assertion, which could leave the
    // test early.
    const mode_t old = ::umask(0);
    auto loaded = Load(Url(), 1);
    ::umask(old);
    ASSERT_TRUE(loaded->assetBundle());
    struct stat st {};
    ASSERT_EQ(::stat(BundleCache::folder().c_str(), &st), 0);
    // Masking with 0777 drops the file type and leaves the permission bits: everything for the
    // owner on the folder, read and write on the file.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(BundleCache::CachedFile(Url(), 1).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(BundleCacheTest, CachedCopyDamagedOnDiskIsSetAsideAndDownloadedAgain) {
    ASSERT_TRUE(Load(Url(), 1)->assetBundle());
    const fs::path cached = BundleCache::CachedFile(Url(), 1);
    // Keeps the first 40 bytes, a size by which the file is known again in the damaged folder.
    WriteFile(cached, ReadFile(cached).substr(0, 40));

    // This load fails instead of fetching anew; the bad file is moved away, and that makes the
    // next load download. Hence two downloads in all: the first load and the last.
    auto broken = Load(Url(), 1);
    ASSERT_TRUE(broken->error());
    EXPECT_FALSE(broken->assetBundle());
    EXPECT_FALSE(fs::exists(cached));
    ASSERT_EQ(Damaged().size(), 1u);
    EXPECT_EQ(ReadFile(BundleCache::folder() / "damaged" / Damaged()[0]).size(), 40u) << "set aside, not deleted";

    auto again = Load(Url(), 1);
    ASSERT_TRUE(again->assetBundle());
    EXPECT_EQ(Downloads(), 2u);
}

TEST_F(BundleCacheTest, FailedTransfersCacheNothing) {
    struct Case {
        const char* what;
        std::string url;
        std::string errorPart;
    };
    // A server that was started and then stopped leaves an address with nothing listening on it.
    Server::DevServer stopped;
    ASSERT_TRUE(stopped.Start());
    const std::string downUrl = stopped.baseUrl() + "/bundles/ui";
    stopped.Stop();
    // An empty errorPart is found in any text, so for the stopped server the check is just that
    // there is an error.
    for (const Case& c : std::vector<Case>{{"unknown bundle", Url("none"), "404"}, {"server down", downUrl, ""}}) {
        auto request = Load(c.url, 1);
        ASSERT_TRUE(request->error()) << c.what;
        EXPECT_NE(request->error()->find(c.errorPart), std::string::npos) << *request->error();
        EXPECT_FALSE(request->assetBundle()) << c.what;
        EXPECT_FALSE(BundleCache::IsCached(c.url, 1)) << c.what;
    }
    // Here the server answers but cuts the transfer short; the part that arrived must not count as
    // a cached bundle.
    mServer.SetFault("/bundles", Server::Fault::Truncated);
    auto cut = Load(Url(), 1);
    EXPECT_TRUE(cut->error());
    EXPECT_FALSE(BundleCache::IsCached(Url(), 1));
}

TEST_F(BundleCacheTest, LocalAddressesAreReadInPlace) {
    const fs::path file = dataDir() / "packaged" / "ui";
    WriteFile(file, mBytes);
    for (const std::string& url : std::vector<std::string>{"file://" + file.string(), file.string()}) {
        auto request = Load(url, 1);
        ASSERT_FALSE(request->error()) << url << ": " << *request->error();
        EXPECT_EQ(request->assetBundle()->LoadBytes("hello.txt"), "hello bundle") << url;
    }
    EXPECT_FALSE(fs::exists(BundleCache::folder())) << "local bundles are not copied into the cache";

    WriteFile(dataDir() / "packaged" / "broken", "not a zip");
    // Three ways to fail without a server: a file that is not there, one that is no archive, and a
    // jar address, which is an error even though the file it wraps exists.
    for (const std::string& url : std::vector<std::string>{(dataDir() / "packaged" / "missing").string(),
                                                           "file://" + (dataDir() / "packaged" / "broken").string(),
                                                           "jar:file://" + file.string() + "!/assets/ui"}) {
        auto request = Load(url, 1);
        EXPECT_TRUE(request->error()) << url;
        EXPECT_FALSE(request->assetBundle()) << url;
    }
    EXPECT_TRUE(fs::exists(dataDir() / "packaged" / "broken")) << "a packaged file is never moved";
}

}  // namespace
