#pragma once
// A modal question with a confirm and a cancel button. ShowMessage builds a fresh box from the
// template "Prefabs/messagebox" at the scene root; the answer goes to the callback, then the box
// destroys itself. A box answers once: the callback is taken out before it is called, so a second
// tap in the same frame (before the box is gone) calls nothing.
//
// A box without a callback has nothing to ask: it is a notice with a single OK. For its first
// 0.3 s a box lets its buttons ignore taps, so a quick second tap meant for what lay beneath it
// answers nothing unseen.
#include <string>

#include "common/base/callback.h"
#include "engine/core/component.h"
#include "engine/ui/text.h"

namespace Common::UI {

class MessageBoxController : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Text> TextMessage;
    Engine::Handle<Engine::Text> TextYes;
    Engine::Handle<Engine::Text> TextNo;
    // The confirm, cancel and close controls, so a notice can keep only the first.
    Engine::Handle<Engine::GameObject> ButtonYes;
    Engine::Handle<Engine::GameObject> ButtonNo;
    Engine::Handle<Engine::GameObject> ButtonClose;

    static constexpr float kIgnoreTapsSeconds = 0.3f;

    // Empty yes or no strings keep the template's labels.
    static void ShowMessage(const std::string& message, Callback<bool> callback, const std::string& yesString,
                            const std::string& noString);

    void Init(const std::string& message, Callback<bool> callback, const std::string& yes, const std::string& no);
    void OnOK();
    void OnNo();
    // Closes without an answer.
    void OnClose();
    // False during the box's first moments (real time), when a tap on it is ignored.
    bool TakesTaps() const;

    static constexpr const char* kPrefabPath = "Prefabs/messagebox";

private:
    void Answer(bool yes);
    Callback<bool> mCallback;
    float mOpenedAt = 0;
};

}  // namespace Common::UI
