/*
 * Hands client text unchanged to the engine's parser, choosing the JSON type that keeps key order.
 */
#include "server/json_input.h"

#include "engine/core/json_reader.h"

namespace Server {

nlohmann::ordered_json ReadClientJson(std::string_view text) {
    return Engine::ParseJsonOrDiscarded<nlohmann::ordered_json>(text);
}

}  // namespace Server
