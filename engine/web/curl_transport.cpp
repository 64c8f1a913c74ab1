// The network backend: libcurl's multi interface, advanced without blocking from the Web stage.
#include <curl/curl.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/context.h"
#include "engine/web/web_transport.h"

namespace Engine {

namespace {

// Only spaces and tabs go from the front, but CR and LF go from the back as well, since curl hands
// over each header line with its line ending. The result is a view into the caller's bytes and
// must be copied to outlive them.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// Curl objects have release calls of their own, so each unique_ptr below gets a deleter that makes
// the matching one.
struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

// Everything one running request needs. Curl is given raw pointers into this object, so it lives
// on the heap behind a unique_ptr and keeps its address while the pointer moves into and out of
// the map.
struct Transfer {
    // Shared ownership keeps the request, and the POST bytes curl reads in place, alive even when
    // the caller has dropped its own pointer.
    WebRequestPtr request;
    std::unique_ptr<curl_slist, ListFree> headers;  // declared first: it outlives the handle that uses it
    std::unique_ptr<CURL, EasyCleanup> easy;
    std::string statusLine;
    HeaderMap responseHeaders;
    std::vector<uint8_t> body;
    // Zeroed at the start, so a first byte of 0 in Poll means that curl wrote no message of its
    // own.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // curl_slist_append gives the list's new head, or none when it fails and the old list stays.
    void AddHeader(const std::string& line) {
        if (curl_slist* head = curl_slist_append(headers.get(), line.c_str())) {
            (void)headers.release();  // the old head is part of the list `head` starts
            headers.reset(head);
        }
    }
};

// Curl may deliver a body in many pieces, so each is appended. Returning anything but the full
// byte count would make curl stop the transfer with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    t->body.insert(t->body.end(), data, data + size * count);
    return size * count;
}

// Runs once for each header line, the status line and the closing blank line included. A line
// without a colon, or with nothing before it, is skipped, yet the full count is still returned
// because a smaller one would fail the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line = Trim(std::string_view(data, size * count));
    if (line.substr(0, 5) == "HTTP/") {
        // A new response starts (after a redirect or an interim answer): forget the earlier one.
        t->statusLine = std::string(line);
        t->responseHeaders.clear();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
        std::string name(Trim(line.substr(0, colon)));
        std::string value(Trim(line.substr(colon + 1)));
        // A repeated header is joined rather than replaced: values "a" and then "b" are stored as
        // "a, b".
        auto [it, inserted] = t->responseHeaders.emplace(name, value);
        if (!inserted) it->second += ", " + value;
    }
    return size * count;
}

