/*
 * Reads the page's address from JavaScript into C++ strings. Each script function copies its text
 * as UTF-8 into a buffer it allocates, and the C++ wrapper copies that into a std::string and
 * frees the buffer.
 */
#include "engine/browser/browser_page.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

// clang-format off
EM_JS(char*, atelier_page_origin, (), {
    const text = location.origin;
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// Returns 0 for an absent parameter, but an allocated empty string for one present without a
// value.
EM_JS(char*, atelier_page_parameter, (const char* name), {
    const value = new URLSearchParams(location.search).get(UTF8ToString(name));
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});
// clang-format on

namespace Engine::Browser {

namespace {
struct Free {
    void operator()(char* p) const { std::free(p); }
};
}  // namespace

std::string PageOrigin() { return std::unique_ptr<char, Free>(atelier_page_origin()).get(); }

std::optional<std::string> PageParameter(const std::string& name) {
    const std::unique_ptr<char, Free> value(atelier_page_parameter(name.c_str()));
    if (!value) return std::nullopt;
    return std::string(value.get());
}

}  // namespace Engine::Browser
