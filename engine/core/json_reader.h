#pragma once
// The one reader for JSON text from outside (answers, files, request bodies): text nested deeper
// than kMaxJsonDepth is refused before any tree is built, because building, copying and writing a
// tree recurse once per level and a hostile text can be nested far enough to overflow the stack.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace Engine {

inline constexpr int kMaxJsonDepth = 64;

// The byte offset of the first '[' or '{' that goes deeper than `maxDepth`, or nothing.
std::optional<size_t> JsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth);

// Like J::parse(text, nullptr, false): a discarded value for text that is not JSON or too deep.
template <class J = nlohmann::json>
J ParseJsonOrDiscarded(std::string_view text) {
    if (JsonTooDeepAt(text)) return J(J::value_t::discarded);
    return J::parse(text, nullptr, false);
}

// Like J::parse(text): throws J::parse_error for text that is not JSON or too deep, and for a
// number too large for any type (which the library reports as out of range instead).
template <class J = nlohmann::json>
J ParseJson(std::string_view text) {
    if (const auto at = JsonTooDeepAt(text))
        throw J::parse_error::create(101, *at + 1, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                                     nullptr);
    try {
        return J::parse(text);
    } catch (const typename J::out_of_range& e) {
        throw J::parse_error::create(101, 0, e.what(), nullptr);
    }
}

}  // namespace Engine
