#pragma once
// The one JSON writer of the server channel: compact (no whitespace), members in the value's
// order (insertion order for ordered_json), integers in decimal, null as null, and ASCII only:
// quote and backslash are escaped, \n \t \r \f \b stand for their characters, and every other
// character outside 0x20..0x7E becomes \u with four uppercase hexadecimal digits per UTF-16 unit
// (a character beyond U+FFFF gives its surrogate pair). Bytes that are not UTF-8 become \uFFFD.
// The text is therefore always safe as an HTTP header value.
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Common::Net {

class JsonWriter {
public:
    static std::string Write(const nlohmann::ordered_json& value);
    static std::string Write(const nlohmann::json& value);
    // Appends the quoted, escaped form of `text`.
    static void AppendString(std::string& out, std::string_view text);
};

}  // namespace Common::Net
