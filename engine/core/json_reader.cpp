/*
 * Finds excessive nesting in one pass without recursion, by counting open brackets outside
 * strings.
 */
#include "engine/core/json_reader.h"

namespace Engine {

std::optional<size_t> JsonTooDeepAt(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the string
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 1, "[[" returns offset 1.
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Stray closers at depth 0 are ignored, so they cannot offset later nesting.
            --depth;
        }
    }
    return std::nullopt;
}

}  // namespace Engine
