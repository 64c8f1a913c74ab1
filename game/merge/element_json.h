#pragma once
// Text forms of the catalogue, the board and the generator outputs. Readers return false and set
// `error` (naming the offending member) when the text is not valid JSON of the expected shape.
#include <string>

#include "game/merge/element_config.h"
#include "game/merge/spreader_config.h"

bool ReadConfigs(const std::string& text, Configs& out, std::string& error);
bool ReadElementJsonArray(const std::string& text, ElementJsonArray& out, std::string& error);
bool ReadSpreaderJsonArray(const std::string& text, SpreaderJsonArray& out, std::string& error);

// Compact, members in declaration order: {"elements":[{"pos":{"x":1,"y":2},"id":3}]}
std::string WriteElementJsonArray(const ElementJsonArray& board);
