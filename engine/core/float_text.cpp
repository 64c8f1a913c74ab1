#include "engine/core/float_text.h"

#include <fmt/format.h>
#include <locale.h>

#include <strings.h>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Engine {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// True when `text` is a decimal number or a spelling of infinity or NaN that from_chars takes whole.
bool IsDecimalText(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    if (s.empty()) return false;
    if (!IsDigit(s.front()) && s.front() != '.') {
        for (const char* word : {"inf", "infinity", "nan"})
            if (s.size() == std::char_traits<char>::length(word) && strncasecmp(s.data(), word, s.size()) == 0)
                return true;
        return false;
    }
    size_t i = 0;
    size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        const size_t start = i;
        while (i < s.size() && IsDigit(s[i])) ++i;
        if (i == start) return false;
    }
    return i == s.size();
}

// The "C" locale, so a process that set another one still reads '.' as the decimal point.
locale_t ClassicLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    return locale;
}

template <class T, class Parse>
std::optional<T> ParseWith(std::string_view text, Parse parse) {
    if (!IsDecimalText(text)) return std::nullopt;
    const std::string copy(text);  // strtod wants a terminated text
    errno = 0;
    char* end = nullptr;
    const T value = parse(copy.c_str(), &end, ClassicLocale());
    if (end != copy.c_str() + copy.size()) return std::nullopt;
    // Too large, or so small that it reads as zero; a subnormal result is still a value.
    if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> ParseDouble(std::string_view text) { return ParseWith<double>(text, strtod_l); }
std::optional<float> ParseFloat(std::string_view text) { return ParseWith<float>(text, strtof_l); }

std::string FormatShortest(double value) { return fmt::format("{}", value); }
std::string FormatShortest(float value) { return fmt::format("{}", value); }

}  // namespace Engine
