// The first-run guide, the idle hint, the info bar with nothing selected and the chain row, on the
// real board with real taps and drags.
#include "game/merge/board_guide.h"

#include <gtest/gtest.h>

#include <set>

#include "common/base/local_data_manager.h"
#include "common/ui/message_box_controller.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "tests/game/merge/board_fixture.h"

namespace {

// Drives a real board and a guide wired together by hand, then checks the guide's step, hint key,
// hand position and stored step number. StartWith writes the prefs before Build creates anything,
// so a test picks its board and its step as data. A finished step shows in step() and in the prefs
// at once, while hintKey() and the hand follow on a later frame, which is why many checks come
// after RunFrames(1). RelaunchAndBuild throws the objects away and rebuilds from the stored data,
// leaving mGuide and mHand pointing at the new ones.
class BoardGuideTest : public BoardFixture::Test {
protected:
    // Tweens and the random state outlive a single test, so both are put into a known state here.
    // The fixed seed keeps what the generator drops the same from run to run.
    void SetUp() override {
        BoardFixture::Test::SetUp();
        Engine::Tween::Clear();
        Engine::Random::InitState(5);
    }
    // Undoes SetUp in reverse order: tweens go first, while the fixture they may be running on
    // still stands.
    void TearDown() override {
        Engine::Tween::Clear();
        BoardFixture::Test::TearDown();
    }
    // The prefs must be written before Build, because the board and the guide are built on what is
    // stored. By default the guide begins at its first step.
    void StartWith(const std::string& board, int step = 0) {
        Engine::PlayerPrefs::SetString(ElementModel::kPlayerData, board);
        Engine::PlayerPrefs::SetInt(BoardGuide::kStepKey, step);
        Build();
    }
    // The screen as a new process builds it on the same data folder.
    void RelaunchAndBuild() {
        Engine::World::Get().Reset();
        Relaunch();
        Build();
    }
    void Build() {
        BuildBoard();
        BuildGuide();
        RunFrames(2);
    }
    // Needs BuildBoard to have run, since it takes the canvas, mBoard and mPackup from there. The
    // guide is created and wired inside one BuildScope.
    void BuildGuide() {
        Engine::BuildScope scope;
        Engine::GameObject* canvas = Engine::World::Get().Find("Canvas");
        mGuide = Engine::CreateUIObject("Guide", canvas)->AddComponent<BoardGuide>();
        mGuide->Board = mBoard;
        mHand = Engine::CreateUIObject("Hand", mGuide->gameObject(), {}, {80, 100});
        mGuide->Hand = mHand->GetComponent<Engine::RectTransform>();
        mGuide->HintPanel = Engine::CreateUIObject("Hint", mGuide->gameObject());
        mGuide->HintText = mGuide->HintPanel->AddComponent<Engine::Text>();
        mGuide->PackupButton = mPackup->GetComponent<Engine::RectTransform>();
        mGuide->MakeOverButton = mBoard->MakeOverButton;
        // This connection lets real taps and drags advance the guide: the board reports each
        // BoardChange to OnBoardChange. Without it only direct calls on the guide would end a
        // step.
        mBoard->SetChangeCallback(Callback<BoardChange>(mGuide, &BoardGuide::OnBoardChange));
    }
    // Where the fingertip is, compared with the centre of what it should point at.
    float HandDistanceTo(const Engine::GameObject* target) const {
        // The hand's position is its pivot, which stands for the fingertip, so the hand's size
        // does not enter the distance. Depth is dropped by xy().
        return (mHand->transform().position() - target->transform().position()).xy().Length();
    }
    // Wraps elements already joined with commas by the caller: Board(At(1, 0, 0)) gives
    // {"elements":[{"pos":{"x":0,"y":0},"id":1}]}.
    static std::string Board(const std::string& elements) { return R"({"elements":[)" + elements + "]}"; }
    static std::string At(int id, int x, int y) {
        return R"({"pos":{"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + R"(},"id":)" +
               std::to_string(id) + "}";
    }
    float PictureScale(CellPos c) const { return mBoard->GetView(c)->Picture->transform().localScale().x; }

