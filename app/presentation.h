#pragma once
// The window or the headless surface, and screenshots of it.
#include <filesystem>

#include "app/launch_options.h"
#include "app/settings.h"

namespace App {

// Windowed: a resizable window of the settings' size. Headless: a software-drawn surface of the
// canvas's 720 x 1280 reference, or of ATELIER_SCREEN_SIZE ("1280x720") when set.
// A missing font or display is reported as a SettingsError naming what is missing.
void SetUpPresentation(const LaunchOptions& options, const Settings& settings);
void TearDownPresentation();
// Draws the current frame and writes it as PNG; false (and a line on standard error) when it cannot.
bool SaveScreenshot(const std::filesystem::path& file);
// A new window or surface size (automation takes screenshots at several sizes); false when none is open.
bool ResizePresentation(int width, int height);

}  // namespace App
