#include "app/presentation.h"

#include <iostream>

#include "engine/core/application.h"

namespace App {

// Until the renderer lands there is nothing to show: the screen keeps the window's size.
void SetUpPresentation(const LaunchOptions&, const Settings& settings) {
    Engine::Screen::SetSize(settings.windowWidth, settings.windowHeight);
}

void TearDownPresentation() {}

bool SaveScreenshot(const std::filesystem::path& file) {
    std::cerr << "atelier: screenshot " << file.string() << " not available: this build has no renderer\n";
    return false;
}

}  // namespace App
