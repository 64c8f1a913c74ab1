#include "common/base/list_sort_util.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "engine/core/float_text.h"

namespace Common::Base::SortDetail {

namespace {

// The pointer form of any_cast yields null unless the held type matches exactly, so each supported
// type needs its own line. Numbers in a String property are ordered as text: in byte order 10
// comes before 9.
std::string TextOf(const std::any& v) {
    if (!v.has_value()) return {};
    if (auto* s = std::any_cast<std::string>(&v)) return *s;
    if (auto* s = std::any_cast<const char*>(&v)) return *s;
    if (auto* b = std::any_cast<bool>(&v)) return *b ? "True" : "False";
    if (auto* i = std::any_cast<int32_t>(&v)) return std::to_string(*i);
    if (auto* i = std::any_cast<int64_t>(&v)) return std::to_string(*i);
    if (auto* i = std::any_cast<int16_t>(&v)) return std::to_string(*i);
    if (auto* i = std::any_cast<uint32_t>(&v)) return std::to_string(*i);
    if (auto* i = std::any_cast<uint64_t>(&v)) return std::to_string(*i);
    if (auto* d = std::any_cast<double>(&v)) return std::to_string(*d);
    if (auto* f = std::any_cast<float>(&v)) return std::to_string(*f);
    throw std::invalid_argument(std::string("no text form for a value of type ") + v.type().name());
}

// A number from any arithmetic value or from its decimal text.
double NumberOf(const std::any& v) {
    if (auto* i = std::any_cast<int32_t>(&v)) return *i;
    if (auto* i = std::any_cast<int64_t>(&v)) return double(*i);
    if (auto* i = std::any_cast<int16_t>(&v)) return *i;
    if (auto* i = std::any_cast<uint32_t>(&v)) return *i;
    if (auto* i = std::any_cast<uint64_t>(&v)) return double(*i);
    if (auto* d = std::any_cast<double>(&v)) return *d;
    if (auto* f = std::any_cast<float>(&v)) return *f;
    if (auto* b = std::any_cast<bool>(&v)) return *b ? 1 : 0;
    // Only text gets past here, since TextOf throws for types it doesn't know and both callers
    // deal with an empty value first.
    const std::string text = TextOf(v);
    const std::optional<double> out = Engine::ParseDouble(text);
    if (!out) throw std::invalid_argument("not a number: " + text);
    return *out;
}

// An empty value ties with a real 0. The int64_t result holds the full range of all three types
// used here, so uint32 4294967295 stays positive.
template <class I>
int64_t IntegerOf(const std::any& v) {
    if (!v.has_value()) return 0;
    const double n = std::nearbyint(NumberOf(v));  // to the nearest, ties to even
    // The check follows the rounding: for int16, 32767.4 becomes 32767 and passes, while 32767.6
    // becomes 32768 and throws.
    if (n < double(std::numeric_limits<I>::min()) || n > double(std::numeric_limits<I>::max()))
        throw std::out_of_range("value out of range for its property");
    return int64_t(n);
}

// Text matches in any letter case, but numbers are refused: an int32 1 becomes "1" and throws.
bool BoolOf(const std::any& v) {
    if (!v.has_value()) return false;
    if (auto* b = std::any_cast<bool>(&v)) return *b;
    std::string text = TextOf(v);
    // The cast matters because tolower is undefined for negative char values.
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true") return true;
    if (text == "false") return false;
    throw std::invalid_argument("not a boolean: " + text);
}

std::chrono::system_clock::time_point DateOf(const std::any& v) {
    // An empty date counts as the current moment, so it falls after past dates and before future
    // ones.
    if (!v.has_value()) return std::chrono::system_clock::now();
    if (auto* t = std::any_cast<std::chrono::system_clock::time_point>(&v)) return *t;
    throw std::invalid_argument("not a date-time value");
}

}  // namespace

// The user's collation from the environment, taken once per sort: the process's global locale (and
// so its decimal point in saves, JSON and logs) is never changed. An environment naming no
// installed locale falls back to the classic byte order. The locale is made again only when the
// environment has changed, under a lock (making locales races inside the C library); each sort
// holds its own copy, so threads sorting their own lists share nothing else.
std::locale UserCollation() {
    static std::mutex mutex;
    static std::string seen;
    static std::optional<std::locale> made;
    std::string now;
    for (const char* name : {"LC_ALL", "LC_COLLATE", "LANG", "LOCPATH"}) {
        const char* value = std::getenv(name);
        now += value ? value : "";
        // The separator records which variable held a value: "C" in LC_ALL and "C" in LANG give
        // different keys.
        now += '\n';
    }
    std::lock_guard lock(mutex);
    if (!made || now != seen) {
        try {
            // Only the collate facet comes from the environment; everything else stays classic.
            made = std::locale(std::locale::classic(), std::locale(""), std::locale::collate);
        } catch (const std::runtime_error&) {
            made = std::locale::classic();
        }
        // Also recorded after the fallback, so a failing locale name is not tried again until the
        // environment changes.
        seen = std::move(now);
    }
    // The copy is made before the lock is released, so no other thread can replace the locale
    // midway.
    return *made;
}

namespace {

template <class V>
int Order(const V& a, const V& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// Neither direction nor priority is known here: the caller swaps x and y for ascending order and
// moves to its next property on 0.
int CompareValues(SortPropertyType type, const std::any& x, const std::any& y, const std::locale& collation) {
    switch (type) {
        case SortPropertyType::Int32:
            return Order(IntegerOf<int32_t>(x), IntegerOf<int32_t>(y));
        case SortPropertyType::Int16:
            return Order(IntegerOf<int16_t>(x), IntegerOf<int16_t>(y));
        case SortPropertyType::UInt32:
            return Order(IntegerOf<uint32_t>(x), IntegerOf<uint32_t>(y));
        case SortPropertyType::Double: {
            // No rounding for this type, so 1.2 and 1.4 differ here but tie in an integer
            // property.
            const double a = x.has_value() ? NumberOf(x) : 0, b = y.has_value() ? NumberOf(y) : 0;
            return Order(a, b);
        }
        case SortPropertyType::String: {
            const std::string a = TextOf(x), b = TextOf(y);
            const auto& collate = std::use_facet<std::collate<char>>(collation);
            const int r = collate.compare(a.data(), a.data() + a.size(), b.data(), b.data() + b.size());
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        case SortPropertyType::Boolean:
            return Order(BoolOf(x), BoolOf(y));
        case SortPropertyType::DateTime:
            return Order(DateOf(x), DateOf(y));
        case SortPropertyType::Other:
            // The values are never looked at, so nothing can throw.
            return 0;
    }
    return 0;
}

}  // namespace Common::Base::SortDetail
