// The network backend of the browser build: the browser's Fetch through emscripten. Transfers
// finish in the browser's own event loop, between frames; their results wait here until the next
// Web stage hands them over, as the desktop's do.
#include <emscripten/fetch.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/context.h"
#include "engine/web/web_transport.h"

namespace Engine {

namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Splits the header block at line feeds. "A: 1\r\nA: 2\r\n" gives one entry, A with "1, 2"; lines
// without a name before a colon are skipped.
HeaderMap ParseHeaders(std::string_view all) {
    HeaderMap headers;
    while (!all.empty()) {
        // When no line feed is left, find gives npos and the minimum turns it into the remaining
        // length, so an unterminated last line is still read. The clamp two lines down then
        // empties the view and ends the loop.
        const size_t end = std::min(all.find('\n'), all.size());
        const std::string_view line = Trim(all.substr(0, end));
        all.remove_prefix(std::min(end + 1, all.size()));
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) continue;
        std::string name(Trim(line.substr(0, colon)));
        std::string value(Trim(line.substr(colon + 1)));
        auto [it, inserted] = headers.emplace(name, value);
        if (!inserted) it->second += ", " + value;
    }
    return headers;
}

// One request under way. The fetch carries this object's address as its user data, so the object
// must stay in place until the fetch is closed.
struct Transfer {
    WebRequestPtr request;
    std::vector<std::string> headerStrings;  // kept alive for the fetch
    std::vector<const char*> headerPointers;
    emscripten_fetch_t* fetch = nullptr;
    // Set by OnDone between frames and read by Poll, which is what holds a result back until the
    // Web stage.
    bool finished = false;
    bool closing = false;  // emscripten_fetch_close calls the error handler of a transfer under way
    WebRequest::Result result;
};

// Start opens a fetch, OnDone stores its outcome in the Transfer, and Poll passes that outcome to
// the request. Abort and the destructor close fetches early, and then OnDone leaves the result
// alone.
class Fetch final : public WebTransport {
public:
    // Closes the fetches without finishing their requests, unlike AbortAll, which goes through
    // each request's own Abort.
    ~Fetch() override { AbortEverything(); }

    void Start(const WebRequestPtr& request) override {
        auto t = std::make_unique<Transfer>();
        t->request = request;
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strcpy(attr.requestMethod, request->method() == WebRequest::Method::Post ? "POST" : "GET");
        // The whole body is collected in memory, so OnDone finds it complete in fetch->data.
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.userData = t.get();
        attr.onsuccess = &Fetch::OnDone;
        // Both outcomes share one handler, which tells them apart by status. An answer such as 404
        // arrives through onerror but still has headers and a body to keep.
        attr.onerror = &Fetch::OnDone;
        // Whole milliseconds, so 1.5 seconds becomes 1500.
        if (request->timeoutSeconds() > 0) attr.timeoutMSecs = unsigned(request->timeoutSeconds() * 1000.0);
        bool contentType = false;
        for (auto& [name, value] : request->requestHeaders()) {
            t->headerStrings.push_back(name);
            t->headerStrings.push_back(value);
            contentType = contentType || CaseInsensitiveLess::Equal(name, "Content-Type");
        }
        if (request->method() == WebRequest::Method::Post) {
            if (!contentType) {
                t->headerStrings.emplace_back("Content-Type");
                t->headerStrings.emplace_back("application/octet-stream");
            }
            const auto& body = request->requestBody();
            attr.requestData = reinterpret_cast<const char*>(body.data());
            attr.requestDataSize = body.size();
        }
        // Pointers are taken only once all strings are in place: a later push_back could move the
        // strings and leave earlier pointers dangling.
        for (auto& s : t->headerStrings) t->headerPointers.push_back(s.c_str());
        // Emscripten expects name, value, name, value and so on, ended by a null pointer. One
        // header therefore makes three entries.
        t->headerPointers.push_back(nullptr);
        attr.requestHeaders = t->headerPointers.data();
        // Ownership moves into the map before the fetch starts, so t is empty from there on and
        // this pointer is what still reaches the transfer.
        Transfer* raw = t.get();
        mTransfers.emplace(raw, std::move(t));
        // The request keeps its body alive until it is finished or aborted, and the browser has
        // copied it by the time emscripten_fetch returns.
        raw->fetch = emscripten_fetch(&attr, request->url().c_str());
    }

