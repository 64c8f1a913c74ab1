// The deployment of server/deploy/ with HAProxy terminating TLS in front of atelier-server --web:
// the browser build's files and the game's API on one HTTPS origin, the client checking the
// certificate against a self-signed one made for the test.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/server/balancer.h"
#include "tests/server/server_child.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;

// Parent folders are made first because an ofstream does not create them. The temporary stream
// closes at the end of its statement, so the file is complete on disk before the caller goes on.
void Put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Transport and HTTP results are kept apart: code says whether the transfer worked, while status
// stays 0 when no HTTP answer arrived, as after a rejected certificate.
struct Reply {
    CURLcode code = CURLE_OK;
    long status = 0;
    long httpVersion = 0;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;

    // The name must be given in lower case, as TakeHeader stores it. An absent header and an empty
    // one both give "", which lets a test expect "no such header" with an empty string.
    std::string header(const std::string& name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? std::string() : found->second;
    }
};

// Callers fill this by position, so the order of the fields is part of its use.
struct Request {
    std::string url;
    std::string caFile;  // empty: the system's certificate authorities
    std::vector<std::string> headers;
    // Not owned: the string must live until Fetch returns. Null sends a GET.
    const std::string* post = nullptr;
};

// libcurl may deliver a body in several pieces, so each is appended. Returning a count other than
// the one received would make libcurl abort the transfer.
size_t TakeBody(char* data, size_t size, size_t count, void* reply) {
    static_cast<Reply*>(reply)->body.append(data, size * count);
    return size * count;
}

// libcurl calls this once per header line, with the status line and the closing blank line among
// them; those have no colon and are skipped. For "Content-Type: text/html\r\n" the colon is at 12,
// start is 14 and end is 22, which gives the nine characters "text/html".
size_t TakeHeader(char* data, size_t size, size_t count, void* reply) {
    const std::string line(data, size * count);
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        // Header names ignore case and HTTP/2 sends them in lower case, so one spelling serves
        // both protocols. The unsigned char parameter matters because tolower is undefined for
        // negative values.
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        const size_t start = line.find_first_not_of(' ', colon + 1);
        const size_t end = line.find_last_not_of("\r\n");
        // For an empty value such as "X:\r\n", start is 2 and end is 1, the colon itself; without
        // the comparison the length would be wrong. A repeated header keeps its last value.
        static_cast<Reply*>(reply)->headers[name] =
            start == std::string::npos || end < start ? "" : line.substr(start, end - start + 1);
    }
    return size * count;
}

// One request with libcurl, the peer's certificate and name always verified.
Reply Fetch(const Request& request) {
    Reply reply;
    CURL* curl = curl_easy_init();
    curl_slist* headers = nullptr;
    // The append copies the text and returns the list's head, which has to be stored again each
    // time.
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    // Keeps proxy settings in the environment from diverting these loopback requests.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // With 2 the host in the URL must be named by the certificate, which is why the certificate
    // made in SetUp lists 127.0.0.1.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.post) {
        // Setting the fields turns the request into a POST. libcurl keeps the pointer without
        // copying, and the size given next spares it from looking for a terminating NUL.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.post->data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.post->size()));
    }
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, TakeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, TakeHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply);
    reply.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_getinfo(curl, CURLINFO_HTTP_VERSION, &reply.httpVersion);
    // libcurl reads the list during the transfer, so it can be freed only after the perform call.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}

const std::string kPage = "<!doctype html><title>Atelier</title>";
// The length is explicit because the first byte is NUL: built from the pointer alone, the string
// would be empty.
const std::string kWasm("\0asm\1\0\0\0", 8);

