/*
 * Polls the listed buttons each frame and, when the answer to whether one is active changes,
 * resizes the text; FitInfoTextBeside attaches the behaviour and hands it the buttons and both
 * widths.
 */
#include "app/scenes/info_text_width.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace App {

void InfoTextWidth::Start() { Update(); }

void InfoTextWidth::Update() {
    int shown = 0;
    for (const auto& button : Buttons) shown |= button && button->activeSelf() ? 1 : 0;
    // With mShown at -1 the first pass always lays the text out.
    if (shown == mShown) return;
    mShown = shown;
    auto* rect = Engine::GetOrAddRectTransform(gameObject());
    // The left edge where it stands now, wherever the screen's layout has moved the text.
    const float left = rect->anchoredPosition().x - rect->pivot().x * rect->sizeDelta().x;
    const float width = shown ? ShortWidth : FullWidth;
    rect->SetSizeDelta({width, rect->sizeDelta().y});
    // With pivot 0.5, x 260 and width 480 the left edge is 20, so width 680 needs x 360.
    rect->SetAnchoredPosition({left + rect->pivot().x * width, rect->anchoredPosition().y});
}

void FitInfoTextBeside(Engine::GameObject* text, std::vector<Engine::GameObject*> buttons, float fullWidth,
                       float shortWidth) {
    auto* fit = text->AddComponent<InfoTextWidth>();
    for (Engine::GameObject* button : buttons) fit->Buttons.emplace_back(button);
    fit->FullWidth = fullWidth;
    fit->ShortWidth = shortWidth;
}

}  // namespace App
