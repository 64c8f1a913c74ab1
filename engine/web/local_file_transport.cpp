// file:// addresses and bare local paths, read whole in the Web stage after they were sent.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/core/context.h"
#include "engine/web/web_transport.h"

namespace Engine {

namespace {

// Gives 0 to 15 for a hex digit in either case and -1 for any other character, which PathOf uses
// to reject broken escapes.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PathOf(const std::string& url) {
    static const std::string_view kScheme = "file://";
    bool scheme = url.size() >= kScheme.size();
    for (size_t i = 0; scheme && i < kScheme.size(); ++i)
        scheme = std::tolower(static_cast<unsigned char>(url[i])) == kScheme[i];
    if (!scheme) return url;
    std::string rest = url.substr(kScheme.size());
    // Removes nine of the ten matched characters so that the slash stays: "localhost/tmp/a"
    // becomes "/tmp/a".
    if (rest.compare(0, 10, "localhost/") == 0) rest.erase(0, 9);
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
            // "%20" gives 2 * 16 + 0 = 32, a space. Decoded bytes are not looked at again, so
            // "%2541" ends as "%41". An incomplete or non-hex escape is copied as it stands.
            path += char(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

// Start only queues a request; the file is read in the next Poll, so a local request finishes in
// the Web stage like a network one.
class LocalFiles final : public WebTransport {
public:
    void Start(const WebRequestPtr& request) override { mQueue.push_back(request); }
    void Abort(const WebRequest* request) override {
        std::erase_if(mQueue, [&](const WebRequestPtr& r) { return r.get() == request; });
    }
    void AbortAll() override {
        // The queue is emptied first because each Abort calls back into this object and erases
        // from mQueue.
        auto queue = std::move(mQueue);
        mQueue.clear();
        for (auto& r : queue) r->Abort();
    }
    size_t active() const override { return mQueue.size(); }

    void Poll() override {
        // Takes the whole queue and leaves a fresh one, so the loop does not depend on mQueue
        // staying unchanged.
        auto queue = std::move(mQueue);
        mQueue.clear();
        for (auto& request : queue) request->Finish(Read(PathOf(request->url())));
    }

private:
    static WebRequest::Result Read(const std::string& path) {
        WebRequest::Result result;
        // A "%00" in the address decodes to a NUL. File functions taking C strings would stop
        // there and open a different, shorter path.
        if (path.find('\0') != std::string::npos) {
            result.error = "Cannot read file: the path holds a NUL";
            return result;
        }
        std::error_code ec;
        // Some platforms let a folder be opened as a stream, so it is ruled out beforehand. With
        // ec a missing path does not throw; it gives false and fails at the open below.
        if (std::filesystem::is_directory(path, ec)) {
            result.error = "Cannot read file " + path + ": it is a folder";
            return result;
        }
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            result.error = "Cannot read file " + path + ": " + std::strerror(errno);
            return result;
        }
        result.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            result.data.clear();
            result.error = "Cannot read file " + path;
        }
        return result;
    }

    std::vector<WebRequestPtr> mQueue;
};

}  // namespace

ATELIER_CONTEXT_STATE(LocalFiles, LocalFiles);
WebTransport& LocalFileTransport() { return Context::Get<LocalFiles>(); }

}  // namespace Engine
