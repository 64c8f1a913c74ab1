/*
 * Shows log text by activating its object when a line arrives and hides it on close. Start raises
 * the flag GLogger tests before feeding the panel.
 */
#include "common/base/g_logger_canvas_controller.h"

namespace Common::Base {

void GLoggerCanvasController::Start() {
    GLoggerCanvasIsExist = true;
    // The listener captures a handle and tests it on each click, rather than relying on a raw
    // pointer.
    if (ButtonClose)
        mCloseListener = ButtonClose->onClick.AddListener([self = Engine::Handle<GLoggerCanvasController>(this)] {
            if (self) self->OnClose();
        });
    gameObject()->SetActive(false);
}

void GLoggerCanvasController::AddText(const std::string& text) {
    // Lines arriving while paused or disabled are dropped, not queued for later.
    if ((TogglePause && TogglePause->isOn()) || !mEnable) return;
    gameObject()->SetActive(true);
    if (TextContent) TextContent->SetText(TextContent->text() + "\n" + text);
}

void GLoggerCanvasController::OnClose() { gameObject()->SetActive(false); }

void GLoggerCanvasController::OnDestroy() {
    // An inert duplicate (the start scene loaded again) dying must not cut the live panel off.
    if (GetInstance() == this || !GetInstance()) GLoggerCanvasIsExist = false;
    if (ButtonClose && mCloseListener) ButtonClose->onClick.RemoveListener(mCloseListener);
}

}  // namespace Common::Base
