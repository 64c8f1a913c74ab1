#pragma once
// The moment a level is reached: a box over the dimmed screen with "Level N", what the level pays
// (its reward items) and what it unlocks ("New generator: Parcel"). The delivery has placed all of
// it on the board already; closing the box rings and pulses the unlocked generator (or the first
// reward) where it landed.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/merge/elements_controller.h"

class LevelUpPanel : public Engine::Behaviour {
public:
    static constexpr size_t kRewardIcons = 4;

    Engine::Handle<Engine::Text> Title;
    Engine::Handle<Engine::Text> RewardsText;  // "Rewards: Soap Bubbles ×2 + Ring"; hidden without rewards
    Engine::Handle<Engine::Text> UnlockText;   // "New generator: Parcel"; hidden without an unlock
    std::vector<Engine::Handle<Engine::Image>> RewardIcons;  // kRewardIcons, the unlock first
    Engine::Handle<ElementsController> BoardView;

    // Levels `first` to `last` were just reached (a big delivery can pass more than one); `placed`:
    // the cells the delivery put things on, where the unlocked generator is looked for first.
    void Show(int first, int last, std::vector<CellPos> placed = {});
    void Close();
    bool isOpen() const { return gameObject()->activeSelf(); }
    int shownLevel() const { return mLevel; }

private:
    std::vector<int> mUnlocks;
    std::vector<CellPos> mPlaced;
    int mFirstReward = 0;
    int mLevel = 0;
};
