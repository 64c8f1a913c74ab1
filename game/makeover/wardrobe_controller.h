#pragma once
// The wardrobe list: one button per owned clothing item, in the order gained.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "game/makeover/make_over_config.h"

class WardrobeController : public Engine::Behaviour {
public:
    static constexpr const char* kItemPrefab = "Prefabs/wardrobe_item";

    Engine::Handle<Engine::GameObject> Container;
    // Grid of the buttons inside the container, from its upper-left corner.
    int Columns = 4;
    Engine::Vec2 CellSize{160, 160};

    void Start() override;
    void UpdateList();
};

class WardrobeItemController : public Engine::Behaviour {
public:
    Engine::Handle<Engine::Image> Icon;

    void Init(const MakeOverConfig* config);
    void OnClick();
    const MakeOverConfig* config() const { return mConfig; }

private:
    const MakeOverConfig* mConfig = nullptr;
};
