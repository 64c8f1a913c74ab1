// The merge screen's info text: the whole bar while no Pack Up button shows, short of it while it does.
#include "app/scenes/info_text_width.h"

#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

namespace {

// Fits a text beside a button with App::FitInfoTextBeside, then toggles the button and reads the
// text's screen rectangle after a frame.
class InfoTextWidthTest : public TestSupport::EngineTest {};

TEST_F(InfoTextWidthTest, TheTextWidensWhileTheButtonIsAway) {
    Engine::Screen::SetSize(720, 1280);
    Engine::GameObject* canvas = Engine::CreateCanvas("Canvas")->gameObject();
    Engine::GameObject* text = Engine::CreateUIObject("InfoText", canvas, {-100, 0}, {480, 76});  // 20..500
    // Centred at 360 + 245 = 605, it covers 510..700: the 480 wide text stops 10 short of it, the
    // 680 wide one reaches 700.
    Engine::GameObject* button = Engine::CreateUIObject("PackupButton", canvas, {245, 0}, {190, 72});
    button->SetActive(false);
    App::FitInfoTextBeside(text, {button}, 680, 480);
    auto* rect = text->GetComponent<Engine::RectTransform>();

    // Hidden comes twice, so the text must also grow back after it was narrowed, with its left
    // edge staying at 20.
    const struct {
        bool button;
        float left, right;
    } steps[] = {{false, 20, 700}, {true, 20, 500}, {false, 20, 700}};
    for (const auto& s : steps) {
        button->SetActive(s.button);
        RunFrames(1);
        const Engine::Rect r = rect->screenRect();
        EXPECT_FLOAT_EQ(r.x, s.left) << s.button;
        EXPECT_FLOAT_EQ(r.x + r.width, s.right) << s.button;
    }
}

}  // namespace