    // Closes the fetch before the erase destroys the Transfer its user data points to.
    // WebRequest::Abort marks the request finished afterwards.
    void Abort(const WebRequest* request) override {
        for (auto it = mTransfers.begin(); it != mTransfers.end(); ++it)
            if (it->second->request.get() == request) {
                Close(*it->second);
                mTransfers.erase(it);
                return;
            }
    }

    void AbortAll() override {
        // Copied first because each Abort erases its entry from mTransfers, which would invalidate
        // a loop over the map.
        std::vector<WebRequestPtr> requests;
        for (auto& [raw, t] : mTransfers) requests.push_back(t->request);
        for (auto& r : requests) r->Abort();
    }

    size_t active() const override { return mTransfers.size(); }

    void Poll() override {
        // Completed transfers are moved out first and finished after the walk, so no request is
        // finished while the map is being iterated.
        std::vector<std::unique_ptr<Transfer>> done;
        for (auto it = mTransfers.begin(); it != mTransfers.end();) {
            if (it->second->finished) {
                done.push_back(std::move(it->second));
                it = mTransfers.erase(it);
            } else {
                ++it;
            }
        }
        for (auto& t : done) t->request->Finish(std::move(t->result));
    }

private:
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* t = static_cast<Transfer*>(fetch->userData);
        // The close was asked for by Close, which is still using the fetch; closing it again from
        // here would release it twice.
        if (t->closing) return;
        WebRequest::Result& r = t->result;
        r.responseCode = fetch->status;
        // The reported length leaves out the terminating zero. The buffer is one byte longer to
        // take it, and the resize drops it again before parsing.
        if (const size_t length = emscripten_fetch_get_response_headers_length(fetch); length > 0) {
            std::string headers(length + 1, '\0');
            emscripten_fetch_get_response_headers(fetch, headers.data(), headers.size());
            headers.resize(length);
            r.headers = ParseHeaders(headers);
        }
        // Status 0 means that no HTTP answer came. From 400 up the error imitates a status line:
        // 404 with the text "Not Found" gives "HTTP/1.1 404 Not Found", and an empty text leaves
        // no trailing space.
        if (fetch->status == 0) {
            // The browser tells no reason for a failed transfer (refused, unreachable, blocked).
            r.error = "cannot reach " + std::string(fetch->url ? fetch->url : "the server");
        } else if (fetch->status >= 400) {
            // The browser hands over no protocol version; HTTP/1.1 is what the server speaks.
            r.error = "HTTP/1.1 " + std::to_string(fetch->status) + (fetch->statusText[0] ? " " : "") +
                      std::string(fetch->statusText);
        }
        // The bytes belong to the fetch and go away with emscripten_fetch_close below, so they are
        // copied before it.
        if (fetch->data && fetch->numBytes > 0) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(fetch->data);
            r.data.assign(bytes, bytes + fetch->numBytes);
        }
        t->finished = true;
        emscripten_fetch_close(fetch);
        t->fetch = nullptr;
    }

    static void Close(Transfer& t) {
        // Must be set before the close, since the error handler can run inside that call.
        t.closing = true;
        if (t.fetch) emscripten_fetch_close(t.fetch);  // cancels a transfer still under way
        t.fetch = nullptr;
    }

    void AbortEverything() {
        // Every fetch is closed while its Transfer still exists; clearing the map first would
        // leave the callbacks with dangling user data.
        for (auto& [raw, t] : mTransfers) Close(*t);
        mTransfers.clear();
    }

    std::unordered_map<Transfer*, std::unique_ptr<Transfer>> mTransfers;
};

}  // namespace

ATELIER_CONTEXT_STATE(Fetch, FetchTransport);
WebTransport& NetworkTransport() { return Context::Get<Fetch>(); }

}  // namespace Engine
