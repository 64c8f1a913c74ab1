#pragma once
// What the browser build learns from its page.
#include <optional>
#include <string>

namespace Engine::Browser {

// The page's origin ("http://127.0.0.1:8080"): the game's servers answer on the same one.
std::string PageOrigin();

// A parameter of the page's address ("?lang=ChineseSimplified"), decoded; none when absent.
std::optional<std::string> PageParameter(const std::string& name);

}  // namespace Engine::Browser
