// Certificates are checked: a server with a certificate nobody vouches for is refused.
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <thread>

#include "engine/web/web_request.h"
#include "tests/engine/web/loopback_server.h"
#include "tests/support/engine_fixture.h"

namespace {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
bool WriteSelfSigned(const std::string& certFile, const std::string& keyFile) {
    // The key pair signs the certificate and is also the public key inside it, so no outside
    // authority is involved.
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* cert = X509_new();
    if (!key || !cert) return false;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from now for 3600 seconds, so an expired date cannot be the reason for the refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // Issuer and subject are the same name, which makes the certificate self-signed. The name
    // matches the host in the request, so a wrong host is not the cause either.
    X509_set_issuer_name(cert, name);
    // Signing comes last because the signature covers all the fields set above.
    X509_sign(cert, key, EVP_sha256());
    FILE* c = std::fopen(certFile.c_str(), "w");
    FILE* k = std::fopen(keyFile.c_str(), "w");
    // The key is written without a cipher or password, so the server can load it unattended. A
    // failed step stops the chain and makes the result false.
    const bool ok =
        c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c) std::fclose(c);
    if (k) std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

class TlsTest : public TestSupport::EngineTest {};

TEST_F(TlsTest, UnknownCertificateIsRefusedBeforeAnythingIsSent) {
    const std::string cert = (dataDir() / "cert.pem").string(), key = (dataDir() / "key.pem").string();
    ASSERT_TRUE(WriteSelfSigned(cert, key));
    httplib::SSLServer server(cert.c_str(), key.c_str());
    ASSERT_TRUE(server.is_valid());
    // Written on a server thread and read after join(), which makes the plain bool enough.
    bool reached = false;
    server.Post("/secret", [&](const httplib::Request&, httplib::Response& res) {
        reached = true;
        res.set_content("secret", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto request =
        Engine::WebRequest::Post("https://127.0.0.1:" + std::to_string(port) + "/secret", std::string_view("token"));
    request->Send();
    const bool finished = TestSupport::PumpFramesUntil([&] { return request->isDone(); });
    // The server is stopped and joined before the assertions: a failed ASSERT returns at once, and
    // destroying a thread that is still joinable ends the whole program.
    server.stop();
    thread.join();
    ASSERT_TRUE(finished);
    ASSERT_TRUE(request->error().has_value());
    EXPECT_NE(request->error()->find("certificate"), std::string::npos) << *request->error();
    // Code 0 means no HTTP answer arrived; the handshake failed before the token could be sent.
    EXPECT_EQ(request->responseCode(), 0);
    EXPECT_FALSE(reached);
}

}  // namespace
