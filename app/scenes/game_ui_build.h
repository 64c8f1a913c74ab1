#pragma once
// Small builders for the game's screens and templates: interface objects placed by anchors.
#include <string>

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace App::GameUI {

// The dark plum of the game's texts on its light panels.
inline constexpr Engine::Color kInk{0.29f, 0.16f, 0.27f, 1};

// Calls `fn` on `target` when `button` is clicked, while `target` lives.
template <class T, class Fn>
void OnClick(Engine::Button* button, T* target, Fn fn) {
    Engine::Handle<T> handle(target);
    button->onClick.AddListener([handle, fn] {
        if (handle) (handle.get()->*fn)();
    });
}

struct Place {
    Engine::Vec2 anchor{0.5f, 0.5f};  // one point of the parent, from its lower-left corner
    Engine::Vec2 position;            // of the pivot, from the anchor
    Engine::Vec2 size{100, 100};
    Engine::Vec2 pivot{0.5f, 0.5f};
};

Engine::GameObject* Node(const std::string& name, Engine::GameObject* parent, const Place& place);
// A node filling its parent.
Engine::GameObject* Fill(const std::string& name, Engine::GameObject* parent);
Engine::Image* AddImage(Engine::GameObject* go, Engine::Color color, bool raycast = true);
Engine::Image* AddSprite(Engine::GameObject* go, const std::string& resource, bool raycast = false);
Engine::Text* AddText(Engine::GameObject* go, const std::string& text, int fontSize,
                      Engine::Color color = Engine::Color::Black(),
                      Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
// A text from the string table, shown in the player's language.
Engine::Text* AddLocalizedText(Engine::GameObject* go, const std::string& stringId, int fontSize,
                               Engine::Color color = Engine::Color::Black(),
                               Engine::TextAnchor alignment = Engine::TextAnchor::MiddleCenter);
// A button with a background picture and, unless `captionId` is empty, a caption child "Text" from
// the string table.
Engine::Button* AddButton(Engine::GameObject* go, const std::string& background, const std::string& captionId,
                          int fontSize);

}  // namespace App::GameUI
