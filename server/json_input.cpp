#include "server/json_input.h"

namespace Server {

nlohmann::ordered_json ReadClientJson(std::string_view text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return nlohmann::ordered_json::parse(text, nullptr, false);
}

}  // namespace Server
