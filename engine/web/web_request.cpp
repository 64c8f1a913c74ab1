/*
 * Carries a web request from creation to its result. Send checks the address and headers, then
 * hands the request to the network or the local file transport according to its address. The
 * frame's Web stage calls Poll, which advances both transports; they deliver through Finish, and
 * the waiter returned by Send sees the request as done. Abort uses the same choice of transport
 * and ends in Finish too. Timeout default and poll wait are shared settings kept in the Context.
 */
#include "engine/web/web_request.h"

#include <algorithm>
#include <cctype>

#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/web/web_transport.h"

namespace Engine {

namespace {

// Zero means no time limit for the first and no waiting for the second; the setters turn negative
// values into zero.
struct WebSettings {
    double defaultTimeout = 0;
    double pollWait = 0;
};
ATELIER_CONTEXT_STATE(WebSettings, WebSettings);
WebSettings& Settings() { return Context::Get<WebSettings>(); }

// The cast is needed because tolower is undefined for negative values, which a plain char above
// 127 can be.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// A request header must not be able to start another header line.
bool HeaderIsClean(std::string_view text) {
    // The length 3 is given explicitly; without it the set would end at its own NUL, and a NUL in
    // the text would go unnoticed.
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Works byte by byte: a space (0x20) becomes "%20", and a UTF-8 letter of two bytes becomes two
// escapes. The unsigned loop variable keeps both table indexes within 0 to 15.
std::string FormEncode(std::string_view text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// The network for http(s) and anything else with a scheme (libcurl names the bad ones);
// local files for file:// and addresses without a scheme.
WebTransport& TransportFor(const std::string& url) {
    if (StartsWithNoCase(url, "file://") || url.find("://") == std::string::npos) return LocalFileTransport();
    return NetworkTransport();
}

// The handler is registered in the constructor, so asking the Context for an existing WebStage
// does not add another one.
struct WebStage {
    WebStage() {
        Frame::AddHandler(FrameStage::Web, [] { WebRequest::Poll(); });
    }
};
ATELIER_CONTEXT_STATE(WebStage, WebStage);
void EnsureFrameHandler() { (void)Context::Get<WebStage>(); }

}  // namespace

bool CaseInsensitiveLess::Equal(std::string_view a, std::string_view b) { return EqualsNoCase(a, b); }

bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
    // Folds letters with the same Lower as Equal, so two names are equivalent in a map exactly
    // when Equal says so.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Lower(x) < Lower(y); });
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    // Requests are held by shared_ptr from the start, as Send relies on shared_from_this.
    return std::shared_ptr<WebRequest>(new WebRequest(Method::Get, std::move(url)));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::vector<uint8_t> body) {
    auto request = std::shared_ptr<WebRequest>(new WebRequest(Method::Post, std::move(url)));
    request->mBody = std::move(body);
    return request;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string_view body) {
    return Post(std::move(url), std::vector<uint8_t>(body.begin(), body.end()));
}

std::shared_ptr<WebRequest> WebRequest::PostForm(std::string url, const FormFields& fields) {
    std::string body;
    for (auto& [name, value] : fields) {
        // Even a field with empty name and value adds "=", so the body is empty only before the
        // first field. Fields a=1 and b="x y" give "a=1&b=x%20y".
        if (!body.empty()) body += '&';
        body += FormEncode(name) + "=" + FormEncode(value);
    }
    auto request = Post(std::move(url), std::string_view(body));
    request->SetRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    return request;
}

// Names match without regard to case. A second call replaces the value but keeps the first
// spelling and position of the name.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [n, v] : mRequestHeaders)
        if (EqualsNoCase(n, name)) {
            v = value;
            return;
        }
    mRequestHeaders.emplace_back(name, value);
}

std::optional<std::string> WebRequest::GetRequestHeader(std::string_view name) const {
    for (auto& [n, v] : mRequestHeaders)
        if (EqualsNoCase(n, name)) return v;
    return std::nullopt;
}

// Only the first call starts the transfer; later ones just return another waiter for the same
// result. The waiter holds a shared pointer, so the request lives at least as long as it does.
WaitUntil WebRequest::Send() {
    auto self = shared_from_this();
    if (!mStarted) {
        mStarted = true;
        EnsureFrameHandler();
        bool clean = !mUrl.empty() && HeaderIsClean(mUrl);
        for (auto& [n, v] : mRequestHeaders) clean = clean && !n.empty() && HeaderIsClean(n) && HeaderIsClean(v);
        if (!clean) {
            // A rejected request does not throw or reach a transport: it is done at once, with the
            // reason in its error.
            Result bad;
            bad.error = mUrl.empty() ? "no address given" : "request header or address holds a line break or NUL";
            Finish(std::move(bad));
        } else {
            // Filled in before Start, because the transports read the timeout there. With a
            // default of 30, a request without its own limit gets 30, while one set to 5 keeps 5.
            if (mTimeout <= 0) mTimeout = Settings().defaultTimeout;
            TransportFor(mUrl).Start(self);
        }
    }
    return WaitUntil([self] { return self->isDone(); });
}

void WebRequest::Abort() {
    // A request that was not sent or is already done stays as it is, so a received result is not
    // overwritten.
    if (!mStarted || mDone) return;
    // The transport lets go of the request first, so no later Poll delivers to it.
    TransportFor(mUrl).Abort(this);
    Result aborted;
    aborted.error = "Request aborted";
    Finish(std::move(aborted));
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
    auto it = mResponseHeaders.find(name);
    if (it == mResponseHeaders.end()) return std::nullopt;
    return it->second;
}

const Picture* WebRequest::picture() {
    if (!mDone) return nullptr;
    if (!mPictureTried) {
        // Set whatever the outcome, so bytes that are no picture are decoded once and not on every
        // call.
        mPictureTried = true;
        mPicture = DecodePicture(mData);
    }
    return mPicture ? &*mPicture : nullptr;
}

void WebRequest::Finish(Result result) {
    // The first result wins; a later one is dropped. mDone is set last, after all the fields it
    // vouches for.
    if (mDone) return;
    mError = std::move(result.error);
    mResponseCode = result.responseCode;
    mResponseHeaders = std::move(result.headers);
    mData = std::move(result.data);
    mDone = true;
}

void WebRequest::SetDefaultTimeout(double seconds) { Settings().defaultTimeout = seconds < 0 ? 0 : seconds; }
double WebRequest::defaultTimeout() { return Settings().defaultTimeout; }
void WebRequest::SetPollWait(double seconds) { Settings().pollWait = seconds < 0 ? 0 : seconds; }
double WebRequest::pollWait() { return Settings().pollWait; }

size_t WebRequest::inFlight() { return NetworkTransport().active() + LocalFileTransport().active(); }

void WebRequest::AbortAll() {
    NetworkTransport().AbortAll();
    LocalFileTransport().AbortAll();
}

void WebRequest::Poll() {
    NetworkTransport().Poll();
    LocalFileTransport().Poll();
}

}  // namespace Engine
