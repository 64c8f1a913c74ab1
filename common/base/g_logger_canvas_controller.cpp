/*
 * Keeps a log text on screen and publishes, through an atomic flag in the engine context, whether
 * the panel exists. Start raises the flag, hooks the close button and hides the panel; AddText
 * shows it again with each accepted line. OnDestroy unhooks the button and lowers the flag unless
 * another instance is the live one.
 */
#include "common/base/g_logger_canvas_controller.h"

#include <atomic>

#include "engine/core/context.h"

namespace Common::Base {

namespace {
struct PanelPresence {
    std::atomic<bool> exists{false};  // read by GLogger on any thread
};
ATELIER_CONTEXT_STATE(PanelPresence, LoggerPanel);
}  // namespace

bool GLoggerCanvasController::GLoggerCanvasIsExist() { return Engine::Context::Get<PanelPresence>().exists; }
void GLoggerCanvasController::SetGLoggerCanvasIsExist(bool exists) {
    Engine::Context::Get<PanelPresence>().exists = exists;
}

void GLoggerCanvasController::Start() {
    SetGLoggerCanvasIsExist(true);
    if (ButtonClose)
        mCloseListener = ButtonClose->onClick.AddListener([self = Engine::Handle<GLoggerCanvasController>(this)] {
            if (self) self->OnClose();
        });
    gameObject()->SetActive(false);
}

void GLoggerCanvasController::AddText(const std::string& text) {
    // A line that arrives while paused or disabled is dropped, not queued, and leaves a closed
    // panel hidden.
    if ((TogglePause && TogglePause->isOn()) || !mEnable) return;
    gameObject()->SetActive(true);
    if (TextContent) TextContent->SetText(TextContent->text() + "\n" + text);
}

// Closing only hides: the flag stays true, so the next accepted line reopens the panel.
void GLoggerCanvasController::OnClose() { gameObject()->SetActive(false); }

void GLoggerCanvasController::OnDestroy() {
    // An inert duplicate (the start scene loaded again) dying must not cut the live panel off.
    if (GetInstance() == this || !GetInstance()) SetGLoggerCanvasIsExist(false);
    if (ButtonClose && mCloseListener) ButtonClose->onClick.RemoveListener(mCloseListener);
}

}  // namespace Common::Base
