// The browser build's page served beside the API, over real HTTP on loopback.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <memory>
#include <string>

#include "server/dev_server.h"
#include "server/web_files.h"
#include "tests/support/engine_fixture.h"

namespace {

// Each fixture test writes a small page folder to disk, serves it from a DevServer in the same
// process and reads it back over HTTP, checking status, headers and bytes. Put creates parent
// folders as needed, and SetUp writes all the files before it starts the server. Get then sends
// the requests, with an Accept-Encoding when the test names one. The last test needs no server and
// asks WebContentType directly.
void Put(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class WebFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The page is a subfolder so that secret.txt can lie beside it: a real file, one step
        // above the root, that a path climbing out would reach.
        const auto& root = mFolder.path() / "page";
        Put(root / "index.html", "<!doctype html><title>Atelier</title>");
        Put(root / "atelier.js", "console.log('game');");
        // The length is given because the bytes start with a NUL; built from the literal alone,
        // the string would be empty.
        Put(root / "atelier.wasm", std::string("\0asm\1\0\0\0", 8));
        // The twins hold plain words instead of compressed data, so a body shows at once which
        // file was sent.
        Put(root / "atelier.wasm.br", "brotli bytes");
        Put(root / "atelier.wasm.gz", "gzip bytes");
        Put(root / "atelier.data", "data");
        Put(root / "icons/icon-192.png", "png");
        Put(root / ".staged", "hidden");
        Put(mFolder.path() / "secret.txt", "outside the page");
        Server::ServerOptions options;
        options.webRoot = root;
        mServer = std::make_unique<Server::DevServer>(std::move(options));
        ASSERT_TRUE(mServer->Start());
        mClient = std::make_unique<httplib::Client>("127.0.0.1", mServer->port());
        mClient->set_decompress(false);  // the bodies are told apart by their bytes
    }

    httplib::Result Get(const std::string& path, const std::string& encodings = "") {
        httplib::Headers headers;
        if (!encodings.empty()) headers.emplace("Accept-Encoding", encodings);
        return mClient->Get(path, headers);
    }

    // Members are destroyed in reverse order: the client first, then the server, and the folder it
    // serves last.
    TestSupport::TempDir mFolder;
    std::unique_ptr<Server::DevServer> mServer;
    std::unique_ptr<httplib::Client> mClient;
};

TEST_F(WebFilesTest, ServesThePageWithItsTypesBesideTheApi) {
    struct Case {
        const char* path;
        const char* type;
        const char* body;
    };
    for (const Case& c :
         {Case{"/", "text/html; charset=utf-8", "<!doctype html><title>Atelier</title>"},
          Case{"/atelier.js", "text/javascript; charset=utf-8", "console.log('game');"},
          Case{"/atelier.data", "application/octet-stream", "data"}, Case{"/icons/icon-192.png", "image/png", "png"}}) {
        SCOPED_TRACE(c.path);
        auto res = Get(c.path);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        EXPECT_EQ(res->get_header_value("Content-Type"), c.type);
        EXPECT_EQ(res->body, c.body);
    }
    auto wasm = Get("/atelier.wasm");
    ASSERT_TRUE(wasm);
    EXPECT_EQ(wasm->get_header_value("Content-Type"), "application/wasm");
    // Compares all eight bytes, so a body cut at its first NUL would fail.
    EXPECT_EQ(wasm->body, std::string("\0asm\1\0\0\0", 8));
    EXPECT_FALSE(wasm->has_header("Content-Encoding"));
    // The API still answers on the same origin.
    auto version = Get("/version?v=1.0.0&c=99");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->status, 200);
    EXPECT_NE(version->body.find("\"ab\""), std::string::npos) << version->body;
}

TEST_F(WebFilesTest, SendsTheCompressedTwinTheBrowserAccepts) {
    struct Case {
        const char* accepts;
        const char* encoding;
        const char* body;
    };
    // With all three accepted, br wins although it is listed last. A q=0 rules br out and leaves
    // gzip, and identity gets the file itself, where the null body skips the comparison.
    for (const Case& c : {Case{"gzip, deflate, br", "br", "brotli bytes"}, Case{"gzip", "gzip", "gzip bytes"},
                          Case{"br;q=0, gzip;q=1", "gzip", "gzip bytes"}, Case{"identity", "", nullptr}}) {
        SCOPED_TRACE(c.accepts);
        auto res = Get("/atelier.wasm", c.accepts);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->get_header_value("Content-Encoding"), c.encoding);
        // The type stays that of the file asked for; only Content-Encoding tells that a twin was
        // sent.
        EXPECT_EQ(res->get_header_value("Content-Type"), "application/wasm");
        // Expected on the uncompressed answer too, because a cache must not hand one browser's
        // variant to another that accepts different encodings.
        EXPECT_EQ(res->get_header_value("Vary"), "Accept-Encoding");
        if (c.body) {
            EXPECT_EQ(res->body, c.body);
        }
    }
}

TEST_F(WebFilesTest, AnUnchangedFileAnswersNotModified) {
    auto first = Get("/atelier.data");
    ASSERT_TRUE(first);
    // Must not be empty, or the second request would carry no tag to match.
    const std::string tag = first->get_header_value("ETag");
    ASSERT_FALSE(tag.empty());
    auto again = mClient->Get("/atelier.data", httplib::Headers{{"If-None-Match", tag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());
}

TEST_F(WebFilesTest, NothingOutsideThePageNorHiddenFilesNorFolders) {
    // The paths climb out plainly, with encoded dots (%2e%2e) and through an existing folder:
    // /icons/../../ goes up to the page and then one above it. The %00 would end a C string right
    // after atelier.js, a file that exists. The others are a hidden file, a folder with and
    // without its slash, a missing file and a doubled leading slash.
    for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/icons/../../secret.txt", "/.staged", "/icons",
                             "/icons/", "/missing.js", "//etc/passwd", "/atelier.js%00.png"}) {
        SCOPED_TRACE(path);
        auto res = Get(path);
        ASSERT_TRUE(res);
        // One status for every case, so an answer does not tell a hidden or outside file from a
        // missing one.
        EXPECT_EQ(res->status, 404);
        EXPECT_EQ(res->body.find("outside the page"), std::string::npos);
    }
}

// Folders before the name do not matter, and a name without an extension falls back to the general
// binary type.
TEST(WebContentType, NamesTheTypesOfThePagesFiles) {
    EXPECT_STREQ(Server::WebContentType("a/atelier.wasm"), "application/wasm");
    EXPECT_STREQ(Server::WebContentType("manifest.webmanifest"), "application/manifest+json");
    EXPECT_STREQ(Server::WebContentType("sw.js"), "text/javascript; charset=utf-8");
    EXPECT_STREQ(Server::WebContentType("no-extension"), "application/octet-stream");
}

}  // namespace
