/*
 * Drives WebRequest end to end against real HTTP servers on loopback ports and against files on
 * disk. A test registers a handler, builds a request and hands it to Finish, which sends it and
 * runs frames until it is done; the checks then read status, body, headers and error from the
 * request and, where the sent side matters, the server's record of what arrived. Handlers run on
 * server threads while frames run on the test's thread, so shared lists sit behind a mutex and
 * late answers wait for Release. The default time-out and the poll wait are static settings that
 * must return to 0 between tests.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "engine/render/sdl_handles.h"
#include "engine/web/web_request.h"
#include "tests/engine/web/loopback_server.h"
#include "tests/support/engine_fixture.h"

namespace {

using Engine::WebRequest;
using Engine::WebRequestPtr;
using TestSupport::LoopbackServer;
using TestSupport::PumpFramesUntil;

// Each test gets a server of its own, so its record of seen requests starts empty. The fixture's
// members are destroyed after TearDown, which means the server still runs while leftover requests
// are aborted.
class WebRequestTest : public TestSupport::EngineTest {
protected:
    void TearDown() override {
        WebRequest::AbortAll();
        // Static, so a short time-out set by one test would otherwise cut requests in the next. It
        // is put back here because TearDown also runs when a failed ASSERT left the test early.
        WebRequest::SetDefaultTimeout(0);
        EngineTest::TearDown();
    }
    // Sends the request and runs frames until it is done.
    void Finish(const WebRequestPtr& request) {
        // The local file test calls Finish on a request it has already sent, so a second Send has
        // to be harmless.
        request->Send();
        ASSERT_TRUE(PumpFramesUntil([&] { return request->isDone(); }));
    }
    LoopbackServer mServer;
};

// A server that keeps connections open; it stops after the test's teardown has closed the
// client's kept connections, so it has none to wait out.
class KeptConnectionTest : public WebRequestTest {
protected:
    KeptConnectionTest() {
        mKeeping.set_keep_alive_max_count(4);  // the fifth request needs a new connection
        // Runs on one of the server's threads, hence the lock around the list that ports() copies
        // for the test.
        mKeeping.Post("/m", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mMutex);
            // The client's port identifies the TCP connection: two requests with the same port
            // came over the same one.
            mPorts.push_back(req.get_header_value("REMOTE_PORT"));
            res.set_content("ok", "text/plain");
        });
        // Binding comes before the thread starts, so mPort is set and the socket exists by the
        // time a test builds its address.
        mPort = mKeeping.bind_to_any_port("127.0.0.1");
        mServing = std::thread([this] { mKeeping.listen_after_bind(); });
        while (!mKeeping.is_running()) std::this_thread::yield();
    }
    // Runs after TearDown. stop() makes listen_after_bind return, which lets the join end; a
    // std::thread destroyed while still joinable would terminate the process.
    ~KeptConnectionTest() override {
        mKeeping.stop();
        mServing.join();
    }
    std::vector<std::string> ports() {
        std::lock_guard lock(mMutex);
        return mPorts;
    }

    // These two come before mKeeping so that they outlive it, since its handler uses both.
    std::mutex mMutex;
    std::vector<std::string> mPorts;  // the client's port of each request
    httplib::Server mKeeping;
    int mPort = 0;
    std::thread mServing;
};

// Requests one after another, each its own WebRequest, travel on one connection (no connect per
// message), and a connection the server has closed is replaced without the request failing.
TEST_F(KeptConnectionTest, RequestsOneAfterAnotherShareTheServersKeptConnection) {
    for (int i = 0; i < 6; ++i) {
        auto request = WebRequest::Post("http://127.0.0.1:" + std::to_string(mPort) + "/m", std::string_view("m"));
        Finish(request);
        EXPECT_EQ(request->responseCode(), 200) << i;
        EXPECT_FALSE(request->error().has_value()) << i << ": " << request->error().value_or("");
    }
    // With client ports A and B the expected list is A A A A B B: four requests use up the first
    // connection, the fifth opens another and the sixth shares it.
    const auto seen = ports();
    // An ASSERT, because the lines below index up to seen[5].
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.begin() + 4).size(), 1u) << "one connection for four";
    EXPECT_NE(seen[4], seen[3]) << "the server closed it after four";
    EXPECT_EQ(seen[5], seen[4]);
}

TEST_F(WebRequestTest, GetReturnsBodyAndHeadersLookedUpWithoutCase) {
    mServer.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Token-Thing", "abc");
        res.set_content("héllo", "text/plain; charset=utf-8");
    });
    auto request = WebRequest::Get(mServer.Url("/hello"));
    request->SetRequestHeader("X-Client", "atelier");
    Finish(request);

    EXPECT_FALSE(request->error().has_value());
    EXPECT_EQ(request->responseCode(), 200);
    // Kept in one string so that begin() and end() below belong to the same object.
    const std::string text = request->text();
    EXPECT_EQ(text, "héllo");
    // The é takes two bytes in UTF-8, so five letters arrive as six bytes; text and raw data must
    // agree on them.
    EXPECT_EQ(request->data(), std::vector<uint8_t>(text.begin(), text.end()));
    for (const char* name : {"x-token-thing", "X-TOKEN-THING", "X-Token-Thing"})
        EXPECT_EQ(request->GetResponseHeader(name).value_or("?"), "abc") << name;
    EXPECT_FALSE(request->GetResponseHeader("missing").has_value());
    ASSERT_EQ(mServer.seen().size(), 1u);
    EXPECT_EQ(mServer.seen()[0].Header("X-Client"), "atelier");
}

TEST_F(WebRequestTest, PostSendsBytesUnchangedWithTheirHeaders) {
    mServer.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.body, "application/octet-stream");
    });
    // Zero bytes at both ends would be lost by C string handling, and 0xFF or the line break would
    // change in a text conversion.
    const std::vector<uint8_t> body = {0, 1, 2, 0xFF, '\r', '\n', 'x', 0};
    struct Case {
        std::vector<std::pair<std::string, std::string>> headers;
        std::string expectedType;
    };
    // Without a type of its own a post is sent as application/octet-stream. A type set by the
    // caller takes the place of that default letter for letter, and the last case shows that the
    // header's name is matched without regard to case.
    const Case cases[] = {
        {{}, "application/octet-stream"},
        {{{"Content-Type", "application/octect-stream"}, {"CacheState", "1"}}, "application/octect-stream"},
        {{{"content-type", "text/plain"}}, "text/plain"},
    };
    for (const auto& c : cases) {
        auto request = WebRequest::Post(mServer.Url("/echo"), body);
        for (auto& [n, v] : c.headers) request->SetRequestHeader(n, v);
        Finish(request);
        EXPECT_FALSE(request->error().has_value());
        EXPECT_EQ(request->data(), body);
        // seen() returns a copy of the list, so the entry is copied out before that temporary is
        // gone. The last entry belongs to this request, because the server records it before it
        // answers.
        const auto seen = mServer.seen().back();
        EXPECT_EQ(seen.method, "POST");
        EXPECT_EQ(seen.Header("Content-Type"), c.expectedType);
        for (auto& [n, v] : c.headers) {
            EXPECT_TRUE(seen.HasHeader(n)) << n;
            EXPECT_EQ(seen.Header(n), v) << n;
        }
    }
}

TEST_F(WebRequestTest, FormFieldsArriveDecodedInOrder) {
    mServer.Post("/config",
                 [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    auto request = WebRequest::PostForm(mServer.Url("/config"),
                                        {{"channel", "GooglePlay"}, {"version", "1.0.0"}, {"odd", "a b&c=d/é"}});
    Finish(request);
    EXPECT_FALSE(request->error().has_value());
    const auto seen = mServer.seen().back();
    EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
    // The recorded body is still in its encoded form: a space becomes %20 rather than a plus, the
    // & = and / inside a value are escaped so they cannot split it, and é is written as its two
    // UTF-8 bytes.
    EXPECT_EQ(seen.body, "channel=GooglePlay&version=1.0.0&odd=a%20b%26c%3Dd%2F%C3%A9");
}

TEST_F(WebRequestTest, StatusOfFourHundredAndAboveIsTheStatusLine) {
    // The digits in the address become both the status and part of the body, so one handler serves
    // each case.
    mServer.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("body of " + std::string(req.matches[1]), "text/plain");
    });
    // 400 is the first status that counts as an error. Below it error() has no value at all, which
    // differs from an empty text.
    const std::pair<int, std::optional<std::string>> cases[] = {
        {200, std::nullopt},
        {204, std::nullopt},
        {201, std::nullopt},
        {400, "HTTP/1.1 400 Bad Request"},
        {401, "HTTP/1.1 401 Unauthorized"},
        {404, "HTTP/1.1 404 Not Found"},
        {500, "HTTP/1.1 500 Internal Server Error"},
    };
    for (auto& [status, error] : cases) {
        auto request = WebRequest::Get(mServer.Url("/status/" + std::to_string(status)));
        Finish(request);
        EXPECT_EQ(request->responseCode(), status);
        EXPECT_EQ(request->error(), error) << status;
        // The body is kept on errors too; a 204 carries none.
        EXPECT_EQ(request->text(), status == 204 ? "" : "body of " + std::to_string(status));
    }
}

TEST_F(WebRequestTest, TransportFailuresCarryNoStatus) {
    // Starting a server and ending it at once yields a port on which nothing listens any more, so
    // connecting to it fails.
    int closedPort = 0;
    {
        LoopbackServer gone;
        closedPort = gone.port();
    }
    // Held until the server's destructor calls Release, so the only way this request ends is by
    // its time-out.
    mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        mServer.WaitForRelease();
        res.set_content("late", "text/plain");
    });
    mServer.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Content-Length", "100");
        // Writes 11 of the 100 promised bytes. A client that ignored the length would take them
        // for a complete answer.
        res.set_content_provider(100, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
            sink.write("only a part", 11);
            return false;  // the connection ends before the promised length
        });
    });
    WebRequest::SetDefaultTimeout(0.05);
    // In order: nobody listening, no answer in time, a body cut short, a scheme that is not
    // supported, and an address whose bracket is never closed. The last two fail without reaching
    // any server, yet still report through the same error().
    const std::string urls[] = {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", mServer.Url("/slow"),
                                mServer.Url("/truncated"), "gopher://127.0.0.1/", "http://[::1"};
    for (const auto& url : urls) {
        auto request = WebRequest::Get(url);
        Finish(request);
        ASSERT_TRUE(request->error().has_value()) << url;
        EXPECT_FALSE(request->error()->empty()) << url;
        // Errors from a received status begin with the status line, so its absence tells a
        // transport failure from an HTTP error.
        EXPECT_EQ(request->error()->find("HTTP/"), std::string::npos) << *request->error();
    }
}

TEST_F(WebRequestTest, TimeoutComesFromTheSettingUnlessTheRequestSetsItsOwn) {
    mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        mServer.WaitForRelease();
        res.set_content("late", "text/plain");
    });
    WebRequest::SetDefaultTimeout(0.05);
    auto cut = WebRequest::Get(mServer.Url("/slow"));
    auto patient = WebRequest::Get(mServer.Url("/slow"));
    // Longer than the default by far, yet below the 15 seconds PumpFramesUntil allows, so a lost
    // answer still ends the test.
    patient->SetTimeoutSeconds(10);
    cut->Send();
    patient->Send();
    ASSERT_TRUE(PumpFramesUntil([&] { return cut->isDone(); }));
    // Both handlers are still held at this point; had the default applied to this request too, it
    // could have been cut by now.
    EXPECT_FALSE(patient->isDone());
    mServer.Release();  // the answer comes only after the default time-out cut the first request
    ASSERT_TRUE(PumpFramesUntil([&] { return patient->isDone(); }));
    EXPECT_TRUE(cut->error().has_value());
    // No status line ever arrived, so the code stays 0.
    EXPECT_EQ(cut->responseCode(), 0);
    EXPECT_FALSE(patient->error().has_value());
    EXPECT_EQ(patient->text(), "late");
}

TEST_F(WebRequestTest, LocalFilesByFileAddressAndBarePath) {
    const auto file = dataDir() / "notice dir" / "a.txt";
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << "local\ncontent";

    // In a file address %20 stands for the space in the folder's name, while the bare path is used
    // as it is written.
    const std::string spaced = "file://" + (dataDir() / "notice%20dir" / "a.txt").string();
    for (const auto& url : {"file://" + file.string(), file.string(), spaced}) {
        auto request = WebRequest::Get(url);
        request->Send();
        EXPECT_FALSE(request->isDone());  // finishes in the frame loop, like a download
        Finish(request);
        EXPECT_FALSE(request->error().has_value()) << url;
        EXPECT_EQ(request->text(), "local\ncontent") << url;
    }
    // A missing file fails in both spellings, and so does a folder, which exists but has no
    // content to read.
    for (const auto& url :
         {(dataDir() / "absent.txt").string(), "file://" + (dataDir() / "absent.txt").string(), dataDir().string()}) {
        auto request = WebRequest::Get(url);
        Finish(request);
        ASSERT_TRUE(request->error().has_value()) << url;
        EXPECT_TRUE(request->data().empty());
    }
}

TEST_F(WebRequestTest, HeaderWithLineBreakIsRefusedAndNothingIsSent) {
    mServer.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    // One line break in a value, one in a name. Either would end the header early and let the rest
    // pass as a header of its own.
    for (auto [name, value] : {std::pair{"X-A", "1\r\nX-Injected: 1"}, std::pair{"X-B\n", "1"}}) {
        auto request = WebRequest::Get(mServer.Url("/x"));
        request->SetRequestHeader(name, value);
        Finish(request);
        EXPECT_TRUE(request->error().has_value());
    }
    // The /x route is registered so that this check means something: only requests that match a
    // route are recorded.
    EXPECT_TRUE(mServer.seen().empty());
}

TEST_F(WebRequestTest, PictureIsDecodedFromTheBody) {
    const Engine::UniqueSurface surface(SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_NE(surface, nullptr);
    auto* px = static_cast<uint8_t*>(surface->pixels);
    for (int i = 0; i < 6; ++i) {
        // Rows are found by pitch, since a surface may pad them. For i = 5 this is row 1, column
        // 2, and the colour set below is 5 * 40 = 200, 7, 255 - 5 = 250 and 255.
        uint8_t* p = px + (i / 3) * surface->pitch + (i % 3) * 4;
        p[0] = uint8_t(i * 40), p[1] = 7, p[2] = uint8_t(255 - i), p[3] = 255;
    }
    const auto pngPath = dataDir() / "pic.png";
    ASSERT_EQ(IMG_SavePNG(surface.get(), pngPath.string().c_str()), 0);
    std::ifstream in(pngPath, std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // png is captured by reference, which holds because its request is finished before the test
    // body ends.
    mServer.Get("/pic.png",
                [&](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
    mServer.Get("/text",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("not a png", "text/plain"); });
    auto request = WebRequest::Get(mServer.Url("/pic.png"));
    Finish(request);
    const Engine::Picture* picture = request->picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 3);
    EXPECT_EQ(picture->height, 2);
    const uint8_t last[] = {200, 7, 250, 255};  // pixel (2, 1)
    // The decoded rows have no padding, so pixel (2, 1) starts at byte (1 * 3 + 2) * 4 = 20.
    EXPECT_TRUE(std::equal(last, last + 4, picture->rgba.begin() + (1 * 3 + 2) * 4));

    auto text = WebRequest::Get(mServer.Url("/text"));
    Finish(text);
    // A body that is no picture gives null, so callers have to check before they use it.
    EXPECT_EQ(text->picture(), nullptr);
}

class Fetcher : public Engine::Behaviour {
public:
    std::string url;
    std::string got;
    bool finished = false;
    void Start() override { StartCoroutine(Fetch()); }
    Engine::Routine Fetch() {
        auto request = WebRequest::Get(url);
        // Suspends the routine until the request is done; the local pointer lives in the
        // coroutine's frame and keeps the request meanwhile.
        co_await request->Send();
        got = request->error() ? "error: " + *request->error() : request->text();
        // Set last, so a test that sees it true finds got already filled.
        finished = true;
    }
};

TEST_F(WebRequestTest, RoutineAwaitsTheRequest) {
    mServer.Get("/v", [](const httplib::Request&, httplib::Response& res) { res.set_content("1.2.3", "text/plain"); });
    auto* go = Engine::GameObject::Create("fetcher");
    auto* fetcher = go->AddComponent<Fetcher>();
    // Start reads the address, so this relies on Start running in a later frame and not inside
    // AddComponent.
    fetcher->url = mServer.Url("/v");
    ASSERT_TRUE(PumpFramesUntil([&] { return fetcher->finished; }));
    EXPECT_EQ(fetcher->got, "1.2.3");
}

TEST_F(WebRequestTest, AbortFinishesAtOnceWithAnError) {
    mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        mServer.WaitForRelease();
        res.set_content("late", "text/plain");
    });
    auto request = WebRequest::Get(mServer.Url("/slow"));
    request->Send();
    // One frame with the request under way before it is aborted; the answer is still held back by
    // the handler.
    Engine::Frame::Tick();
    request->Abort();
    // No frame runs between Abort and these checks: the request is done, has its error and is out
    // of the count as soon as Abort returns.
    EXPECT_TRUE(request->isDone());
    EXPECT_TRUE(request->error().has_value());
    EXPECT_EQ(WebRequest::inFlight(), 0u);
}

}  // namespace

namespace {

TEST_F(WebRequestTest, PollWaitLetsAFewFramesCoverASlowAnswer) {
    mServer.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
        mServer.WaitForRelease();
        res.set_content("there", "text/plain");
    });
    WebRequest::SetPollWait(2);
    auto request = WebRequest::Get(mServer.Url("/slow"));
    request->Send();
    // The handler is still held here, so this frame cannot complete the request.
    RunFrames(1);
    mServer.Release();  // answered on the server's thread while the frames run
    RunFrames(4);
    // Put back before the ASSERT, which may leave the test, because TearDown does not reset this
    // setting.
    WebRequest::SetPollWait(0);
    ASSERT_TRUE(request->isDone());
    EXPECT_EQ(request->text(), "there");
}

}  // namespace