    BoardGuide* mGuide = nullptr;
    Engine::GameObject* mHand = nullptr;
};

// Id 1 is the generator and the two 11s are a pair that merges into 12, so this one board can
// carry the player through the first two steps.
TEST_F(BoardGuideTest, FirstStepsPointAtTheGeneratorThenAPairAndAreRemembered) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 0) + "," + At(11, 3, 3)));
    EXPECT_EQ(mGuide->hintKey(), "guide_make_item");
    EXPECT_EQ(mGuide->HintText->text(), "Tap to select, tap again to make an item");
    EXPECT_TRUE(mHand->activeSelf());
    EXPECT_LT(HandDistanceTo(mBoard->GetView({0, 0})->gameObject()), 20);
    EXPECT_EQ(mInfo->text(), BoardFixture::kNothingSelected);

    Tap(CellPos{0, 0});
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::MakeItem);  // selecting alone is not making
    Tap(CellPos{0, 0});
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::Merge);
    // The fallback of -1 is no step, so a key that was never written cannot pass for a stored one.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BoardGuide::kStepKey, -1), 1);
    RunFrames(1);
    EXPECT_EQ(mGuide->hintKey(), "guide_merge");
    EXPECT_TRUE(mHand->activeSelf());

    // A relaunch goes on from the step reached.
    RelaunchAndBuild();
    EXPECT_EQ(mGuide->hintKey(), "guide_merge");

    // Merging uses up the pair of 11s. Whether another pair is left then depends on the item the
    // taps dropped, so two hints are accepted below.
    Drag(CellPos{1, 0}, CellPos{3, 3});
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::FirstOrder);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BoardGuide::kStepKey, -1), 2);
    RunFrames(1);
    // No orders on this screen: keep merging, or make more when no pair is left.
    const std::set<std::string> expected{"guide_keep_merging", "guide_make_more"};
    EXPECT_TRUE(expected.contains(mGuide->hintKey())) << mGuide->hintKey();
}

// Id 13 is a finished piece. The pack-up step has two hints: first the piece to select, then, once
// it is selected, the button.
TEST_F(BoardGuideTest, LastStepsPointAtTheFinishedPiecePackUpAndMakeoverThenTheGuideIsGone) {
    StartWith(Board(At(1, 0, 0) + "," + At(13, 4, 4)), int(BoardGuide::Step::PackUp));
    EXPECT_EQ(mGuide->hintKey(), "guide_select_finished");
    EXPECT_LT(HandDistanceTo(mBoard->GetView({4, 4})->gameObject()), 20);

    Tap(CellPos{4, 4});
    RunFrames(1);
    EXPECT_EQ(mGuide->hintKey(), "guide_pack_up");
    EXPECT_LT(HandDistanceTo(mPackup), 20);

    mBoard->PackUpSelected();
    RunFrames(20);
    EXPECT_EQ(mGuide->hintKey(), "guide_makeover");
    EXPECT_LT(HandDistanceTo(mBoard->MakeOverButton->gameObject()), 20);
    // The packed piece was the selected one, so the info bar must fall back to its empty text.
    EXPECT_EQ(mInfo->text(), BoardFixture::kNothingSelected);

    mGuide->OnMakeoverOpened();
    RunFrames(1);
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::Done);
    EXPECT_FALSE(mHand->activeSelf());
    EXPECT_FALSE(mGuide->HintPanel->activeSelf());
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BoardGuide::kStepKey, -1), int(BoardGuide::Step::Done));
}

