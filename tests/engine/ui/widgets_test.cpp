// Buttons, switches, sliders and text entry driven by synthetic pointer and keyboard input.
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

class Widgets : public UiTestBase {
protected:
    // The canvas can be made only after the base has set up the engine and the screen size.
    void SetUp() override {
        UiTestBase::SetUp();
        canvas = CreateCanvas("Canvas")->gameObject();
    }
    GameObject* canvas = nullptr;
};

// The count must stay at 1 through a tap on the disabled button and a tap outside the enabled one,
// which tells the two reasons for ignoring a tap apart.
TEST_F(Widgets, ButtonClicksOnlyWhileInteractable) {
    GameObject* go = Box("Button", canvas, {100, 100, 200, 80});
    auto* button = go->AddComponent<Button>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Tap({150, 140});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // The button covers y 100 to 180, so y 300 misses it.
    Tap({150, 300});  // outside
    EXPECT_EQ(clicks, 1);
}

TEST_F(Widgets, ToggleFlipsAndShowsItsMark) {
    GameObject* go = Box("Toggle", canvas, {100, 100, 80, 80});
    GameObject* mark = Box("Mark", go, {10, 10, 60, 60});
    auto* toggle = go->AddComponent<Toggle>();
    toggle->SetGraphic(mark);
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // Handing over the mark while the toggle is off hides it at once, before any tap.
    EXPECT_FALSE(mark->activeSelf());
    Tap({120, 120});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(mark->activeSelf());
    // The mark covers 110 to 170 on both axes. The first tap at (120, 120) met the toggle itself
    // because the mark was inactive; this one lands on the mark now lying on top.
    Tap({120, 120});  // the mark, a child, passes the click up
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(Widgets, SliderFollowsThePointer) {
    GameObject* go = Box("Slider", canvas, {100, 100, 400, 40});
    GameObject* fill = CreateUIObject("Fill", go);
    auto* slider = go->AddComponent<Slider>();
    slider->SetFillRect(fill->GetComponent<RectTransform>());
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

    // The slider runs from x 100 to 500, so x 400 gives (400 - 100) / 400 = 0.75, times the
    // maximum of 10.
    Input::SimulatePointerDown({400, 120}, 0);  // three quarters: 7.5 rounds to 8
    RunFrames(1);
    EXPECT_EQ(slider->value(), 8);
    // Here (700 - 100) / 400 is 1.5, which is held at 1 and gives 10. The move and the release
    // share a frame, yet the listener hears the new value once.
    Input::SimulatePointerMove({700, 120}, 0);  // past the end: clamped
    Input::SimulatePointerUp({700, 120}, 0);
    RunFrames(1);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(seen, (std::vector<float>{8, 10}));
    // At the maximum the fill covers the whole slider.
    EXPECT_EQ(fill->GetComponent<RectTransform>()->screenRect(), (Rect{100, 100, 400, 40}));
    // Values set from code are clamped like dragged ones; the lower end is 0 as no minimum was
    // set.
    slider->SetValue(-3);
    EXPECT_EQ(slider->value(), 0);
}

TEST_F(Widgets, InputFieldTakesTypedTextWhileSelected) {
    GameObject* go = Box("Field", canvas, {100, 100, 400, 60});
    GameObject* label = CreateUIObject("Label", go);
    auto* shown = label->AddComponent<Text>();
    GameObject* hint = CreateUIObject("Hint", go);
    auto* field = go->AddComponent<InputField>();
    field->SetTextComponent(shown);
    field->SetPlaceholder(hint);
    field->SetCharacterLimit(6);
    std::vector<std::string> ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended.push_back(s); });

    // Text typed without a selected field is dropped, not kept for the field that is selected
    // later.
    Input::SimulateText("ignored");  // nothing is selected yet
    RunFrames(1);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(hint->activeSelf());

    Tap({200, 130});
    EXPECT_TRUE(field->isFocused());
    Input::SimulateText("h\xC3\xA9llo");  // "héllo"
    RunFrames(1);
    // Backspace must take off a whole character. The five typed characters become four, which are
    // five bytes because é takes two.
    Input::SimulateKeyDown(KeyCode::Backspace);
    Input::SimulateKeyUp(KeyCode::Backspace);
    RunFrames(1);
    EXPECT_EQ(field->text(), "h\xC3\xA9ll");
    EXPECT_EQ(shown->text(), "h\xC3\xA9ll");
    EXPECT_FALSE(hint->activeSelf());

    // The limit of 6 counts characters, not bytes: four are there, so two of these three-byte
    // characters go in and the third is dropped.
    Input::SimulateText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");  // three characters; two fit the limit
    RunFrames(1);
    EXPECT_EQ(field->text(), "h\xC3\xA9ll\xE6\x97\xA5\xE6\x9C\xAC");

    // Return ends the editing: focus and selection are cleared, and the listener gets the final
    // text exactly once.
    Input::SimulateKeyDown(KeyCode::Return);
    RunFrames(1);
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(EventSystem::current().currentSelectedGameObject(), nullptr);
    EXPECT_EQ(ended, (std::vector<std::string>{"h\xC3\xA9ll\xE6\x97\xA5\xE6\x9C\xAC"}));
}

}  // namespace
