#pragma once
// The dress-up screen: opening and closing it, and dressing the character from the outfit.
#include <functional>
#include <string>

#include "common/base/singleton.h"
#include "engine/core/game_object.h"
#include "game/makeover/make_over_config.h"

class WardrobeController;

class MakeoverController : public Common::Base::MonoSceneSingleton<MakeoverController> {
public:
    Engine::Handle<Engine::GameObject> GamePanel;
    Engine::Handle<Engine::GameObject> CharacterRoot;
    Engine::Handle<Engine::GameObject> MakeOverPanel;
    Engine::Handle<WardrobeController> Wardrobe;
    // Told after an item was put on (the screen sparkles on the figure); the model is saved by then.
    std::function<void(const MakeOverConfig& item)> OnWorn;

    void Open();
    void OnClose();
    // Switches every worn item on; it never hides anything.
    void UpdateCharacter();
    // Puts on item `id` in place of what is worn on its part.
    void Change(int id);

private:
    void SetPartShow(const std::string& path, bool show);
};
