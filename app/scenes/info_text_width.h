#pragma once
// The merge screen's info text uses the whole bar while no button (Pack Up, Sell, Undo) stands at
// its right end, and stops short of the buttons while one shows. The text's left edge stays where it is.
#include <vector>

#include "engine/core/component.h"

namespace App {

class InfoTextWidth : public Engine::Behaviour {
public:
    std::vector<Engine::Handle<Engine::GameObject>> Buttons;
    float FullWidth = 680;
    float ShortWidth = 480;

    void Start() override;
    void Update() override;

private:
    int mShown = -1;  // whether the button showed at the last look; -1 before the first
};

// Attaches the behaviour to `text`, beside `buttons` (which share the bar's right end).
void FitInfoTextBeside(Engine::GameObject* text, std::vector<Engine::GameObject*> buttons, float fullWidth,
                       float shortWidth);

}  // namespace App