TEST_F(BoardGuideTest, AShownDragRestsOnThePairAndAsksForTheFrameThatStartsItAgain) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 1) + "," + At(11, 4, 4)), int(BoardGuide::Step::Merge));
    // With the two frames run by Build this makes 30, half a second at the 60 frames per second
    // these tests count in.
    RunFrames(28);  // half way: the hand glides on frames of its own
    EXPECT_GT(Engine::Time::secondsUntilRequestedFrame(), 1) << "no frame asked for but the idle hint's";
    RunFrames(36);  // past the glide, into the pause on the other piece
    Engine::GameObject* one = mBoard->GetView({1, 1})->gameObject();
    Engine::GameObject* other = mBoard->GetView({4, 4})->gameObject();
    // Either piece may be the start of the shown drag. After the swap, "other" is the one the hand
    // is resting on and "one" is where it has to return.
    if (HandDistanceTo(one) < HandDistanceTo(other)) std::swap(one, other);
    EXPECT_LT(HandDistanceTo(other), 20) << "resting where the drag ends";
    const double wait = Engine::Time::secondsUntilRequestedFrame();
    EXPECT_GT(wait, 0.1);
    EXPECT_LT(wait, 0.4) << "the end of the pause";
    // Passes exactly the requested time without running frames, then runs a single one. Had the
    // guide asked for its frame too early, the hand would still be resting on the other piece.
    Engine::Clock::BeginIdleWait();  // the window sleeps through it
    Engine::Clock::AdvanceRealTime(wait);
    RunFrames(1);
    EXPECT_LT(HandDistanceTo(one), 20) << "back where the drag starts, on time";
}

// With this pivot 97 of the hand's 100 units hang below the fingertip. Pointing at the button's
// centre, 70 above the edge, an upright hand would reach down to -27, so the guide has to place it
// differently while the fingertip stays on the button.
TEST_F(BoardGuideTest, TheHandStaysWholeOnTheScreenOverATargetAtTheBottomEdge) {
    StartWith(Board(At(1, 0, 0)), int(BoardGuide::Step::OpenMakeover));
    mBoard->MakeOverButton->SetAnchoredPosition({300, 70});                 // 30 to 110 above the bottom edge
    mHand->GetComponent<Engine::RectTransform>()->SetPivot({0.4f, 0.97f});  // the fingertip, as in the game
    // Every frame of a second is checked, not just the resting pose, so that no part of the hand's
    // movement leaves the screen.
    for (int frame = 0; frame < 60; ++frame) {
        RunFrames(1);
        const Engine::Rect hand = mHand->GetComponent<Engine::RectTransform>()->screenRect();
        ASSERT_GE(hand.y, 0) << "frame " << frame;
        ASSERT_TRUE(mBoard->MakeOverButton->screenRect().Contains(mHand->transform().position().xy()))
            << "the fingertip still on the button, frame " << frame;
    }
}

TEST_F(BoardGuideTest, TheOrderStepPointsWhereTheOrdersSayAndEndsWithADelivery) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 0)), int(BoardGuide::Step::FirstOrder));
    const Engine::Vec3 card = mBoard->GetView({1, 0})->transform().position();
    // The callback fills in the hint key and the point to show, and returns true to say there is a
    // target. It captures card by reference, so card has to outlive the frames that call it.
    mGuide->OrderTarget = [&](const char*& hint, Engine::Vec3& at) {
        hint = "guide_order";
        at = card;
        return true;
    };
    RunFrames(1);
    EXPECT_EQ(mGuide->hintKey(), "guide_order");
    EXPECT_LT(HandDistanceTo(mBoard->GetView({1, 0})->gameObject()), 20);
    mGuide->OnOrderDelivered();
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::PackUp);

    // A delivery before the order step finishes the steps before it too.
    Engine::World::Get().Reset();
    Relaunch();
    // The stored step is set back to the first one, so the delivery has to jump over merging and
    // the order step in one go.
    StartWith(Board(At(1, 0, 0)), int(BoardGuide::Step::MakeItem));
    mGuide->OnOrderDelivered();
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::PackUp);
}

// Starts at the first step with a finished piece already there. Packing it must skip making,
// merging and the order as well as finishing the pack-up step itself.
TEST_F(BoardGuideTest, PackingEarlyFinishesTheStepsBeforeIt) {
    StartWith(Board(At(1, 0, 0) + "," + At(13, 4, 4)));
    Tap(CellPos{4, 4});
    mBoard->PackUpSelected();
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::OpenMakeover);
}

