/*
 * Checks the frame-rate counter, the forced test language, the on/off switch widget and the target
 * frame rate, by building small object trees and stepping frames of known length. Components are
 * wired first and take effect in the first RunFrames after that. The counter adds up frames until
 * its interval is over, then writes the text and colour and begins again.
 */
#include <gtest/gtest.h>

#include "common/table/localization_manager.h"
#include "common/ui/debug_application_config.h"
#include "common/ui/debug_canvas_controller.h"
#include "common/ui/debug_canvas_setup.h"
#include "common/ui/debug_switch_controller.h"
#include "tests/support/engine_fixture.h"

using namespace Common::UI;
using Engine::Color;

namespace {

// Holds the counter's text object, which starts as "--" so a test can tell whether the counter has
// written yet.
class DebugOverlayTest : public TestSupport::EngineTest {
protected:
    // Builds a canvas with an FPS child and sets the fields before the first frame. Each call
    // replaces mText, which is needed after a world reset because the old text is gone.
    DebugCanvasController* MakeCounter(bool show, float interval = 0.5f) {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("DebugCanvas");
        mText = Engine::GameObject::Create("FPS", go)->AddComponent<Engine::Text>();
        mText->SetText("--");
        auto* debug = go->AddComponent<DebugCanvasController>();
        debug->FPSText = mText;
        debug->showFPS = show;
        debug->FPSUpdateInterval = interval;
        return debug;
    }
    Engine::Text* mText = nullptr;
};

// The rate is the frame count divided by the nominal interval, not by the time measured: 30 frames
// of 0.0167 s last 0.501 s, and 30 / 0.5 gives 60.00. The cases at exactly 30 and 10 fix the
// colour limits: 30 is already green and 10 is already yellow, while 8 is red.
TEST_F(DebugOverlayTest, CounterShowsTheRateOfEachIntervalInItsColour) {
    const Color red{1, 0, 0, 1}, yellow{1, 0.92f, 0.016f, 1}, green{0, 1, 0, 1};
    struct Case {
        int frames;
        double step;  // a little over interval / frames, so the interval ends on that frame
        const char* text;
        Color color;
    };
    for (const Case& c :
         {Case{30, 0.0167, "60.00 FPS", green}, Case{12, 0.0417, "24.00 FPS", yellow}, Case{4, 0.126, "8.00 FPS", red},
          Case{15, 0.0334, "30.00 FPS", green}, Case{5, 0.1001, "10.00 FPS", yellow}}) {
        Engine::World::Get().Reset();
        MakeCounter(true);
        RunFrames(c.frames - 1, c.step);  // the first of them starts the counter and counts
        EXPECT_EQ(mText->text(), "--") << c.text << ": the interval is not over yet";
        RunFrames(1, c.step);
        EXPECT_EQ(mText->text(), c.text);
        EXPECT_EQ(mText->color(), c.color) << c.text;
    }
}

TEST_F(DebugOverlayTest, CounterStartsOverAfterEachInterval) {
    MakeCounter(true);
    RunFrames(30, 0.0167);  // 60.00
    // Ten frames of 0.051 s last 0.51 s, and 10 / 0.5 gives 20. Had the first 30 frames still
    // counted, the text would read 80.
    RunFrames(10, 0.051);   // 10 frames in the next half second
    EXPECT_EQ(mText->text(), "20.00 FPS");
}

TEST_F(DebugOverlayTest, HiddenCounterNeverWrites) {
    MakeCounter(false);
    // Four seconds cover eight intervals, so a counter that ran would have written.
    RunFrames(200, 0.02);
    EXPECT_EQ(mText->text(), "--");
}

TEST_F(DebugOverlayTest, TestLanguageForcesTheLocalisationLanguage) {
    // The manager outlives the world reset below, so the language is set at the start and put back
    // to English at the end.
    auto* manager = Common::Table::LocalizationManager::GetInstance();
    manager->SetLanguage(Engine::SystemLanguage::English);
    {
        auto* debug = MakeCounter(false);
        debug->Language = Engine::SystemLanguage::French;  // not TestLanguage: ignored
    }
    RunFrames(1);
    EXPECT_EQ(manager->language(), Engine::SystemLanguage::English);
    Engine::World::Get().Reset();
    {
        // MakeCounter closes its own scope on return. This outer one keeps the object under
        // construction until both language fields are set.
        Engine::BuildScope scope;
        auto* debug = MakeCounter(false);
        debug->TestLanguage = true;
        debug->Language = Engine::SystemLanguage::French;
    }
    RunFrames(1);
    EXPECT_EQ(manager->language(), Engine::SystemLanguage::French);
    EXPECT_EQ(manager->GetLanguageName(), "fr");
    manager->SetLanguage(Engine::SystemLanguage::English);
}

// Builds a switch with an on and an off image and optional texts, and collects in told what its
// callback receives.
class SwitchTest : public TestSupport::EngineTest {
protected:
    SwitchController* Make(bool open, bool withTexts) {
        Engine::BuildScope scope;
        auto* go = Engine::GameObject::Create("Switch");
        mOn = Engine::GameObject::Create("On", go)->AddComponent<Engine::Image>();
        mOff = Engine::GameObject::Create("Off", go)->AddComponent<Engine::Image>();
        auto* sw = go->AddComponent<SwitchController>();
        sw->OpenImage = mOn;
        sw->CloseImage = mOff;
        if (withTexts) {
            mOnText = Engine::GameObject::Create("OnText", go);
            mOffText = Engine::GameObject::Create("OffText", go);
            sw->OpenText = mOnText;
            sw->CloseText = mOffText;
        }
        sw->IsOpen = open;
        sw->SwitchCallback = [this](bool on) { told.push_back(on); };
        return sw;
    }
    // What the player sees: which image and which text are showing.
    std::string Showing() const {
        std::string s = mOn->enabled() ? "on-image" : "";
        if (mOff->enabled()) s += s.empty() ? "off-image" : "+off-image";
        if (mOnText && mOnText->activeSelf()) s += " on-text";
        if (mOffText && mOffText->activeSelf()) s += " off-text";
        return s;
    }
    Engine::Image* mOn = nullptr;
    Engine::Image* mOff = nullptr;
    Engine::GameObject* mOnText = nullptr;
    Engine::GameObject* mOffText = nullptr;
    std::vector<bool> told;
};

TEST_F(SwitchTest, StartShowsTheInitialState) {
    Make(true, true);
    RunFrames(1);
    EXPECT_EQ(Showing(), "on-image on-text");
    Engine::World::Get().Reset();
    // The reset destroyed the texts and Make(false, false) does not assign new ones. Without this,
    // Showing would follow dead pointers.
    mOnText = mOffText = nullptr;
    Make(false, false);
    RunFrames(1);
    EXPECT_EQ(Showing(), "off-image");
    // Showing the initial state at start does not count as a flip, so the callback hears nothing.
    EXPECT_TRUE(told.empty());
}

TEST_F(SwitchTest, UserFlipTellsTheCallbackEveryTime) {
    auto* sw = Make(false, true);
    RunFrames(1);
    sw->OnSwitch();
    EXPECT_EQ(Showing(), "on-image on-text");
    sw->OnSwitch();
    EXPECT_EQ(Showing(), "off-image off-text");
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    sw->SwitchCallback = nullptr;
    sw->OnSwitch();  // no callback: just flips
    EXPECT_TRUE(sw->IsOpen);
}

TEST_F(SwitchTest, SetSwitchShowsButNeverTells) {
    auto* sw = Make(true, true);
    RunFrames(1);
    // Setting the state it already has leaves the display as it was.
    sw->SetSwitch(true);
    EXPECT_EQ(Showing(), "on-image on-text");
    sw->SetSwitch(false);
    EXPECT_EQ(Showing(), "off-image off-text");
    EXPECT_TRUE(told.empty());
}

TEST_F(DebugOverlayTest, ApplicationConfigSetsTheTargetFrameRateAtStart) {
    // Gives a known starting value that differs from 30. The setting belongs to the application,
    // not to the object, so it is restored at the end.
    Engine::Application::SetTargetFrameRate(60);
    {
        Engine::BuildScope scope;
        Engine::GameObject::Create("ApplicationConfig")->AddComponent<ApplicationConfig>()->FrameRate = 30;
    }
    EXPECT_EQ(Engine::Application::targetFrameRate(), 60) << "not before the object starts";
    RunFrames(1);
    EXPECT_EQ(Engine::Application::targetFrameRate(), 30);
    Engine::Application::SetTargetFrameRate(60);
}

TEST_F(DebugOverlayTest, DevelopmentOverlayCountsOnItsOwnCanvasAcrossScenes) {
    auto* debug = Common::UI::CreateDebugCanvas(true);
    RunFrames(30, 0.0167);
    // Stops the test here if the text is missing, since the next lines dereference it.
    ASSERT_TRUE(debug->FPSText);
    EXPECT_EQ(debug->FPSText->text(), "60.00 FPS");
    EXPECT_FALSE(debug->FPSText->raycastTarget());
    Engine::World::Get().DestroySceneObjects();
    EXPECT_EQ(DebugCanvasController::GetInstance(), debug);
    // The text is still found by its path under the canvas, so the child survived along with its
    // parent.
    EXPECT_NE(Engine::World::Get().Find("DebugCanvas/FPS"), nullptr);
}

}  // namespace