// Owns one multi handle and the transfers attached to it. Start attaches a transfer, Poll advances
// them all and finishes the completed ones, and Abort detaches one early. No thread is involved,
// so nothing moves between calls to Poll.
class Curl final : public WebTransport {
public:
    Curl() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        mMulti.reset(curl_multi_init());
    }
    // The order matters: easy handles are detached before clear() frees them, the multi handle
    // goes next, and the global clean-up comes when no handle is left. The requests are not
    // finished here.
    ~Curl() override {
        for (auto& [easy, t] : mTransfers) curl_multi_remove_handle(mMulti.get(), easy);
        mTransfers.clear();
        mMulti.reset();  // before the global clean-up below
        curl_global_cleanup();
    }

    void Start(const WebRequestPtr& request) override {
        auto t = std::make_unique<Transfer>();
        t->request = request;
        t->easy.reset(curl_easy_init());
        CURL* e = t->easy.get();
        curl_easy_setopt(e, CURLOPT_URL, request->url().c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        // The certificate must chain to a trusted authority, and with the value 2 below it must
        // also match the host name.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for its timeouts, which would affect the whole process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Curl takes whole milliseconds, so 2.5 seconds becomes 2500. Without a positive timeout
        // the option stays unset and curl puts no limit on the transfer's total time.
        if (request->timeoutSeconds() > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, long(request->timeoutSeconds() * 1000.0));

        bool contentType = false;
        for (auto& [name, value] : request->requestHeaders()) {
            // curl drops a header given as "Name:"; "Name;" sends it empty.
            const std::string line = value.empty() ? name + ";" : name + ": " + value;
            t->AddHeader(line);
            // Remembers whether the caller named a content type in any letter case, so that the
            // default for POST below does not add a second one.
            contentType = contentType || CaseInsensitiveLess::Equal(name, "Content-Type");
        }
        if (request->method() == WebRequest::Method::Post) {
            // A reference, not a copy: curl keeps the pointer it gets from POSTFIELDS and reads
            // from it during the transfer. The explicit size lets the body hold zero bytes.
            const auto& body = request->requestBody();
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
            if (!contentType) t->AddHeader("Content-Type: application/octet-stream");
            t->AddHeader("Expect:");  // no 100-continue round trip
        }
        // Handed over after the last AddHeader, because the list has no head until its first line
        // is appended. Curl does not copy the list, so the Transfer must keep it.
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers.get());

        curl_multi_add_handle(mMulti.get(), e);
        mTransfers.emplace(e, std::move(t));
    }

    // Detaches the handle before erasing the entry frees it. The request itself is not finished
    // here; WebRequest::Abort does that after this call. An unknown request changes nothing.
    void Abort(const WebRequest* request) override {
        for (auto it = mTransfers.begin(); it != mTransfers.end(); ++it)
            if (it->second->request.get() == request) {
                curl_multi_remove_handle(mMulti.get(), it->first);
                mTransfers.erase(it);
                return;
            }
    }

    void AbortAll() override {
        // Each request's Abort comes back into Abort above and erases from mTransfers, so the loop
        // runs over a copy instead of the map.
        std::vector<WebRequestPtr> requests;
        for (auto& [easy, t] : mTransfers) requests.push_back(t->request);
        for (auto& r : requests) r->Abort();
    }

    size_t active() const override { return mTransfers.size(); }

    void Poll() override {
        // With no transfers the wait below is skipped too, so an idle frame is not held up.
        if (mTransfers.empty()) return;
        int running = 0;
        curl_multi_perform(mMulti.get(), &running);
        // Waits for network activity for at most pollWait, such as 10 ms for 0.01, and then
        // advances once more so that what arrived counts in this frame. When no transfer is left
        // running there is no wait.
        if (running > 0 && WebRequest::pollWait() > 0) {
            curl_multi_poll(mMulti.get(), nullptr, 0, int(WebRequest::pollWait() * 1000.0), nullptr);
            curl_multi_perform(mMulti.get(), &running);
        }
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(mMulti.get(), &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = mTransfers.find(msg->easy_handle);
            if (it == mTransfers.end()) continue;
            // The entry leaves the map before its request finishes, so active() no longer counts
            // it. The local pointer frees the handle, headers and buffers at the end of this pass.
            std::unique_ptr<Transfer> t = std::move(it->second);
            mTransfers.erase(it);
            curl_multi_remove_handle(mMulti.get(), t->easy.get());

            WebRequest::Result result;
            curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &result.responseCode);
            if (msg->data.result != CURLE_OK) {
                result.error = t->errorBuffer[0] ? std::string(t->errorBuffer) : curl_easy_strerror(msg->data.result);
            } else if (result.responseCode >= 400) {
                result.error = t->statusLine.empty() ? "HTTP " + std::to_string(result.responseCode) : t->statusLine;
            }
            result.headers = std::move(t->responseHeaders);
            result.data = std::move(t->body);
            t->request->Finish(std::move(result));
        }
    }

private:
    std::unique_ptr<CURLM, MultiCleanup> mMulti;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> mTransfers;
};

}  // namespace

ATELIER_CONTEXT_STATE(Curl, CurlTransport);
// The browser backend defines this same function, so a build must link exactly one of the two.
WebTransport& NetworkTransport() { return Context::Get<Curl>(); }

}  // namespace Engine
