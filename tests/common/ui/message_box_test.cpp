// The message box: answers through its callback once, keeps or replaces its labels, closes itself.
#include <gtest/gtest.h>

#include "common/table/localization_manager.h"
#include "common/ui/message_box_controller.h"
#include "common/ui/message_box_prefab.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using Common::UI::MessageBoxController;

namespace {

// Collects the answers of Recorder's callback in answers, so one comparison checks both the value
// and how often the callback ran.
class MessageBox : public UiTest::UiTestBase {
protected:
    // A missing object fails the test here but yields a zero point, so the test goes on to its
    // other checks instead of reading through null.
    Vec2 Center(const std::string& path) {
        GameObject* go = World::Get().Find(path);
        EXPECT_NE(go, nullptr) << path;
        return go ? go->GetComponent<RectTransform>()->screenRect().center() : Vec2{};
    }
    std::string TextAt(const std::string& path) {
        GameObject* go = World::Get().Find(path);
        return go ? go->GetComponent<Text>()->text() : "<none>";
    }
    // Looks at scene roots alone, so a box counts while its controller sits on a root object; the
    // comparison adds 1 or 0.
    int Boxes() {
        int n = 0;
        for (auto* root : World::Get().rootObjects()) n += root->GetComponent<MessageBoxController>() != nullptr;
        return n;
    }
    // The callback holds a pointer to this fixture, so it may not run after the test has ended.
    Callback<bool> Recorder() {
        return [this](bool yes) { answers.push_back(yes); };
    }
    // Past the moments in which a fresh box ignores taps.
    void Settle() { RunFrames(20); }
    bool Shown(const std::string& path) {
        GameObject* go = World::Get().Find(path);
        return go && go->activeInHierarchy();
    }
    std::vector<bool> answers;
};

TEST_F(MessageBox, EachControlAnswersOnceAndTheBoxGoes) {
    const struct {
        const char* button;
        std::vector<bool> expected;
    } cases[] = {
        {"MessageBox/Panel/ButtonYes", {true}},
        {"MessageBox/Panel/ButtonNo", {false}},
        {"MessageBox/Panel/ButtonClose", {}},
    };
    // Each pass opens its own box, and the one before has to be gone by then, since all three are
    // found by the same path. Close leaves the list empty: the box goes without calling back,
    // which differs from an answer of false.
    for (auto& c : cases) {
        answers.clear();
        MessageBoxController::ShowMessage("Need More Energy!", Recorder(), "", "");
        Settle();
        EXPECT_EQ(TextAt("MessageBox/Panel/TextMessage"), "Need More Energy!");
        Tap(Center(c.button));
        EXPECT_EQ(answers, c.expected) << c.button;
        EXPECT_EQ(Boxes(), 0) << c.button;
    }
}

TEST_F(MessageBox, EmptyLabelsKeepTheTemplatesOwn) {
    MessageBoxController::ShowMessage("No Space!", nullptr, "", "");
    EXPECT_EQ(TextAt("MessageBox/Panel/ButtonYes/Text"), "OK");
    EXPECT_EQ(TextAt("MessageBox/Panel/ButtonNo/Text"), "Cancel");
    // The first box has to go at once: both are found by the name MessageBox, and the labels below
    // must be read from the second.
    DestroyImmediate(World::Get().Find("MessageBox"));
    MessageBoxController::ShowMessage("Need More Energy!", nullptr, "+10", "");
    EXPECT_EQ(TextAt("MessageBox/Panel/ButtonYes/Text"), "+10");
    EXPECT_EQ(TextAt("MessageBox/Panel/ButtonNo/Text"), "Cancel");
}

TEST_F(MessageBox, TwoTapsInOneFrameAnswerOnce) {
    MessageBoxController::ShowMessage("Need More Energy!", Recorder(), "+10", "");
    Settle();
    const Vec2 yes = Center("MessageBox/Panel/ButtonYes");
    // Two whole taps are fed in before the single frame below, so the box has had no frame between
    // them in which to go away.
    for (int i = 0; i < 2; ++i) {
        Input::SimulatePointerDown(yes, 0);
        Input::SimulatePointerUp(yes, 0);
    }
    RunFrames(1);
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(MessageBox, WithoutACallbackItIsANoticeWithOneOk) {
    MessageBoxController::ShowMessage("No Space!", nullptr, "", "");
    Settle();
    EXPECT_TRUE(Shown("MessageBox/Panel/ButtonYes"));
    EXPECT_FALSE(Shown("MessageBox/Panel/ButtonNo"));
    EXPECT_FALSE(Shown("MessageBox/Panel/ButtonClose"));
    EXPECT_FLOAT_EQ(Center("MessageBox/Panel/ButtonYes").x, Center("MessageBox/Panel").x);
    Tap(Center("MessageBox/Panel/ButtonYes"));
    EXPECT_EQ(Boxes(), 0);
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(MessageBox, ACallbackMayOpenTheNextBox) {
    MessageBoxController::ShowMessage(
        "first", [](bool) { MessageBoxController::ShowMessage("second", nullptr, "", ""); }, "", "");
    Settle();
    Tap(Center("MessageBox/Panel/ButtonYes"));
    // One box means that the first has gone and that its closing did not take along the one opened
    // inside its callback.
    EXPECT_EQ(Boxes(), 1);
    EXPECT_EQ(TextAt("MessageBox/Panel/TextMessage"), "second");
}

// The energy box opens over the generator a player is tapping: a quick second tap meant for the
// generator must not answer it.
TEST_F(MessageBox, AFreshBoxIgnoresTapsForItsFirstMoments) {
    MessageBoxController::ShowMessage("Need More Energy!", Recorder(), "+10", "");
    RunFrames(1);
    const Vec2 yes = Center("MessageBox/Panel/ButtonYes");
    Tap(yes);
    RunFrames(8);  // 0.15 s after opening
    Tap(yes);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(Boxes(), 1);
    RunFrames(9);  // past 0.3 s
    Tap(yes);
    // A single answer after three taps: the two early ones were dropped, not kept back and
    // delivered later.
    EXPECT_EQ(answers, (std::vector<bool>{true}));
    EXPECT_EQ(Boxes(), 0);
}

TEST_F(MessageBox, TheTemplatesLabelsAreInThePlayersLanguage) {
    const struct {
        SystemLanguage language;
        const char *ok, *cancel;
    } cases[] = {{SystemLanguage::English, "OK", "Cancel"},
                 {SystemLanguage::ChineseSimplified, "确定", "取消"},
                 {SystemLanguage::ChineseTraditional, "確定", "取消"}};
    for (const auto& c : cases) {
        Common::Table::LocalizationManager::GetInstance()->SetLanguage(c.language);
        MessageBoxController::ShowMessage("?", Recorder(), "", "");
        EXPECT_EQ(TextAt("MessageBox/Panel/ButtonYes/Text"), c.ok);
        EXPECT_EQ(TextAt("MessageBox/Panel/ButtonNo/Text"), c.cancel);
        DestroyImmediate(World::Get().Find("MessageBox"));
    }
    // The manager is shared through GetInstance, so English goes back in for tests that expect
    // "OK" and "Cancel".
    Common::Table::LocalizationManager::GetInstance()->SetLanguage(SystemLanguage::English);
}

TEST_F(MessageBox, TheBoxKeepsTapsFromTheScreenBeneath) {
    Canvas* screen = CreateCanvas("Screen");
    GameObject* under = UiTest::Box("Under", screen->gameObject(), {0, 0, 720, 1280}, "c");
    (void)under;
    MessageBoxController::ShowMessage("No Space!", nullptr, "", "");
    Settle();
    Tap({20, 20});  // outside the panel, on the mask
    EXPECT_TRUE(UiTest::gReports.empty());
    EXPECT_EQ(Boxes(), 1);
}

TEST_F(MessageBox, OnAScreenWiderThanTheCanvasTheDimStillCoversEverything) {
    Screen::SetSize(1280, 720);
    MessageBoxController::ShowMessage("No Space!", Callback<bool>(), "", "");
    Settle();
    // The points lie beside the panel: near the two left corners, at the right edge and near the
    // middle of one long edge.
    for (Vec2 at : {Vec2{5, 5}, Vec2{5, 715}, Vec2{1275, 360}, Vec2{640, 700}}) {
        GameObject* hit = EventSystem::current().Raycast(at);
        ASSERT_NE(hit, nullptr) << at.x << "," << at.y;
        EXPECT_EQ(hit->name(), "Mask") << "nothing beside the box takes the tap at " << at.x << "," << at.y;
    }
}

}  // namespace