// The comparisons are strict, so rectangles that only share an edge do not overlap. A hint
// starting exactly at the board's top edge counts as clear of it.
bool Overlap(const Engine::Rect& a, const Engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(BoardGuideTest, TheHintNeverCoversACellWhereverTheHandPoints) {
    // Targets at the bottom, the middle and the top of the board, then the makeover button.
    StartWith(Board(At(1, 3, 0) + "," + At(11, 0, 4) + "," + At(11, 6, 8)));
    // Gives the panel a definite size, so that the overlap checks measure a real area.
    mGuide->HintPanel->GetComponent<Engine::RectTransform>()->SetSizeDelta({500, 80});
    RunFrames(1);
    const Engine::Rect board = mBoard->ElementParent->screenRect();
    auto hint = [&] { return mGuide->HintPanel->GetComponent<Engine::RectTransform>()->screenRect(); };
    EXPECT_EQ(mGuide->hintKey(), "guide_make_item");
    EXPECT_FALSE(Overlap(hint(), board));
    EXPECT_NEAR(hint().y, board.y + board.height, 1) << "just above the board";
    // Reports a drop without making one, which ends the first step and leaves the board as it was
    // laid out.
    mGuide->OnBoardChange(BoardChange::Dropped);
    RunFrames(2);
    EXPECT_EQ(mGuide->hintKey(), "guide_merge");
    EXPECT_FALSE(Overlap(hint(), board));

    // Given a place of its own, it stands there, beside the pack-up button when that shows.
    Engine::GameObject* area = Engine::CreateUIObject("Area", Engine::World::Get().Find("Canvas"), {}, {700, 84});
    auto* areaRect = area->GetComponent<Engine::RectTransform>();
    // Both anchors in the corner make the anchored position count from the canvas's bottom left.
    // With a centred pivot the area covers x 10 to 710 and y 1058 to 1142.
    areaRect->SetAnchors({0, 0}, {0, 0});
    areaRect->SetAnchoredPosition({360, 1100});
    mGuide->HintArea = areaRect;
    RunFrames(1);
    EXPECT_EQ(hint(), areaRect->screenRect());
    auto* packup = mPackup->GetComponent<Engine::RectTransform>();
    packup->SetAnchors({0, 0}, {0, 0});
    packup->SetSizeDelta({190, 72});
    // With a centred pivot the button covers x 505 to 695 of the area, which leaves 495 free on
    // its left, enough for the width of more than 300 asked for below.
    packup->SetAnchoredPosition({600, 1100});
    mPackup->SetActive(true);
    RunFrames(1);
    EXPECT_FALSE(Overlap(hint(), packup->screenRect()));
    EXPECT_GT(hint().width, 300);

    // A hand pointing at something just above that place reaches into it: the text stands beside it.
    mPackup->SetActive(false);
    mGuide->Dismiss();  // to the order step
    mGuide->OrderTarget = [](const char*& key, Engine::Vec3& at) {
        key = "guide_deliver";
        // The point is 18 above the area's top edge. The hand, 80 by 100 around its centre, covers
        // x 160 to 240 and y 1110 to 1210, so it reaches 32 into the area. That leaves 150 free on
        // the left and 470 on the right.
        at = {200, 1160, 0};
        return true;
    };
    RunFrames(2);
    ASSERT_EQ(mGuide->hintKey(), "guide_deliver");
    const Engine::Rect hand = mHand->GetComponent<Engine::RectTransform>()->screenRect();
    // A precondition: if the hand did not reach into the area, the two checks after it would pass
    // without proving anything.
    ASSERT_TRUE(Overlap(hand, areaRect->screenRect()));
    EXPECT_FALSE(Overlap(hint(), hand));
    EXPECT_GT(hint().x, hand.x) << "on the wider side, to the right";
}

TEST_F(BoardGuideTest, TheHintLeavesTheInfoBarToAnItemTheOrdersAskedToSee) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 0)));
    EXPECT_TRUE(mGuide->HintPanel->activeSelf());
    // Id 12 is not on the board here; it is only shown in the info bar. Selecting a piece of the
    // player's own afterwards gives the hint its place back.
    mBoard->ShowWanted(12);
    RunFrames(1);
    EXPECT_FALSE(mGuide->HintPanel->activeSelf());
    EXPECT_TRUE(mHand->activeSelf()) << "the hand still shows the step";
    Tap(CellPos{1, 0});
    EXPECT_TRUE(mGuide->HintPanel->activeSelf());
}

