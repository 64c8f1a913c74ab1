#pragma once
// A request's header block as it arrives: where it ends, whether it keeps within its bounds, what it
// says about the body, and its lines in the plain form the event loop answers itself.
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Server {

enum class BlockState { Incomplete, Complete, TooLarge, Malformed };

struct BlockScan {
    BlockState state = BlockState::Incomplete;
    size_t end = 0;  // when complete: one past the blank line that ends it
};

// Looks at `buffer` from where the last look stopped (`scanned`, kept by the caller). Lines end in
// CR LF: a bare LF would make the block end where this server does not look for it (and where
// another reader might), so it is refused at once rather than waited out.
BlockScan ScanHeaderBlock(std::string_view buffer, size_t& scanned, size_t maxBytes, size_t maxLines);

// True when the block leaves the body's length in doubt: Content-Length given twice with
// different values (or as a list of them), or together with Transfer-Encoding. A proxy in front
// may read such a request one way and this server another, so one request could smuggle a second
// past the proxy; the request is refused instead.
bool AmbiguousFraming(std::string_view block);

// The Content-Length of a block; 0 when it has none (the HTTP library judges a malformed one).
size_t AnnouncedLength(std::string_view block);

// A request whose every line is in the plain form: views into the bytes it was read from.
struct PlainRequest {
    std::string_view method, target, version;
    std::vector<std::pair<std::string_view, std::string_view>> headers;  // in the order sent
    std::string_view body;
    // The first header of that name, any case; empty when there is none.
    std::string_view Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// The request line and headers of a complete block; none when a line is in any other form
// (folded, spaces around the name, ...), which the HTTP library then reads and judges.
std::optional<PlainRequest> ParsePlainHead(std::string_view block);

}  // namespace Server
