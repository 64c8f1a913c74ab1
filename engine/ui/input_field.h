#pragma once
// A one-line text entry. A press on it selects it; while selected it takes the frame's typed text
// (Input::inputString): characters append, backspace removes the last character, return ends the
// edit (onEndEdit) and gives the selection up. Deselecting also ends the edit.
#include <string>

#include "engine/core/component.h"
#include "engine/ui/event.h"
#include "engine/ui/event_handlers.h"

namespace Engine {

class Text;

class InputField : public Behaviour, public ISelectHandler, public IDeselectHandler, public IUpdateSelectedHandler {
public:
    const std::string& text() const { return mText; }
    // Sets the text (cut to the limit) and tells onValueChanged on a change.
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    // Characters (not bytes) at most; 0 for no limit.
    int characterLimit() const { return mLimit; }
    void SetCharacterLimit(int limit) { mLimit = limit; }
    bool interactable() const { return mInteractable; }
    void SetInteractable(bool on) { mInteractable = on; }
    bool isFocused() const { return mFocused; }

    // The text element that shows the entry, and the one shown while it is empty.
    Text* textComponent() const { return mTextComponent.get(); }
    void SetTextComponent(Text* t);
    GameObject* placeholder() const { return mPlaceholder.get(); }
    void SetPlaceholder(GameObject* go);

    void OnSelect(BaseEventData& e) override;
    void OnDeselect(BaseEventData& e) override;
    void OnUpdateSelected(BaseEventData& e) override;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

private:
    void Redraw();
    std::string mText;
    int mLimit = 0;
    bool mInteractable = true;
    bool mFocused = false;
    Handle<Text> mTextComponent;
    Handle<GameObject> mPlaceholder;
};

}  // namespace Engine