TEST_F(BoardGuideTest, ATapOnTheHintOrTimeEndsAStepForGood) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 0) + "," + At(11, 3, 3)));
    EXPECT_EQ(mGuide->hintKey(), "guide_make_item");
    mGuide->Dismiss();
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::Merge);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt(BoardGuide::kStepKey, -1), 1);
    RunFrames(1);
    EXPECT_EQ(mGuide->hintKey(), "guide_merge");

    // Shown long enough without being done, the step ends by itself.
    RunFrames(int(BoardGuide::kStepSeconds * 60) - 30);
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::Merge);
    RunFrames(60);
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::FirstOrder);
    RelaunchAndBuild();
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::FirstOrder) << "not shown again after a relaunch";
}

TEST_F(BoardGuideTest, ItStandsAsideWhileAMessageBoxIsOpenAndWaitsQuietlyForAFinishedPiece) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 0)), int(BoardGuide::Step::PackUp));
    EXPECT_FALSE(mHand->activeSelf()) << "no finished piece yet: nothing to point at, nothing to say";
    EXPECT_EQ(mGuide->hintKey(), "");

    Engine::World::Get().Reset();
    Relaunch();
    StartWith(Board(At(1, 0, 0) + "," + At(13, 4, 4)), int(BoardGuide::Step::PackUp));
    EXPECT_TRUE(mHand->activeSelf());
    Common::UI::MessageBoxController::ShowMessage("No Space!", Callback<bool>(), "", "");
    // A second longer than a step may last, so the step would have ended by itself if its time ran
    // on behind the box.
    RunFrames(int(BoardGuide::kStepSeconds * 60) + 60);
    EXPECT_FALSE(mHand->activeSelf());
    EXPECT_FALSE(mGuide->HintPanel->activeSelf());
    EXPECT_EQ(mGuide->step(), BoardGuide::Step::PackUp) << "time behind the box does not count";
}

TEST_F(BoardGuideTest, AMergeablePairPulsesAfterFiveSecondsWithoutInput) {
    // The 12 has no partner, so only the two 11s may pulse. The guide is already done, which
    // leaves the idle hint on its own.
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 1) + "," + At(12, 3, 3) + "," + At(11, 5, 5)),
              int(BoardGuide::Step::Done));
    // A tap every four seconds keeps it still.
    for (int i = 0; i < 3; ++i) {
        // Three rounds make twelve seconds in all, well over the idle time, so the picture stays
        // still only if each tap starts the count again.
        RunFrames(4 * 60);
        EXPECT_EQ(PictureScale({1, 1}), 1);
        Tap(CellPos{3, 3});
    }
    // A quarter of a second past the idle time, to catch the pictures while they are enlarged.
    RunFrames(int(BoardGuide::kIdleSeconds * 60) + 15);
    EXPECT_GT(PictureScale({1, 1}), 1.02f);
    EXPECT_GT(PictureScale({5, 5}), 1.02f);
    EXPECT_EQ(PictureScale({3, 3}), 1);
    RunFrames(90);
    EXPECT_EQ(PictureScale({1, 1}), 1);  // a few beats, then still again
}

