/*
 * Builds interface objects in code for the game's screens and templates. Node and Fill create an
 * object with its rectangle; the Add functions then put a picture, text or button on it and return
 * the new component for further set-up. Later siblings draw over earlier ones, so the order of
 * calls is also the drawing order.
 */
#include "app/scenes/game_ui_build.h"

#include "common/base/resource_loader.h"
#include "common/table/localization_text.h"
#include "engine/ui/sprite.h"

namespace App::GameUI {

using Engine::GameObject;

// Both anchors are the same point, so the size delta is the size itself. For example, anchor {0.5,
// 1}, position {0, -70} and size {720, 140} give a strip from the parent's top edge down to 140
// below it.
GameObject* Node(const std::string& name, GameObject* parent, const Place& place) {
    GameObject* go = GameObject::Create(name, parent);
    auto* rect = go->AddComponent<Engine::RectTransform>();
    rect->SetAnchors(place.anchor, place.anchor);
    rect->SetPivot(place.pivot);
    rect->SetSizeDelta(place.size);
    rect->SetAnchoredPosition(place.position);
    return go;
}

GameObject* Fill(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->AddComponent<Engine::RectTransform>()->Stretch();
    return go;
}

Engine::Image* AddImage(GameObject* go, Engine::Color color, bool raycast) {
    auto* image = go->AddComponent<Engine::Image>();
    image->SetColor(color);
    image->SetRaycastTarget(raycast);
    return image;
}

Engine::Image* AddSprite(GameObject* go, const std::string& resource, bool raycast) {
    // White as the tint leaves the picture's own colours unchanged.
    auto* image = AddImage(go, Engine::Color::White(), raycast);
    image->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>(resource, false));
    return image;
}

Engine::Text* AddText(GameObject* go, const std::string& text, int fontSize, Engine::Color color,
                      Engine::TextAnchor alignment) {
    auto* label = go->AddComponent<Engine::Text>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    // Labels let taps through, so a caption does not block the button beneath it.
    label->SetRaycastTarget(false);
    return label;
}

Engine::Text* AddLocalizedText(GameObject* go, const std::string& stringId, int fontSize, Engine::Color color,
                               Engine::TextAnchor alignment) {
    auto* label = go->AddComponent<Common::Table::LocalizationText>();
    label->SetStringId(stringId);
    label->SetFontSize(fontSize);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetRaycastTarget(false);
    return label;
}

Engine::Button* AddButton(GameObject* go, const std::string& background, const std::string& captionId, int fontSize) {
    // The background must be a raycast target, since the caption is not one and the button needs
    // something to hit.
    AddSprite(go, background, true);
    auto* button = go->AddComponent<Engine::Button>();
    if (!captionId.empty()) AddLocalizedText(Fill("Text", go), captionId, fontSize, Engine::Color::White());
    return button;
}

}  // namespace App::GameUI
