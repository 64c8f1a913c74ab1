#pragma once
// The merge screen's info text uses the whole bar while no Pack Up button stands at its right end,
// and stops short of the button while it shows. The text's left edge stays where it is.
#include "engine/core/component.h"

namespace App {

class InfoTextWidth : public Engine::Behaviour {
public:
    Engine::Handle<Engine::GameObject> Button;
    float FullWidth = 680;
    float ShortWidth = 480;

    void Start() override;
    void Update() override;

private:
    int mShown = -1;  // whether the button showed at the last look; -1 before the first
};

// Attaches the behaviour to `text`, beside `button`.
void FitInfoTextBeside(Engine::GameObject* text, Engine::GameObject* button, float fullWidth, float shortWidth);

}  // namespace App
