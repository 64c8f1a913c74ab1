/*
 * Builds the overlay from a canvas, a label with its text, and a controller on the canvas object
 * that is given the text to write to.
 */
#include "common/ui/debug_canvas_setup.h"

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace Common::UI {

DebugCanvasController* CreateDebugCanvas(bool showFPS, int sortingOrder) {
    Engine::BuildScope scope;
    auto* canvas = Engine::CreateCanvas("DebugCanvas", sortingOrder);
    auto* label = Engine::CreateUIObject("FPS", canvas->gameObject(), {}, {220, 44});
    auto* rect = label->GetComponent<Engine::RectTransform>();
    // Anchors and pivot share the upper-left corner (0, 1), so the position (12, -12) keeps the
    // label 12 units in and 12 down at any canvas size.
    rect->SetAnchors({0, 1}, {0, 1});
    rect->SetPivot({0, 1});
    rect->SetAnchoredPosition({12, -12});
    auto* text = label->AddComponent<Engine::Text>();
    text->SetFontSize(26);
    text->SetAlignment(Engine::TextAnchor::MiddleLeft);
    text->SetRaycastTarget(false);  // never takes a tap meant for the game
    auto* debug = canvas->gameObject()->AddComponent<DebugCanvasController>();
    debug->FPSText = text;
    debug->showFPS = showFPS;
    return debug;
}

}  // namespace Common::UI
