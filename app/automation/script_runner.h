#pragma once
// Drives the real game from a script of synthetic input (headless).
#include <filesystem>

namespace App::Automation {

// Exit status: 0 done, 1 an expectation failed, 2 a bad line or a missing object.
int RunScript(const std::filesystem::path& script);

}  // namespace App::Automation