// Runs one atelier-server behind HAProxy for each test. SetUp follows the dependencies: the page
// files and the certificate must exist before the processes that read them, and the server's port
// must be known before the balancer is configured.
class TlsDeploymentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip here leaves out the test body, but GoogleTest still calls TearDown, which
        // therefore has to cope with empty pointers.
        if (!TestSupport::Installed("haproxy") || !TestSupport::Installed("openssl"))
            GTEST_SKIP() << "haproxy or openssl is not installed (scripts/setup.sh installs both)";
        const fs::path page = mFolder.path() / "page";
        Put(page / "index.html", kPage);
        Put(page / "atelier.js", "console.log('game');");
        Put(page / "atelier.wasm", kWasm);
        // Plain text instead of real gzip data: the test compares these bytes, so it can tell the
        // stored file from one compressed on request.
        Put(page / "atelier.wasm.gz", "gzip bytes");
        Put(page / "atelier.data", "data");

        // HAProxy finds the key beside the certificate as <certificate>.key.
        mCertificate = (mFolder.path() / "site.pem").string();
        const std::string key = mCertificate + ".key";
        // Being self-signed, the certificate serves as its own authority and is handed to Fetch as
        // caFile. -nodes leaves the key without a passphrase, so nothing has to be typed to load
        // it.
        const std::string make =
            "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
            "-subj /CN=localhost -addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout '" +
            key + "' -out '" + mCertificate + "' 2>/dev/null";
        ASSERT_EQ(std::system(make.c_str()), 0) << "openssl made no certificate";
        fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);

        mServer = std::make_unique<TestSupport::ServerChild>(std::vector<std::string>{"--port", "0", "--web", page});
        ASSERT_GT(mServer->port(), 0) << "atelier-server did not start";
        mHttps = TestSupport::FreePort();
        mPlain = TestSupport::FreePort();
        // The two ports come from separate calls, which could return the same number, so they are
        // compared as well.
        ASSERT_TRUE(mHttps != 0 && mPlain != 0 && mHttps != mPlain) << "no free loopback ports";
        // The configuration names three servers; here all three are the one process.
        const int port = mServer->port();
        mBalancer = std::make_unique<TestSupport::Balancer>(
            mHttps, std::vector<int>{port, port, port}, mFolder.path(),
            std::vector<std::pair<std::string, std::string>>{
                {"ATELIER_TLS_PEM", mCertificate}, {"ATELIER_HTTP_LISTEN", "127.0.0.1:" + std::to_string(mPlain)}});
        ASSERT_TRUE(mBalancer->started()) << "haproxy did not start";
    }
    // The balancer goes before the server it forwards to. mServer is null when SetUp skipped or
    // failed early.
    void TearDown() override {
        mBalancer.reset();
        if (mServer) mServer->Signal(SIGTERM);
    }

    std::string Https(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(mHttps) + path; }

    Reply Login(const std::string& url, const std::string& device) const {
        static const std::string body = R"({"cmd":"login"})";
        return Fetch({url,
                      mCertificate,
                      {R"(au: {"device_id":")" + device + R"("})", R"(dinfo: {"install_id":"tls-install"})",
                       "CacheState: 1", "msgid: 1", "Content-Type: application/octect-stream"},
                      &body});
    }

    // Declared first and so destroyed last, after the objects whose processes use its files.
    TestSupport::TempDir mFolder;
    std::string mCertificate;
    std::unique_ptr<TestSupport::ServerChild> mServer;
    std::unique_ptr<TestSupport::Balancer> mBalancer;
    int mHttps = 0;
    int mPlain = 0;
};

