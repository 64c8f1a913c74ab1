/*
 * Turns a JSON value into compact ASCII text by walking it recursively and appending to a single
 * output string. Write creates that string, AppendValue chooses the form by value type, and both
 * string values and object keys go through AppendString. There, plain runs are copied whole, while
 * non-ASCII bytes are decoded from UTF-8 to code points and written as escaped UTF-16 units. No
 * state survives between calls.
 */
#include "common/net/json_writer.h"

#include <charconv>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace Common::Net {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void AppendUnit(std::string& out, uint32_t unit) {
    const char escaped[6] = {
        '\\', 'u', kHex[(unit >> 12) & 15], kHex[(unit >> 8) & 15], kHex[(unit >> 4) & 15], kHex[unit & 15]};
    out.append(escaped, 6);
}

// Decodes one UTF-8 sequence at `i`; advances `i`. Malformed input (bad lead or continuation
// bytes, overlong forms, surrogates, values past U+10FFFF) gives U+FFFD for one byte.
uint32_t DecodeUtf8(std::string_view s, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t cp = 0, minimum = 0;
    // Leads 0xC0 and 0xC1 could only begin overlong forms, and those above 0xF4 would pass
    // U+10FFFF. They leave length at 0, as stray continuation bytes do. The minimum is the
    // smallest code point that needs the chosen length.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    // The length check comes before the loop so that no continuation byte is read past the end of
    // the text.
    if (length == 0 || i + length > s.size()) {
        ++i;
        return 0xFFFD;
    }
    for (size_t k = 1; k < length; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        // Each continuation byte adds six bits: for E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Well-formed bytes can still carry a forbidden value: E0 80 80 decodes to 0, below 0x800, and
    // ED A0 80 decodes to the surrogate 0xD800.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return cp;
}

template <class Number>
void AppendNumber(std::string& out, Number n) {
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot run
    // out of room. to_chars writes no terminator; result.ptr marks the end.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    out.append(buffer, result.ptr);
}

template <class Json>
void AppendValue(std::string& out, const Json& value) {
    using nlohmann::detail::value_t;
    switch (value.type()) {
        // A discarded value is the parser's mark for failed input; writing null keeps the output
        // valid JSON.
        case value_t::null:
        case value_t::discarded:
            out += "null";
            break;
        case value_t::boolean:
            out += *value.template get_ptr<const typename Json::boolean_t*>() ? "true" : "false";
            break;
        case value_t::number_integer:
            AppendNumber(out, *value.template get_ptr<const typename Json::number_integer_t*>());
            break;
        case value_t::number_unsigned:
            AppendNumber(out, *value.template get_ptr<const typename Json::number_unsigned_t*>());
            break;
        // NaN and infinity come out as null, since dump writes them that way.
        case value_t::number_float:
            out += value.dump();  // shortest text that reads back the same double
            break;
        case value_t::string:
            JsonWriter::AppendString(out, *value.template get_ptr<const typename Json::string_t*>());
            break;
        case value_t::array: {
            out += '[';
            bool first = true;
            for (const auto& item : value) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, item);
            }
            out += ']';
            break;
        }
        case value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = value.begin(); it != value.end(); ++it) {
                if (!first) out += ',';
                first = false;
                JsonWriter::AppendString(out, it.key());
                out += ':';
                AppendValue(out, it.value());
            }
            out += '}';
            break;
        }
        case value_t::binary:
            // Not a JSON type; written as the array of its bytes, as nlohmann does.
            AppendValue(out, Json(std::vector<uint8_t>(value.get_binary().begin(), value.get_binary().end())));
            break;
    }
}

}  // namespace

void JsonWriter::AppendString(std::string& out, std::string_view text) {
    out += '"';
    size_t i = 0;
    while (i < text.size()) {
        // Copy the longest run that needs no escape in one go.
        size_t run = i;
        while (run < text.size()) {
            const unsigned char c = static_cast<unsigned char>(text[run]);
            if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') break;
            ++run;
        }
        out.append(text.data() + i, run - i);
        i = run;
        if (i >= text.size()) break;
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The continue in these cases resumes the outer loop; only bytes without a short escape
        // leave the switch and go on below.
        switch (c) {
            case '"':
                out += "\\\"";
                ++i;
                continue;
            case '\\':
                out += "\\\\";
                ++i;
                continue;
            case '\n':
                out += "\\n";
                ++i;
                continue;
            case '\t':
                out += "\\t";
                ++i;
                continue;
            case '\r':
                out += "\\r";
                ++i;
                continue;
            case '\f':
                out += "\\f";
                ++i;
                continue;
            case '\b':
                out += "\\b";
                ++i;
                continue;
            default:
                break;
        }
        if (c < 0x80) {  // other control characters and DEL
            AppendUnit(out, c);
            ++i;
            continue;
        }
        // Decoding moves i forward by at least one byte even on malformed input, so the loop
        // always ends.
        const uint32_t cp = DecodeUtf8(text, i);
        if (cp >= 0x10000) {
            // The 20 bits left after the subtraction are split in two halves of ten. U+1F600 gives
            // v = 0xF600, hence the pair D83D and DE00.
            const uint32_t v = cp - 0x10000;
            AppendUnit(out, 0xD800 + (v >> 10));
            AppendUnit(out, 0xDC00 + (v & 0x3FF));
        } else {
            AppendUnit(out, cp);
        }
    }
    out += '"';
}

std::string JsonWriter::Write(const nlohmann::ordered_json& value) {
    std::string out;
    out.reserve(256);
    AppendValue(out, value);
    return out;
}

std::string JsonWriter::Write(const nlohmann::json& value) {
    std::string out;
    out.reserve(256);
    AppendValue(out, value);
    return out;
}

}  // namespace Common::Net
