#pragma once
// The merge screen: the energy counter and the way to the makeover screen.
#include "common/base/singleton.h"
#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/makeover/makeover_controller.h"

class MergeGameController : public Common::Base::MonoSceneSingleton<MergeGameController> {
public:
    Engine::Handle<Engine::GameObject> GamePanel;
    Engine::Handle<MakeoverController> MakeOverPanel;
    Engine::Handle<Engine::Text> EnergyText;

    void Start() override;
    void OnEnergyChange();
    void OnMakeOver();
};
