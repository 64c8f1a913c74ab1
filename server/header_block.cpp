/*
 * Works on a request head in place, as views into the caller's buffer, so that buffer must stay
 * put while a parsed request is in use. Scanning finds where the block ends and applies the
 * bounds; it is repeated as bytes arrive, with the offset carried between calls. The other block
 * functions expect the complete block, as they walk its CR LF lines through one shared helper and
 * skip an unterminated tail.
 */
#include "server/header_block.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace Server {
namespace {

// The size test comes first because std::equal reads as many characters of `b` as `a` has. The
// casts keep bytes above 127 from reaching tolower as negative values, which is undefined.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The colon must follow the name directly, so "Content-Length : 5" does not match.
bool NameIs(std::string_view line, std::string_view lowerName) {
    return line.size() > lowerName.size() && line[lowerName.size()] == ':' &&
           SameName(line.substr(0, lowerName.size()), lowerName);
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Calls `each` with every header line of the block (the request line left out).
template <typename Each>
void ForEachHeaderLine(std::string_view block, Each&& each) {
    // `start` rests on the CR LF before the next line. In "G\r\nA: b\r\n\r\n" it goes 1, 7, 9: "A:
    // b" is passed on, the blank line is skipped, and 9 + 2 reaches the size, 11. `each` returns
    // false to stop early.
    for (size_t start = block.find("\r\n"); start != std::string_view::npos && start + 2 < block.size();) {
        start += 2;
        const size_t end = block.find("\r\n", start);
        if (end == std::string_view::npos) return;
        if (end > start && !each(block.substr(start, end - start))) return;
        start = end;
    }
}

bool TokenChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

BlockScan ScanHeaderBlock(std::string_view buffer, size_t& scanned, size_t maxBytes, size_t maxLines) {
    // Steps back three bytes, since the four-byte terminator may have begun in an earlier read.
    const size_t end = buffer.find("\r\n\r\n", scanned > 3 ? scanned - 3 : 0);
    // Bytes past the terminator belong to the body, so neither the line checks nor the bounds may
    // count them.
    const size_t limit = end == std::string_view::npos ? buffer.size() : end + 4;
    for (size_t lf = buffer.find('\n', scanned); lf != std::string_view::npos && lf < limit;
         lf = buffer.find('\n', lf + 1))
        if (lf == 0 || buffer[lf - 1] != '\r') return {BlockState::Malformed};
    // Lines and their lengths, of what has come so far.
    size_t lines = 0, start = 0;
    for (size_t eol; (eol = buffer.find("\r\n", start)) != std::string_view::npos && eol < limit; start = eol + 2) {
        if (lines > 0 && eol - start > 8192) return {BlockState::TooLarge};  // the HTTP library's bound for a line
        ++lines;
    }
    // The two extra lines are the request line and the blank one. This comes before the Complete
    // return, so a finished block over its bounds is still refused.
    if (lines > maxLines + 2 || limit > maxBytes) return {BlockState::TooLarge};
    if (end != std::string_view::npos) return {BlockState::Complete, end + 4};
    scanned = buffer.size();
    return {};
}

bool AmbiguousFraming(std::string_view block) {
    std::optional<std::string_view> length;
    bool chunked = false, doubtful = false;
    ForEachHeaderLine(block, [&](std::string_view line) {
        if (NameIs(line, "content-length")) {
            const std::string_view value = Trimmed(line.substr(15));
            // Values are compared as text: "5" twice passes, "5" and "05" do not.
            if (value.find(',') != std::string_view::npos || (length && *length != value)) {
                doubtful = true;
                return false;
            }
            length = value;
        } else if (NameIs(line, "transfer-encoding")) {
            chunked = true;
        }
        return true;
    });
    return doubtful || (chunked && length);
}

size_t AnnouncedLength(std::string_view block) {
    size_t out = 0;
    ForEachHeaderLine(block, [&](std::string_view line) {
        if (!NameIs(line, "content-length")) return true;
        size_t value = 0;
        for (char c : line.substr(15)) {
            if (c == ' ' || c == '\t') continue;
            if (c < '0' || c > '9') return false;
            // Up to this limit, value * 10 + 9 still fits. Beyond it the result saturates, so an
            // overflowing length cannot wrap round to a small one.
            if (value > (SIZE_MAX - 9) / 10) {
                out = SIZE_MAX;
                return false;
            }
            value = value * 10 + size_t(c - '0');
        }
        out = value;
        return false;
    });
    return out;
}

std::string_view PlainRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (SameName(key, name)) return value;
    return {};
}

// Tells a header sent with an empty value from one not sent, which Header() cannot.
bool PlainRequest::HasHeader(std::string_view name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
}

std::optional<PlainRequest> ParsePlainHead(std::string_view block) {
    PlainRequest out;
    const size_t lineEnd = block.find("\r\n");
    if (lineEnd == std::string_view::npos) return std::nullopt;
    const std::string_view line = block.substr(0, lineEnd);
    const size_t first = line.find(' ');
    const size_t second = first == std::string_view::npos ? first : line.find(' ', first + 1);
    // Exactly two spaces are accepted.
    if (second == std::string_view::npos || line.find(' ', second + 1) != std::string_view::npos) return std::nullopt;
    out.method = line.substr(0, first);
    out.target = line.substr(first + 1, second - first - 1);
    out.version = line.substr(second + 1);
    if (out.method.empty() || out.target.empty()) return std::nullopt;
    bool plain = true;
    ForEachHeaderLine(block, [&](std::string_view header) {
        const size_t colon = header.find(':');
        // A folded line fails here too: its leading space is no token character.
        if (colon == 0 || colon == std::string_view::npos ||
            !std::all_of(header.begin(), header.begin() + ptrdiff_t(colon), TokenChar)) {
            plain = false;
            return false;
        }
        out.headers.emplace_back(header.substr(0, colon), Trimmed(header.substr(colon + 1)));
        return true;
    });
    if (!plain) return std::nullopt;
    return out;
}

}  // namespace Server
