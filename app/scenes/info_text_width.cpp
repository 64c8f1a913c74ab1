#include "app/scenes/info_text_width.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace App {

void InfoTextWidth::Start() { Update(); }

void InfoTextWidth::Update() {
    const int shown = Button && Button->activeSelf() ? 1 : 0;
    if (shown == mShown) return;
    mShown = shown;
    auto* rect = Engine::GetOrAddRectTransform(gameObject());
    // The left edge where it stands now, wherever the screen's layout has moved the text.
    const float left = rect->anchoredPosition().x - rect->pivot().x * rect->sizeDelta().x;
    const float width = shown ? ShortWidth : FullWidth;
    rect->SetSizeDelta({width, rect->sizeDelta().y});
    rect->SetAnchoredPosition({left + rect->pivot().x * width, rect->anchoredPosition().y});
}

void FitInfoTextBeside(Engine::GameObject* text, Engine::GameObject* button, float fullWidth, float shortWidth) {
    auto* fit = text->AddComponent<InfoTextWidth>();
    fit->Button = button;
    fit->FullWidth = fullWidth;
    fit->ShortWidth = shortWidth;
}

}  // namespace App
