#pragma once
// Every JSON text a client sends (bodies and JSON headers) is read here, through the engine's
// depth-bounded reader, so a hostile text cannot exhaust the stack.
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace Server {

// The value, or a discarded value when the text is not JSON or nests too deep.
nlohmann::ordered_json ReadClientJson(std::string_view text);

}  // namespace Server
