/*
 * Edits UTF-8 text from the frame's typed input while the field is focused. Changes go through
 * SetText, which applies the limit, redraws and then notifies. Selection reports from the event
 * system turn focus on and off.
 */
#include "engine/ui/input_field.h"

#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "engine/ui/text.h"

namespace Engine {

namespace {
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

size_t CountChars(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += !IsContinuation(c);
    return n;
}

// Drops continuation bytes, then the lead byte: a two-byte "é" (C3 A9) goes in one call, leaving
// no broken sequence.
void PopChar(std::string& s) {
    while (!s.empty() && IsContinuation(static_cast<unsigned char>(s.back()))) s.pop_back();
    if (!s.empty()) s.pop_back();
}

std::string Limit(std::string s, int limit) {
    if (limit <= 0) return s;
    while (CountChars(s) > size_t(limit)) PopChar(s);
    return s;
}
}  // namespace

void InputField::SetText(std::string text) {
    text = Limit(std::move(text), mLimit);
    if (text == mText) return;
    mText = std::move(text);
    Redraw();
    onValueChanged.Invoke(mText);
}

void InputField::SetTextWithoutNotify(std::string text) {
    mText = Limit(std::move(text), mLimit);
    Redraw();
}

void InputField::SetTextComponent(Text* t) {
    mTextComponent = t;
    Redraw();
}

void InputField::SetPlaceholder(GameObject* go) {
    mPlaceholder = go;
    Redraw();
}

void InputField::Redraw() {
    if (auto* t = mTextComponent.get()) t->SetText(mText);
    if (auto* p = mPlaceholder.get()) p->SetActive(mText.empty());
}

void InputField::OnSelect(BaseEventData&) { mFocused = mInteractable; }

void InputField::OnDeselect(BaseEventData&) {
    if (!mFocused) return;
    mFocused = false;
    onEndEdit.Invoke(mText);
}

void InputField::OnUpdateSelected(BaseEventData&) {
    if (!mFocused) return;
    const std::string& typed = Input::inputString();
    if (typed.empty()) return;
    // Edits a copy and stores it once, so onValueChanged fires at most once however much was
    // typed.
    std::string next = mText;
    bool ended = false;
    for (char c : typed) {
        if (c == '\b')
            PopChar(next);
        else if (c == '\n' || c == '\r') {
            ended = true;
            // Anything typed after the return in the same frame is dropped.
            break;
        } else if (static_cast<unsigned char>(c) >= 0x20) {
            next += c;
        }
    }
    SetText(next);
    if (ended) {
        // Cleared first, so the OnDeselect caused below returns early and onEndEdit fires only
        // once.
        mFocused = false;
        onEndEdit.Invoke(mText);
        // An onEndEdit handler may have selected something else, which must not be undone.
        if (EventSystem::current().currentSelectedGameObject() == gameObject())
            EventSystem::current().SetSelectedGameObject(nullptr);
    }
}

}  // namespace Engine
