/*
 * Opens a question box from a registered template and carries its single answer back to the
 * caller. ShowMessage instantiates the template and hands the texts and callback to Init; later
 * OnOK or OnNo passes the answer through Answer, which calls the callback and then closes the box.
 * OnClose drops the callback and destroys the object.
 */
#include "common/ui/message_box_controller.h"

#include "common/base/g_logger.h"
#include "common/base/resource_loader.h"
#include "common/ui/message_box_prefab.h"
#include "engine/core/prefabs.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"

namespace Common::UI {

void MessageBoxController::ShowMessage(const std::string& message, Callback<bool> callback,
                                       const std::string& yesString, const std::string& noString) {
    // Must come before the load, which looks the template up by its path; repeating it for each
    // message is harmless.
    RegisterMessageBoxPrefab();
    auto prefab = Common::Project::ResourceLoader::LoadResource<Engine::Prefab>(kPrefabPath, false, "");
    Engine::GameObject* box = prefab ? Engine::Prefabs::Instantiate(*prefab) : nullptr;
    auto* controller = box ? box->GetComponent<MessageBoxController>() : nullptr;
    if (!controller) {
        Common::Base::GLogger::LogError("ui", std::string("no message box template at ") + kPrefabPath);
        // An instance without a controller could never be answered or closed, so it is removed
        // here. The callback is not called on this path.
        if (box) Engine::Destroy(box);
        return;
    }
    controller->Init(message, std::move(callback), yesString, noString);
}

void MessageBoxController::Init(const std::string& message, Callback<bool> callback, const std::string& yes,
                                const std::string& no) {
    mCallback = std::move(callback);
    // Starts the interval that TakesTaps measures, on unscaled time so that a paused or slowed
    // game does not stretch it.
    mOpenedAt = Engine::Time::unscaledTime();
    if (TextMessage) TextMessage->SetText(message);
    if (!yes.empty() && TextYes) TextYes->SetText(yes);
    if (!no.empty() && TextNo) TextNo->SetText(no);
    if (!mCallback) {
        // Nobody hears the answer: one OK in the middle says all there is to say.
        if (ButtonNo) ButtonNo->SetActive(false);
        if (ButtonClose) ButtonClose->SetActive(false);
        if (ButtonYes)
            if (auto* rect = ButtonYes->GetComponent<Engine::RectTransform>())
                rect->SetAnchoredPosition({0, rect->anchoredPosition().y});
    }
}

// Only reports. The template's button listeners ask it before calling OnOK, OnNo or OnClose;
// direct calls to those are not delayed.
bool MessageBoxController::TakesTaps() const { return Engine::Time::unscaledTime() - mOpenedAt >= kIgnoreTapsSeconds; }

void MessageBoxController::Answer(bool yes) {
    // Taken out first: the box stays until the end of the frame and must not answer twice.
    Callback<bool> callback = std::move(mCallback);
    // Emptied explicitly instead of relying on what the move leaves behind.
    mCallback = Callback<bool>();
    // Runs while the box still exists, since destruction is requested only afterwards by OnClose.
    if (callback) callback(yes);
    OnClose();
}

void MessageBoxController::OnOK() { Answer(true); }
void MessageBoxController::OnNo() { Answer(false); }
void MessageBoxController::OnClose() {
    mCallback = Callback<bool>();  // a closed box answers nothing, even before it is gone
    Engine::Destroy(gameObject());
}

}  // namespace Common::UI
