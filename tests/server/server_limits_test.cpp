// atelier-server as a hostile client meets it: oversized bodies and header blocks, other methods,
// many ranges, and hundreds of connections that never finish their request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <thread>

#include "server/dev_server.h"
#include "tests/server/raw_connection.h"
#include "tests/server/server_child.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

using TestSupport::RawConnection;

// The tests run a real server on loopback and compare what comes back with exact status lines,
// headers and bodies. Where a request has to be malformed, unfinished or pipelined it goes out
// byte for byte through RawConnection; elsewhere httplib's client builds it. Tests on this fixture
// talk to a separate server process started for each of them. The others start their own server,
// mostly a DevServer inside the test process, so that they can set its limits, slow its answers or
// read the requests it recorded.
class ServerLimits : public ::testing::Test {
protected:
    // The port stays 0 when the child printed no usable address. A fatal failure in SetUp makes
    // GoogleTest skip the test body, so nothing tries to connect to port 0.
    void SetUp() override { ASSERT_GT(mServer.port(), 0); }

    // Opens a new connection for every request, so a refusal that ends one connection cannot spoil
    // the next check. Only the status line is returned; the rest of the answer is left unread.
    std::string Ask(const std::string& request) {
        RawConnection c(mServer.port());
        EXPECT_TRUE(c.connected());
        c.Send(request);
        return c.StatusLine();
    }

    // GoogleTest builds a new fixture object for each test, so this process starts before SetUp
    // and ends with the test. The port to use is the one read back from the printed address, not
    // the 0 passed here.
    TestSupport::ServerChild mServer{{"--port", "0", "--resources", TestSupport::ResourcesDir()}};
};

TEST_F(ServerLimits, OversizedBodiesAndHeaderBlocksAreRefusedUnread) {
    // 100 MB announced, 64 KiB sent: the answer comes without the rest.
    EXPECT_EQ(Ask("POST /game HTTP/1.1\r\nHost: a\r\nContent-Length: 104857600\r\n\r\n" + std::string(65536, '{')),
              "HTTP/1.1 413 Payload Too Large");
    // Many tiny headers: the 1000 lines add up to only 9,890 bytes, from 8 bytes for X-0 to 10 for
    // X-999.
    std::string manyHeaders = "GET /version?v=1.0.0&c=t HTTP/1.1\r\nHost: a\r\n";
    for (int i = 0; i < 1000; ++i) manyHeaders += "X-" + std::to_string(i) + ": 1\r\n";
    EXPECT_EQ(Ask(manyHeaders + "\r\n"), "HTTP/1.1 431 Request Header Fields Too Large");
    // Few headers but a large block: eight values of 6000 bytes make 48,000, while each line is
    // shorter than the single 9000-byte value tried next.
    const std::string big(6000, 'b');
    std::string largeBlock = "GET /version?v=1.0.0&c=t HTTP/1.1\r\nHost: a\r\n";
    for (int i = 0; i < 8; ++i) largeBlock += "X-" + std::to_string(i) + ": " + big + "\r\n";
    EXPECT_EQ(Ask(largeBlock + "\r\n"), "HTTP/1.1 431 Request Header Fields Too Large");
    EXPECT_EQ(Ask("GET /version?v=1.0.0&c=t HTTP/1.1\r\nHost: a\r\nX-Long: " + std::string(9000, 'l') + "\r\n\r\n"),
              "HTTP/1.1 431 Request Header Fields Too Large");

    // Within the bounds all is as before.
    httplib::Client client("127.0.0.1", mServer.port());
    // The body is 22 + 1,000,000 + 2 = 1,000,024 bytes, a little under 1 MiB (1,048,576), and must
    // be accepted. With the post after it, which is one byte over 1 MiB, this pins the limit
    // between those two sizes.
    auto login =
        client.Post("/game", {{"au", R"({"device_id":"d","social_id":0,"social_type":0})"}},
                    R"({"cmd":"login","pad":")" + std::string(1000000, 'p') + "\"}", "application/octect-stream");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, 200);
    auto over =
        client.Post("/game", {{"au", "token x"}}, std::string(1024 * 1024 + 1, ' '), "application/octect-stream");
    ASSERT_TRUE(over) << "the refusal reaches a client that sent its whole body";
    EXPECT_EQ(over->status, 413);
}

