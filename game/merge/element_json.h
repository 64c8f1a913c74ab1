#pragma once
// Text forms of the catalogue, the board and the generator outputs. Readers fail with an error that
// names the offending member when the text is not valid JSON of the expected shape.
#include <string>

#include "engine/core/expected.h"
#include "game/merge/element_config.h"
#include "game/merge/spreader_config.h"

Engine::Expected<Configs> ReadConfigs(const std::string& text);
Engine::Expected<ElementJsonArray> ReadElementJsonArray(const std::string& text);
Engine::Expected<SpreaderJsonArray> ReadSpreaderJsonArray(const std::string& text);

// Compact, members in declaration order: {"elements":[{"pos":{"x":1,"y":2},"id":3}]}
std::string WriteElementJsonArray(const ElementJsonArray& board);
