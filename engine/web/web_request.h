#pragma once
// Web requests, advanced once a frame in the Web stage of the frame loop.
//
//   auto request = Engine::WebRequest::Get("https://example.org/version");
//   request->SetRequestHeader("Accept", "application/json");
//   co_await request->Send();               // inside a routine
//   if (request->error()) Log::Error(*request->error());
//   else Use(request->text());
//
// A request finishes with either no error, or an error text: the transport's (refused connection,
// time-out, bad address) or, for an HTTP status of 400 and above, the status line such as
// "HTTP/1.1 401 Unauthorized". Addresses: http://, https:// (certificates verified), file:// and
// bare local paths.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "engine/web/picture.h"

namespace Engine {

struct CaseInsensitiveLess {
    bool operator()(std::string_view a, std::string_view b) const;
    static bool Equal(std::string_view a, std::string_view b);
    using is_transparent = void;
};
using HeaderMap = std::map<std::string, std::string, CaseInsensitiveLess>;

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Method { Get, Post };
    using FormFields = std::vector<std::pair<std::string, std::string>>;

    static std::shared_ptr<WebRequest> Get(std::string url);
    // The body is sent unchanged; "Content-Type" is application/octet-stream unless a header sets it.
    static std::shared_ptr<WebRequest> Post(std::string url, std::vector<uint8_t> body);
    static std::shared_ptr<WebRequest> Post(std::string url, std::string_view body);
    // An HTML form, URL-encoded, fields in the given order.
    static std::shared_ptr<WebRequest> PostForm(std::string url, const FormFields& fields);

    // Replaces a header of the same name (names compare without regard to case).
    void SetRequestHeader(const std::string& name, const std::string& value);
    std::optional<std::string> GetRequestHeader(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& requestHeaders() const { return mRequestHeaders; }
    // Seconds for the whole transfer; 0 takes the default of WebRequest::SetDefaultTimeout.
    void SetTimeoutSeconds(double seconds) { mTimeout = seconds; }

    // Starts the transfer (once); the result is an awaitable for routines.
    WaitUntil Send();
    void Abort();

    const std::string& url() const { return mUrl; }
    Method method() const { return mMethod; }
    const std::vector<uint8_t>& requestBody() const { return mBody; }
    double timeoutSeconds() const { return mTimeout; }

    bool isDone() const { return mDone; }
    const std::optional<std::string>& error() const { return mError; }
    // The HTTP status; 0 when none came back (transport failure, local file).
    long responseCode() const { return mResponseCode; }
    std::optional<std::string> GetResponseHeader(std::string_view name) const;
    const HeaderMap& responseHeaders() const { return mResponseHeaders; }
    std::string text() const { return std::string(mData.begin(), mData.end()); }
    const std::vector<uint8_t>& data() const { return mData; }
    // The body decoded as a picture (once, on first use); none when it is not one.
    const Picture* picture();

    // Process-wide default time-out in seconds (the settings' request time-out); 0 means none.
    static void SetDefaultTimeout(double seconds);
    static double defaultTimeout();
    // Longest real time one Web stage may wait for network progress while transfers are in flight;
    // 0 (the default) never waits. Headless runs on a stepped clock set about one frame's time,
    // so a scripted run sees an answer after a similar number of frames on any machine.
    static void SetPollWait(double seconds);
    static double pollWait();
    // Requests started and not yet finished.
    static size_t inFlight();
    // Aborts every request in flight (tests, shutdown).
    static void AbortAll();
    // The Web stage's step; the frame loop calls it, tests may too.
    static void Poll();

    // For the transport backends.
    struct Result {
        std::optional<std::string> error;
        long responseCode = 0;
        HeaderMap headers;
        std::vector<uint8_t> data;
    };
    void Finish(Result result);

private:
    WebRequest(Method method, std::string url) : mMethod(method), mUrl(std::move(url)) {}

    Method mMethod;
    std::string mUrl;
    std::vector<uint8_t> mBody;
    std::vector<std::pair<std::string, std::string>> mRequestHeaders;
    double mTimeout = 0;
    bool mStarted = false;
    bool mDone = false;
    std::optional<std::string> mError;
    long mResponseCode = 0;
    HeaderMap mResponseHeaders;
    std::vector<uint8_t> mData;
    bool mPictureTried = false;
    std::optional<Picture> mPicture;
};

using WebRequestPtr = std::shared_ptr<WebRequest>;

}  // namespace Engine