// Requests a proxy in front could frame differently from this server (so one request might carry
// a second past it) are refused before anything reads them; their clean forms are served.
TEST(ServerFraming, RequestsWithADoubtfulBodyLengthOrBareLineFeedsAreRefused) {
    // Runs inside the test process because the loop below reads and clears the server's record of
    // requests.
    Server::DevServer server;
    ASSERT_TRUE(server.Start());
    const std::string device = "au: {\"device_id\":\"d\"}\r\n";
    const std::string login = R"({"cmd":"login"})";
    // The login body is 15 bytes long, so this is "15" here and the chunk size below is the
    // hexadecimal f. A change to the body needs that f changed by hand.
    const std::string length = std::to_string(login.size());
    const std::string chunked = "f\r\n" + login + "\r\n0\r\n\r\n";
    struct Case {
        std::string what, request, status;
    };
    // In the refused length cases, a reader that believes the 4 takes {"cm as the body and the
    // remaining 11 bytes as the start of another request, while one that believes the 15 sees a
    // single request. Two equal lengths, or chunks alone, leave one reading only, so those are
    // served.
    const Case cases[] = {
        {"two different lengths",
         "POST /game HTTP/1.1\r\nHost: a\r\n" + device + "Content-Length: " + length + "\r\nContent-Length: 4\r\n\r\n" +
             login,
         "HTTP/1.1 400 Bad Request"},
        {"a list of lengths",
         "POST /game HTTP/1.1\r\nHost: a\r\n" + device + "Content-Length: " + length + ", 4\r\n\r\n" + login,
         "HTTP/1.1 400 Bad Request"},
        {"chunked and a length",
         "POST /game HTTP/1.1\r\nHost: a\r\n" + device + "Content-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n" +
             chunked,
         "HTTP/1.1 400 Bad Request"},
        {"bare line feeds",
         "POST /game HTTP/1.1\nHost: a\n" + device.substr(0, device.size() - 2) + "\nContent-Length: " + length +
             "\n\n" + login,
         "HTTP/1.1 400 Bad Request"},
        {"a bare line feed among CR LF lines",
         "POST /game HTTP/1.1\r\nHost: a\nX-Other: b\r\n" + device + "Content-Length: " + length + "\r\n\r\n" + login,
         "HTTP/1.1 400 Bad Request"},
        {"the same length twice",
         "POST /game HTTP/1.1\r\nHost: a\r\n" + device + "Content-Length: " + length + "\r\ncontent-length: " + length +
             "\r\n\r\n" + login,
         "HTTP/1.1 200 OK"},
        {"chunked alone",
         "POST /game HTTP/1.1\r\nHost: a\r\n" + device + "Transfer-Encoding: chunked\r\n\r\n" + chunked,
         "HTTP/1.1 200 OK"},
    };
    for (const Case& c : cases) {
        // All cases share one server, so the record is emptied first and the counts below belong
        // to this case alone.
        server.ClearRequests();
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        connection.Send(c.request);
        EXPECT_EQ(connection.StatusLine(), c.status) << c.what;
        const bool refused = c.status.find("400") != std::string::npos;
        // A refused request must not even be recorded, and a served one must be recorded exactly
        // once.
        EXPECT_EQ(server.requests("/game").size(), refused ? 0u : 1u) << c.what;
        if (refused) {
            // Nothing of the rest is taken for a request of its own: the connection ends.
            const std::string rest = connection.Rest();
            // The first status line is already consumed, so another "HTTP/" in the remainder would
            // mean the leftover bytes got an answer of their own.
            EXPECT_EQ(rest.find("HTTP/"), std::string::npos) << c.what << ": " << rest;
            // Counts without a path, to catch leftover bytes recorded as a request for something
            // other than /game.
            EXPECT_EQ(server.requests().size(), 0u) << c.what;
        }
    }
}