TEST_F(BoardGuideTest, TheHintRestsAfterThreePulsesUntilThePlayerPressesOrDrags) {
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 1) + "," + At(12, 3, 3) + "," + At(11, 5, 5)),
              int(BoardGuide::Step::Done));
    // Pulses of the pair's picture seen over `seconds` of frames: a pulse is a run of beats after a second still.
    auto pulsesWithin = [&](int seconds) {
        // Starting at 60 still frames lets a beat on the very first frame count as a new pulse.
        int pulses = 0, stillFrames = 60;
        for (int frame = 0; frame < seconds * 60; ++frame) {
            RunFrames(1);
            if (PictureScale({1, 1}) <= 1.001f) {
                ++stillFrames;
                continue;
            }
            // Adds one only when the scale rises after at least 60 still frames. The short dips
            // between the beats of one pulse, say ten frames long, therefore do not split it in
            // two.
            pulses += stillFrames >= 60;
            stillFrames = 0;
        }
        return pulses;
    };
    EXPECT_EQ(pulsesWithin(60), BoardGuide::kPulsesUntilRest) << "a minute untouched: a few pulses, then still";

    // The mouse passing over the window is not the player at work.
    for (int i = 0; i <= 20; ++i)
        Engine::Input::SimulatePointerMove(Screen(CellPos{0, 0}) + Engine::Vec2{20.f * i, 7.f * i});
    // Twenty seconds is several times the idle time, so a hint woken by the pointer moves would
    // show up here.
    EXPECT_EQ(pulsesWithin(20), 0);

    Tap(CellPos{3, 3});
    EXPECT_EQ(pulsesWithin(60), BoardGuide::kPulsesUntilRest) << "a tap wakes it";

    // A slow drag held longer than the idle time is input all along, and its end starts the count again.
    const Engine::Vec2 from = Screen(CellPos{3, 3}), to = Screen(CellPos{4, 4});
    Engine::Input::SimulatePointerDown(from);
    int beats = 0;
    for (int frame = 1; frame <= 8 * 60; ++frame) {
        // Moves the pointer a 480th of the way each frame, so there is input throughout the eight
        // seconds and it reaches the target cell exactly on the last frame.
        Engine::Input::SimulatePointerMove(from + (to - from) * (frame / (8 * 60.f)));
        RunFrames(1);
        beats += PictureScale({1, 1}) > 1.001f;
    }
    Engine::Input::SimulatePointerUp(to);
    RunFrames(1);
    EXPECT_EQ(beats, 0);
    EXPECT_EQ(Shown({4, 4}), 12) << "the drag moved the piece";
    // Six seconds have room for the full idle wait and the start of one pulse.
    EXPECT_EQ(pulsesWithin(6), 1);
}

TEST_F(BoardGuideTest, ChainShowsTheLevelsMadeAndSilhouettesForTheRest) {
    for (const char* res : {"bud", "leaf", "rose"}) mRoot->WritePng(std::string("Elements/") + res, 8, 8);
    // Writes the row as text, one entry per icon: substr(9) cuts off "Elements/", then "+" marks
    // an icon in plain white, a level already made, and "-" a tinted silhouette.
    auto levels = [&] {
        std::string s;
        for (auto* icon : mChain->icons())
            s += icon->sprite()->path.substr(9) + (icon->color() == Engine::Color::White() ? "+ " : "- ");
        return s;
    };
    StartWith(Board(At(1, 0, 0) + "," + At(11, 1, 1) + "," + At(11, 2, 2)), 4);
    EXPECT_TRUE(mChain->icons().empty());
    Tap(CellPos{1, 1});
    EXPECT_EQ(levels(), "bud+ leaf- rose- ");
    Drag(CellPos{1, 1}, CellPos{2, 2});
    // No tap is needed after the merge: the row already shows the new item's chain, with its level
    // marked as made.
    EXPECT_EQ(levels(), "bud+ leaf+ rose- ");
    Tap(CellPos{0, 0});
    EXPECT_TRUE(mChain->icons().empty());  // a generator has no chain

    RelaunchAndBuild();
    Tap(CellPos{2, 2});
    // Both buds went into the merge, so "bud+" can only come from the stored list and not from the
    // board.
    EXPECT_EQ(levels(), "bud+ leaf+ rose- ");  // what was made stays known

    // A damaged list is kept aside and starts again from what is on the board.
    Common::Base::LocalDataManager::SetString(DiscoveredElements::kKey, "[11,");  // written to the store
    RelaunchAndBuild();
    Tap(CellPos{2, 2});
    // Only the generator and the leaf are on the board, so the bud is forgotten. The unreadable
    // text is kept unchanged under the second key.
    EXPECT_EQ(levels(), "bud- leaf+ rose- ");
    EXPECT_EQ(Engine::PlayerPrefs::GetString(DiscoveredElements::kDamagedKey, ""), "[11,");
}

}  // namespace
