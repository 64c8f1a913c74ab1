/*
 * Answers GET requests from a folder of web files through httplib. ServeWebFiles registers two
 * routes that both end in Serve, which checks the path, picks the content type, sets the caching
 * headers and then chooses one answer: 304 for a copy the browser still holds, a precompressed
 * twin, or the plain file. The path check comes before the first look at the disk, and the cache
 * check before a file is read. Apart from the root folder nothing is kept between requests.
 */
#include "server/web_files.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

namespace Server {

namespace fs = std::filesystem;

namespace {

// A request path below the root: segments of letters, digits and "-_.", none empty, none starting
// with '.', so nothing climbs out or reaches a hidden file.
bool SafeRelative(std::string_view path) {
    if (path.empty()) return false;
    size_t start = 0;
    // The loop also runs when start equals the size, so a trailing slash leaves an empty last
    // segment and is refused: "js/" gives the part "js" and then an empty one at 3.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part.front() == '.') return false;
        for (char c : part)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                  c == '.'))
                return false;
        start = end + 1;
    }
    return true;
}

bool ReadWhole(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Whether the Accept-Encoding header takes `coding` (a q of 0 refuses it).
bool Accepts(const std::string& header, std::string_view coding) {
    size_t start = 0;
    while (start < header.size()) {
        const size_t end = std::min(header.find(',', start), header.size());
        std::string_view item = std::string_view(header).substr(start, end - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        const size_t semi = item.find(';');
        std::string_view name = item.substr(0, semi);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name == coding) {
            if (semi == std::string_view::npos) return true;
            std::string_view params = item.substr(semi + 1);
            const size_t q = params.find("q=");
            // Parameters without a q accept the coding. With one, a character other than 0, dot or
            // space is enough: "q=0.5" finds the 5 and accepts, "q=0.000" finds none and refuses.
            return q == std::string_view::npos ||
                   params.substr(q + 2).find_first_not_of("0. ") != std::string_view::npos;
        }
        start = end + 1;
    }
    return false;
}

// Types httplib compresses by itself for a browser that accepts it: their twins would be sent
// compressed twice.
bool CompressedByHttplib(std::string_view type) {
    return type.substr(0, 5) == "text/" || type == "application/json" || type == "image/svg+xml";
}

void Serve(const fs::path& root, const std::string& relative, const httplib::Request& req, httplib::Response& res) {
    std::error_code ec;
    const fs::path file = root / relative;
    // SafeRelative must come first, as joining an absolute path drops the root: "//x" arrives here
    // as "/x", and its empty first segment refuses it before the disk is asked.
    if (!SafeRelative(relative) || !fs::is_regular_file(file, ec)) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    const char* type = WebContentType(file);
    // The page's files change with every build: the browser asks again each time, and an unchanged
    // file answers 304 from its size and time.
    const auto size = fs::file_size(file, ec);
    const auto time = fs::last_write_time(file, ec).time_since_epoch().count();
    // The quotes belong to the tag, as ETag syntax demands them: 120 bytes at time 5 give "120-5"
    // with its quotes. A request without If-None-Match yields empty text, which cannot equal it.
    const std::string tag = "\"" + std::to_string(size) + "-" + std::to_string(time) + "\"";
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", tag);
    res.set_header("Vary", "Accept-Encoding");
    if (req.get_header_value("If-None-Match") == tag) {
        res.status = 304;
        return;
    }
    const std::string accepted = req.get_header_value("Accept-Encoding");
    // The order is the preference: br wins over gzip when both are accepted, whatever their q
    // values.
    for (auto [suffix, coding] : {std::pair{".br", "br"}, std::pair{".gz", "gzip"}}) {
        fs::path twin = file;
        twin += suffix;
        std::string body;
        // A twin that is missing or cannot be opened falls through to the next coding and at last
        // to the plain file. The type still comes from the original name, so X.wasm.br goes out as
        // application/wasm.
        if (!CompressedByHttplib(type) && Accepts(accepted, coding) && fs::is_regular_file(twin, ec) &&
            ReadWhole(twin, body)) {
            res.set_header("Content-Encoding", coding);
            res.set_content(std::move(body), type);
            return;
        }
    }
    std::string body;
    if (!ReadWhole(file, body)) {
        res.status = 500;
        res.set_content("cannot read the file\n", "text/plain");
        return;
    }
    res.set_content(std::move(body), type);
}

}  // namespace

// The results are string literals, so callers may keep the pointer and must not free it.
const char* WebContentType(const fs::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js" || ext == ".mjs") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".css") return "text/css; charset=utf-8";
    if (ext == ".json") return "application/json";
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".png") return "image/png";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".ico") return "image/x-icon";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

void ServeWebFiles(httplib::Server& http, const fs::path& root) {
    // The root is captured by value because the handlers outlive this call. "/" needs its own
    // route, as the pattern below wants at least one character after the slash.
    http.Get("/", [root](const httplib::Request& req, httplib::Response& res) { Serve(root, "index.html", req, res); });
    http.Get(R"(/(.+))", [root](const httplib::Request& req, httplib::Response& res) {
        Serve(root, req.matches[1].str(), req, res);
    });
}

}  // namespace Server