TEST_F(TlsDeploymentTest, ServesThePageItsFilesAndTheGameOverHttps) {
    struct Case {
        const char* path;
        const char* accepts;
        const char* type;
        const char* encoding;
        std::string body;
    };
    // The last two rows ask for the same path; the Accept-Encoding header alone decides whether
    // the .gz neighbour is sent, and the type stays that of the wasm file. Fetch never asks
    // libcurl to decode, so the body arrives as it was sent.
    for (const Case& c : {Case{"/", "", "text/html; charset=utf-8", "", kPage},
                          Case{"/atelier.js", "", "text/javascript; charset=utf-8", "", "console.log('game');"},
                          Case{"/atelier.data", "", "application/octet-stream", "", "data"},
                          Case{"/atelier.wasm", "", "application/wasm", "", kWasm},
                          Case{"/atelier.wasm", "gzip, deflate", "application/wasm", "gzip", "gzip bytes"}}) {
        SCOPED_TRACE(std::string(c.path) + " accepting '" + c.accepts + "'");
        Request request{Https(c.path), mCertificate, {}, nullptr};
        if (*c.accepts) request.headers.push_back(std::string("Accept-Encoding: ") + c.accepts);
        const Reply reply = Fetch(request);
        ASSERT_EQ(reply.code, CURLE_OK) << curl_easy_strerror(reply.code);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.httpVersion, CURL_HTTP_VERSION_2_0) << "browsers fetch the files side by side on HTTP/2";
        EXPECT_EQ(reply.header("content-type"), c.type);
        EXPECT_EQ(reply.header("content-encoding"), c.encoding);
        EXPECT_EQ(reply.header("strict-transport-security"), "max-age=31536000");
        EXPECT_EQ(reply.body, c.body);
    }

    // A login over HTTPS, then a game message under the token it gave.
    const Reply login = Login(Https("/game"), "tls-device");
    ASSERT_EQ(login.code, CURLE_OK) << curl_easy_strerror(login.code);
    ASSERT_EQ(login.status, 200) << login.body;
    ASSERT_FALSE(login.header("token").empty());
    const std::string buy = R"({"cmd":"buy"})";
    const Reply message = Fetch(
        {Https("/game"),
         mCertificate,
         {"au: token " + login.header("token"), R"(dinfo: {"install_id":"tls-install"})", "CacheState: 1", "msgid: 2"},
         &buy});
    ASSERT_EQ(message.code, CURLE_OK) << curl_easy_strerror(message.code);
    EXPECT_EQ(message.status, 200) << message.body;
    EXPECT_NE(message.body.find(R"("userid":")" + login.header("userid") + "\""), std::string::npos) << message.body;

    // The server itself, asked over plain HTTP, knows the same device as the same account (this
    // login issues a new token, so it comes last).
    const Reply direct = Login("http://127.0.0.1:" + std::to_string(mServer->port()) + "/game", "tls-device");
    ASSERT_EQ(direct.status, 200) << direct.body;
    EXPECT_EQ(login.header("userid"), direct.header("userid"));
    // The bodies can be equal although the second login issued another token, because the token
    // travels in a header.
    EXPECT_EQ(login.body, direct.body);
}

TEST_F(TlsDeploymentTest, PlainHttpIsSentOnToHttpsAndOnlyTheDeploymentsCertificateIsAccepted) {
    // The method-keeping redirect: a game message posted to http:// is posted again to https://.
    const std::string body = R"({"cmd":"login"})";
    // The Host header differs from the address contacted, which shows that the redirect is built
    // from the name the client used. Fetch does not follow redirects, so the 308 itself is seen,
    // with path and query kept.
    const Reply plain =
        Fetch({"http://127.0.0.1:" + std::to_string(mPlain) + "/game?x=1", "", {"Host: game.example"}, &body});
    ASSERT_EQ(plain.code, CURLE_OK) << curl_easy_strerror(plain.code);
    EXPECT_EQ(plain.status, 308);
    EXPECT_EQ(plain.header("location"), "https://game.example/game?x=1");

    // Without the test's certificate among the authorities the connection is refused, so the
    // answers above came over the certificate HAProxy was given.
    const Reply unknown = Fetch({Https("/"), "", {}, nullptr});
    EXPECT_EQ(unknown.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(unknown.code);
    // The handshake fails before an HTTP request is sent, so there is no status.
    EXPECT_EQ(unknown.status, 0);
}

}  // namespace
