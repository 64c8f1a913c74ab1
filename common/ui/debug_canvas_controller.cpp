/*
 * Applies the test language once at start, then counts frames and refreshes the rate text after
 * each interval.
 */
#include "common/ui/debug_canvas_controller.h"

#include <fmt/format.h>

#include <exception>

#include "common/base/g_logger.h"
#include "common/table/localization_manager.h"
#include "engine/core/time.h"

namespace Common::UI {

void DebugCanvasController::Start() {
    // Left at 0, the first Update would report a single frame as 2 FPS.
    timeleft = FPSUpdateInterval;
    if (!TestLanguage) return;
    // A failed switch is logged and goes no further, so the counter still runs.
    try {
        Common::Table::LocalizationManager::GetInstance()->SetLanguage(Language);
    } catch (const std::exception& e) {
        Common::Base::GLogger::LogError("string", std::string("cannot switch the language: ") + e.what());
    }
}

void DebugCanvasController::Update() {
    if (!showFPS) return;
    const float delta = Engine::Time::deltaTime();
    timeleft -= delta;
    if (delta > 0) accum += Engine::Time::timeScale() / delta;
    ++frames;
    if (timeleft > 0) return;
    // At the default interval of 0.5, 15 frames give 30 FPS, which is green because yellow needs
    // less than 30.
    const float fps = float(frames) / FPSUpdateInterval;
    if (FPSText) {
        FPSText->SetText(fmt::format("{:.2f} FPS", fps));
        if (fps < 10)
            FPSText->SetColor({1, 0, 0, 1});
        else if (fps < 30)
            FPSText->SetColor({1, 0.92f, 0.016f, 1});
        else
            FPSText->SetColor({0, 1, 0, 1});
    }
    accum = 0;
    frames = 0;
    timeleft = FPSUpdateInterval;
}

}  // namespace Common::UI
