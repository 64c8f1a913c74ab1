// Game messages the event loop answers itself, seen on the wire: the same bytes httplib writes,
// on connections that also carry requests httplib serves, pipelined, and counted together.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "server/account_store.h"
#include "server/dev_server.h"
#include "tests/server/raw_connection.h"

namespace {

using TestSupport::RawConnection;

// Builds one complete POST to /game. `extra` is inserted as it stands, so it must be empty or
// whole header lines, each ending in CRLF. Content-Length is the exact body size, which lets
// several messages be joined into one send and still be told apart.
std::string Message(const std::string& au, const std::string& body, int msgid, const std::string& extra = {}) {
    return "POST /game HTTP/1.1\r\nHost: a\r\nau: " + au + "\r\nCacheState: 1\r\nmsgid: " + std::to_string(msgid) +
           "\r\ndinfo: {\"install_id\":\"quick\"}\r\n" + extra + "Content-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

class QuickLane : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mServer.Start());
        auto login = mServer.accounts().LoginDevice("device-q", std::chrono::hours(1));
        ASSERT_TRUE(login);
        mToken = login->token;
        mUser = login->userId;
    }

    // The answer to `request` on a connection of its own.
    std::string Ask(const std::string& request) {
        // The connection closes when this returns, so a case that asks to keep it open cannot
        // affect the next one.
        RawConnection connection(mServer.port());
        EXPECT_TRUE(connection.connected());
        connection.Send(request);
        return connection.Answer();
    }

    Server::DevServer mServer;
    std::string mToken;
    int64_t mUser = 0;
};

// Sends each case twice, first with no fault set and then with one, and expects the same answer
// and the same record both times. The fault is on another path, so it changes the route of the
// /game request and not its result.
TEST_F(QuickLane, AnswersAndRecordsAsHttplibDoes) {
    struct Case {
        std::string what, au, extra, status;
    };
    const Case cases[] = {
        {"a message", "token " + mToken, "", "HTTP/1.1 200 OK"},
        {"an unknown token", "token nobody", "", "HTTP/1.1 401 Unauthorized"},
        {"an empty token", "token ", "", "HTTP/1.1 401 Unauthorized"},
        {"a client closing", "token " + mToken, "Connection: close\r\n", "HTTP/1.1 200 OK"},
        {"a client keeping", "token " + mToken, "Connection: keep-alive\r\n", "HTTP/1.1 200 OK"},
    };
    int msgid = 0;
    for (const Case& c : cases) {
        const std::string body = R"({"cmd":"buy","item":3})";
        // Leaves exactly this case's pair in the record: [0] is the quick request, [1] the one
        // httplib served.
        mServer.ClearRequests();
        const std::string quick = Ask(Message(c.au, body, ++msgid, c.extra));
        // While any fault is set every request goes the way httplib serves it.
        mServer.SetFault("/notice.png", Server::Fault::ServerError);
        const std::string served = Ask(Message(c.au, body, ++msgid, c.extra));
        // Cleared before the next case, whose first request must take the quick way again.
        mServer.SetFault("/notice.png", Server::Fault::None);
        EXPECT_TRUE(quick.starts_with(c.status + "\r\n")) << c.what << ": " << quick;
        EXPECT_EQ(quick, served) << c.what;
        const auto recorded = mServer.requests("/game");
        ASSERT_EQ(recorded.size(), 2u) << c.what;
        EXPECT_EQ(recorded[0].status, recorded[1].status) << c.what;
        EXPECT_EQ(recorded[0].body, recorded[1].body) << c.what;
        // The loop below walks the served request's headers only; equal counts also catch a header
        // that the quick one has in excess.
        EXPECT_EQ(recorded[0].headers.size(), recorded[1].headers.size()) << c.what;
        for (const auto& [name, value] : recorded[1].headers) {
            // The ids differ on purpose, 1 and 2 for the first case up to 9 and 10 for the fifth,
            // so that no message counts as a repeat of another.
            if (name != "msgid") {
                EXPECT_EQ(recorded[0].Header(name), value) << c.what << ": " << name;
            }
        }
    }
    // Stored once each, under the token's account; nothing under an unknown one.
    EXPECT_EQ(mServer.accounts().Messages(mUser).size(), 6u);
}

TEST(QuickLaneConnection, CarriesBothLanesPipelinedAndCountsEveryRequestTowardsItsBound) {
    Server::ServerOptions options;
    // Five requests are sent below, so the fourth is the last to be answered and the fifth falls
    // past the bound.
    options.requestsPerConnection = 4;
    Server::DevServer server(options);
    ASSERT_TRUE(server.Start());
    auto login = server.accounts().LoginDevice("device-p", std::chrono::hours(1));
    ASSERT_TRUE(login);
    const std::string au = "token " + login->token;
    RawConnection connection(server.port());
    ASSERT_TRUE(connection.connected());
    // All in one send: a message, a request httplib serves, two messages, and one past the bound.
    ASSERT_TRUE(connection.Send(Message(au, R"({"cmd":"buy"})", 1) +
                                "GET /version?v=1.0.0&c=t HTTP/1.1\r\nHost: a\r\n\r\n" +
                                Message(au, R"({"cmd":"sell"})", 2) + Message(au, R"({"cmd":"buy"})", 1) +
                                Message(au, R"({"cmd":"late"})", 3)));
    std::vector<std::string> answers;
    // Answer stops at the end of the body that Content-Length announces, so pipelined answers come
    // out one at a time, in order.
    for (int i = 0; i < 4; ++i) answers.push_back(connection.Answer());
    EXPECT_TRUE(answers[0].ends_with(R"({"cmd":"buy","code":0,"userid":")" + std::to_string(login->userId) + "\"}"))
        << answers[0];
    EXPECT_TRUE(answers[1].ends_with(R"({"e":0,"ab":[]})")) << answers[1];
    EXPECT_TRUE(answers[2].find(R"("cmd":"sell")") != std::string::npos) << answers[2];
    for (size_t i = 0; i < answers.size(); ++i) {
        EXPECT_TRUE(answers[i].starts_with("HTTP/1.1 200 OK\r\n")) << i << ": " << answers[i];
        // Only the fourth answer, i == 3, may announce the close; one on an earlier answer would
        // mean that requests were counted wrongly.
        EXPECT_EQ(answers[i].find("Connection: close") != std::string::npos, i == 3) << i << ": " << answers[i];
    }
    // Rest reads until the server closes or the socket's ten-second receive timeout passes, so
    // this check is about stray bytes.
    EXPECT_EQ(connection.Rest(), "") << "nothing past the connection's bound is answered";
    // The repeat of message 1 is the same message: stored once.
    std::vector<std::string> stored;
    for (const auto& m : server.accounts().Messages(login->userId)) stored.push_back(m.cmd);
    // Of the four messages sent, the second "buy" repeats msgid 1 and "late" lies past the bound,
    // which leaves two in the order they were sent.
    EXPECT_EQ(stored, (std::vector<std::string>{"buy", "sell"}));
}

}  // namespace
