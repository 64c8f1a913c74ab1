#pragma once
// First-run guidance over the merge screen, never in the way: a pointing hand (which takes no taps)
// and a line of text off the board walk a new player through making an item, merging a pair, the
// first order, packing a finished piece and opening the makeover. A tap on the text skips its step;
// a step shown for kStepSeconds without being done ends by itself, so none stays for a session. The
// step reached is kept in the preferences. The guide stands aside while a message box is open. At
// any step, a mergeable pair pulses after a while without input, a few times at most, then rests
// until the player's next press or drag, so a board left alone stands still.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/merge/elements_controller.h"

class BoardGuide : public Engine::Behaviour {
public:
    enum class Step { MakeItem, Merge, FirstOrder, PackUp, OpenMakeover, Done };
    static constexpr const char* kStepKey = "guide_step";
    static constexpr float kIdleSeconds = 5;
    static constexpr int kPulsesUntilRest = 3;
    static constexpr float kStepSeconds = 45;

    Engine::Handle<ElementsController> Board;
    // The hand's pivot is its fingertip; it and the hint take no taps.
    Engine::Handle<Engine::RectTransform> Hand;
    Engine::Handle<Engine::GameObject> HintPanel;
    // Where the text stands: a place off the board (the info bar's). Without it, just above the board.
    Engine::Handle<Engine::RectTransform> HintArea;
    // Buttons at the end of that place which the text stands beside while they show (Pack Up among them).
    std::vector<Engine::Handle<Engine::RectTransform>> KeepClear;
    Engine::Handle<Engine::Text> HintText;
    Engine::Handle<Engine::RectTransform> PackupButton;
    Engine::Handle<Engine::RectTransform> MakeOverButton;
    // Where the first order wants the player to look (its items, or its Deliver button) and the hint's
    // string id; false when there is no order to show. Set by the screen that shows the orders.
    std::function<bool(const char*& hint, Engine::Vec3& at)> OrderTarget;
    // True while the screen shows something the guide must not draw over (a box of its own).
    std::function<bool()> StandAside;

    Step step() const { return mStep; }
    // The string id of the hint shown, empty when the guide shows nothing.
    const std::string& hintKey() const { return mHintKey; }

    void Start() override;
    void Update() override;
    void OnBoardChange(BoardChange change);
    void OnMakeoverOpened();
    void OnOrderDelivered();
    // The player tapped the text: this step is not shown again.
    void Dismiss();

private:
    struct Target {
        const char* hint = nullptr;
        Engine::Vec3 at;
        Engine::Vec3 to;  // a drag from `at` to here when it differs
    };

    bool FindTarget(Target& target) const;
    bool GeneratorTarget(const char* hint, Target& target) const;
    bool PairTarget(const char* hint, Target& target) const;
    void Finish(Step done);
    void Show(const Target* target);
    void PlaceHint();
    void PulseWhenIdle();
    static bool AMessageBoxIsOpen();

    Step mStep = Step::MakeItem;
    float mStepShown = 0;  // seconds the current step has been on screen
    std::string mHintKey;
    float mTime = 0;
    float mIdle = 0;
    int mPulses = 0;            // pulses since the last press or drag
    std::vector<int> mPressed;  // pointers held down: their moves are drags
};