// Connections are kept for the next request, up to a count and an idle time; then closed.
TEST(ServerKeepAlive, ConnectionServesRequestsUpToItsCountAndClosesWhenIdle) {
    Server::ServerOptions options;
    options.requestsPerConnection = 3;
    options.keepAliveIdle = std::chrono::milliseconds(200);
    Server::DevServer server(options);
    ASSERT_TRUE(server.Start());
    const std::string request = "GET / HTTP/1.1\r\nHost: a\r\n\r\n";
    {
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.connected());
        // All three requests are sent before any answer is read, so the answers arrive back to
        // back in one stream and have to be split below.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(connection.Send(request));
        const std::string answers = connection.Rest();  // the third answer closes it
        std::vector<std::string> each;
        // Cuts the stream at each status line. For the last answer next is npos, and npos - at is
        // still longer than what remains, so substr takes everything to the end and the loop
        // stops.
        for (size_t at = answers.find("HTTP/1.1 "); at != std::string::npos;) {
            const size_t next = answers.find("HTTP/1.1 ", at + 1);
            each.push_back(answers.substr(at, next - at));
            at = next;
        }
        ASSERT_EQ(each.size(), 3u) << answers;
        for (size_t i = 0; i < each.size(); ++i) {
            EXPECT_TRUE(each[i].starts_with("HTTP/1.1 200")) << each[i];
            // Compares two conditions, so it fails both when the third answer lacks the header and
            // when an earlier one carries it.
            EXPECT_EQ(each[i].find("Connection: close") != std::string::npos, i == 2) << each[i];
        }
    }
    {
        // Only one of the three allowed requests is used, so the count cannot be what closes this
        // connection.
        RawConnection connection(server.port());
        ASSERT_TRUE(connection.Send(request));
        EXPECT_EQ(connection.StatusLine(), "HTTP/1.1 200 OK");
        // The idle limit is 200 ms; the 5 s allowed below leave room for a busy machine while
        // still proving that the close comes.
        const auto start = std::chrono::steady_clock::now();
        const std::string rest = connection.Rest();  // closed by the server once idle
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(rest.find("Connection: close"), std::string::npos) << "kept after its answer";
    }
}

// A known path names its permitted methods in Allow. The /nothing row shows that an unknown path
// stays 404 whatever the method, and the HEAD row that a permitted method is not caught by the
// check.
TEST_F(ServerLimits, KnownPathsWithAnotherMethodAnswer405) {
    httplib::Client client("127.0.0.1", mServer.port());
    struct Case {
        std::string method, path;
        int status;
        std::string allow;
    };
    for (const Case& c : std::vector<Case>{{"GET", "/game", 405, "POST"},
                                           {"DELETE", "/version", 405, "GET, HEAD"},
                                           {"PUT", "/config", 405, "POST"},
                                           {"POST", "/bundles/configs", 405, "GET, HEAD"},
                                           {"POST", "/notice.png", 405, "GET, HEAD"},
                                           {"POST", "/nothing", 404, ""},
                                           {"HEAD", "/version", 200, ""}}) {
        httplib::Request request;
        request.method = c.method;
        request.path = c.path;
        auto res = client.send(request);
        ASSERT_TRUE(res) << c.method << " " << c.path;
        EXPECT_EQ(res->status, c.status) << c.method << " " << c.path;
        // An absent header reads as an empty string, so the rows with "" also require that no
        // Allow is sent.
        EXPECT_EQ(res->get_header_value("Allow"), c.allow) << c.method << " " << c.path;
    }
}

TEST_F(ServerLimits, HundredsOfRangesGetTheWholeContentOnce) {
    httplib::Client client("127.0.0.1", mServer.port());
    auto whole = client.Get("/bundles/configs");
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    std::string ranges = "bytes=0-0";
    // Gives 300 overlapping ranges, 0-0 up to 0-299. Served one by one they would repeat the start
    // of the content for 1 + 2 + ... + 300 = 45,150 bytes, if it is at least 300 bytes long.
    for (int i = 1; i < 300; ++i) ranges += ",0-" + std::to_string(i);
    auto many = client.Get("/bundles/configs", {{"Range", ranges}});
    ASSERT_TRUE(many);
    EXPECT_EQ(many->status, 200);
    EXPECT_EQ(many->body, whole->body);
    // A single range is still honoured. Both ends are inclusive, so 0-9 is ten bytes.
    auto one = client.Get("/bundles/configs", {{"Range", "bytes=0-9"}});
    ASSERT_TRUE(one);
    EXPECT_EQ(one->status, 206);
    EXPECT_EQ(one->body, whole->body.substr(0, 10));
}

