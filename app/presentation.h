#pragma once
// The window or the headless surface, and screenshots of it.
#include <filesystem>

#include "app/launch_options.h"
#include "app/settings.h"

namespace App {

void SetUpPresentation(const LaunchOptions& options, const Settings& settings);
void TearDownPresentation();
// Writes the last drawn frame as PNG; false (and a line on standard error) when it cannot.
bool SaveScreenshot(const std::filesystem::path& file);

}  // namespace App
