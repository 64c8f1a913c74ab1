#pragma once
// The board's texts in the player's language: element names and descriptions from the string
// table (the catalogue's own text where the table has none), and placeholders filled in.
#include <string>
#include <vector>

#include "game/merge/element_config.h"

namespace ShownText {

// `text` with "{0}", "{1}", ... replaced by `values` in turn.
std::string FillIn(std::string text, const std::vector<std::string>& values);
std::string ElementName(const ElementConfig& config);
std::string ElementInfo(const ElementConfig& config);
// A string of the table with its placeholders filled in.
std::string Get(const std::string& key, const std::vector<std::string>& values = {});

}  // namespace ShownText