TEST(ServerSlowClients, AnswersWhileHundredsOfConnectionsHangAndStopsOnSigtermWhateverTheyDo) {
    TestSupport::ServerChild server({"--port", "0"});
    ASSERT_GT(server.port(), 0);
    {
        // Workers left idle by earlier clients must not be all the slow ones get.
        std::vector<std::thread> earlier;
        // The results are ignored: these 80 requests are there only to put the server's workers to
        // use before the slow clients come.
        for (int i = 0; i < 16; ++i)
            earlier.emplace_back([&] {
                httplib::Client client("127.0.0.1", server.port());
                for (int n = 0; n < 5; ++n) client.Get("/");
            });
        for (auto& t : earlier) t.join();
    }
    // Keeps every slow connection object alive through the normal request and the SIGTERM below.
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 300; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server.port()));
        ASSERT_TRUE(slow.back()->connected());
        // Half a request, then nothing: the header block never ends.
        slow.back()->Send(i % 2 ? "POST /game HTTP/1.1\r\nHost: a\r\nX-Wait: " : "GET /vers");
    }
    httplib::Client client("127.0.0.1", server.port());
    // Well inside the 5 s a slow connection may hold its worker.
    client.set_connection_timeout(3, 0);
    client.set_read_timeout(3, 0);
    auto answer = client.Get("/version?v=1.0.0&c=t");
    ASSERT_TRUE(answer) << "a normal request is answered beside them";
    EXPECT_EQ(answer->status, 200);

    server.Signal(SIGTERM);
    // Wait() blocks without a time limit, so it runs on another thread and the future supplies the
    // limit.
    auto exited = std::async(std::launch::async, [&] { return server.Wait(); });
    if (exited.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // A future from std::async blocks in its destructor until its task ends. Without the kill,
        // leaving through FAIL would hang on the child that did not stop.
        server.Signal(SIGKILL);
        FAIL() << "SIGTERM did not stop the server while slow clients were connected";
    }
    const int status = exited.get();
    // Requires a normal exit with status 0; a process simply killed by SIGTERM fails WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The game's embedded server stops as the game quits, with clients stuck mid-request or mid-answer.
TEST(ServerSlowClients, EmbeddedServerStopsAtOnceWhateverItsClientsDo) {
    auto server = std::make_unique<Server::DevServer>();
    ASSERT_TRUE(server->Start());
    // Five minutes is far beyond the 10 s allowed for Stop(), so a stop that sat out the delayed
    // answers would be noticed.
    server->SetFault("/version", Server::Fault::Slow, std::chrono::minutes(5));
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 50; ++i) {
        slow.push_back(std::make_unique<RawConnection>(server->port()));
        // Odd connections send a whole request and wait in the delayed answer; even ones never
        // finish their header block.
        slow.back()->Send(i % 2 ? "GET /version?v=1.0.0&c=t HTTP/1.1\r\nHost: a\r\n\r\n" : "POST /game HTTP/1.1\r\n");
    }
    // Declared after the server so that it is destroyed first: its destructor waits for Stop() to
    // return before the server goes away.
    auto stopped = std::async(std::launch::async, [&] { server->Stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Stop() waited for clients";
    EXPECT_FALSE(server->running());
}

TEST(ServerFiles, DatabaseAndJournalsAreReadableByTheServerAlone) {
    TestSupport::TempDir dir;
    const auto db = dir.path() / "dev_server.db";
    // Under 022 a file created with the usual 0666 would end up 0644, so finding 0600 shows that
    // the server narrows the mode itself.
    const mode_t before = umask(022);
    {
        Server::ServerOptions options;
        options.database = db.string();
        Server::DevServer server(options);
        ASSERT_TRUE(server.Start());
        auto login =
            httplib::Client("127.0.0.1", server.port())
                .Post("/game", {{"au", R"({"device_id":"d"})"}}, R"({"cmd":"login"})", "application/octect-stream");
        ASSERT_TRUE(login);
        int files = 0;
        // The folder is listed after a login and while the server still runs, so the files it
        // works with are there to check.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            struct stat st {};
            ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
            ++files;
        }
        EXPECT_GE(files, 2) << "the database and its write-ahead log";
    }
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    umask(before);
}

TEST(ServerRecord, RecordIsBoundedInBytes) {
    Server::DevServer server;
    ASSERT_TRUE(server.Start());
    httplib::Client client("127.0.0.1", server.port());
    httplib::Headers headers;
    // The header values add 60 x 400 = 24,000 bytes to each 60,000-byte body. At 84,000 bytes or
    // more, 300 requests come to over 25 million, well past the 16 MiB bound, and fewer than 200
    // fit whole.
    for (int i = 0; i < 60; ++i) headers.emplace("X-" + std::to_string(i), std::string(400, 'h'));
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(client
                      .Post("/game", headers, "n=" + std::to_string(i) + "&" + std::string(60000, 'p'),
                            "application/octect-stream")
                      ->status,
                  401);
    const auto recorded = server.requests();
    size_t bytes = 0;
    for (const auto& r : recorded) {
        bytes += r.body.size();
        // Header names and values count towards the bound too; adding up bodies alone would miss
        // over a quarter of each request.
        for (const auto& [key, value] : r.headers) bytes += key.size() + value.size();
    }
    EXPECT_LE(bytes, 16u * 1024 * 1024);
    EXPECT_LT(recorded.size(), 300u);
    ASSERT_FALSE(recorded.empty());
    EXPECT_NE(recorded.back().body.find("n=299&"), std::string::npos) << "the newest are kept";
}

}  // namespace
