/*
 * Checks the helpers of Util, mostly through tables of inputs and expected results. The parsing,
 * colour, base64 and id tests call Util directly and need no engine. The UtilWorldTest cases
 * create objects in the fixture's world and step it with RunFrames, since deferred destruction and
 * simulated input are checked after a frame has run. Some first set the screen size or platform
 * that the result depends on.
 */
#include "common/ui/util.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

using Common::UI::ColorFormatError;
using Common::UI::Util;
using Common::Util::Base64FormatError;
using Engine::Color;
using Engine::Vec2;

namespace {

::testing::AssertionResult SameColor(Color expected, Color actual) {
    // Neighbouring colour levels are 1/255, about 0.0039, apart, so this absorbs float rounding
    // yet still fails a channel that is off by one level.
    const float eps = 1e-5f;
    if (std::abs(expected.r - actual.r) < eps && std::abs(expected.g - actual.g) < eps &&
        std::abs(expected.b - actual.b) < eps && std::abs(expected.a - actual.a) < eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected (" << expected.r << ", " << expected.g << ", " << expected.b
                                         << ", " << expected.a << ") got (" << actual.r << ", " << actual.g << ", "
                                         << actual.b << ", " << actual.a << ")";
}

class UtilWorldTest : public TestSupport::EngineTest {};

}  // namespace

// A part has one to three digits, so leading zeros pass (002, 099) while a fourth digit fails even
// for a small value (0004). One trailing newline is tolerated; a second one, a carriage return or
// a space is not.
TEST(UtilIsIP, MatchesFourNumbersUpTo255) {
    const std::pair<const char*, bool> cases[] = {
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"192.168.1.20", true},
        {"01.002.3.4", true},
        {"249.250.199.099", true},
        {"10.0.0.1\n", true},
        {"256.1.1.1", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"1.2.3.4\n\n", false},
        {"1.2.3.4\r\n", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"1..2.3", false},
        {"1.2.3.0004", false},
        {"1.2.3.", false},
        {"", false},
        {"a.b.c.d", false},
        {"1.2.3.4\n5", false},
        {"300.2.3.4", false},
    };
    for (auto& [text, expected] : cases) EXPECT_EQ(Util::IsIP(text), expected) << '"' << text << '"';
}

// The text is read as one 32-bit number with red in the top byte and alpha in the lowest. Missing
// digits count as zeros on the left: ff8000 becomes 00ff8000, so red is 0, green 255, blue 128 and
// alpha 0.
TEST(UtilColor, ReadsRRGGBBAAWithOrWithoutHash) {
    const std::pair<const char*, Color> cases[] = {
        {"#FF000080", {1, 0, 0, 128 / 255.0f}},  {"ff0000ff", {1, 0, 0, 1}},
        {"#ff8000", {0, 1, 128 / 255.0f, 0}},  // six digits read as 00RRGGBB
        {"##00ff00ff#", {0, 1, 0, 1}},         // every '#' goes once the text starts with one
        {"  0000ff40 ", {0, 0, 1, 64 / 255.0f}}, {"0", {0, 0, 0, 0}},
        {"000000000FFFFFFFF", {1, 1, 1, 1}},  // leading zeros are not significant
    };
    for (auto& [text, expected] : cases) EXPECT_TRUE(SameColor(expected, Util::StrToColorRGBA(text))) << text;
    // Nine significant digits do not fit 32 bits, and a '#' at the end is dropped only when the
    // text also starts with one.
    for (const char* bad : {"", "#", "red", "1FF0000FF", "0xff0000ff", "ff 00", "ff0000ff#"})
        EXPECT_THROW(Util::StrToColorRGBA(bad), ColorFormatError) << bad;
}

// Hue is in degrees; saturation and value run from 0 to 255. Hue 30 is halfway from red to yellow,
// hence green 0.5, and with saturation 0 a value of 102 gives grey at 102/255 = 0.4. Hues of 360
// or below 0 are not wrapped but give opaque black.
TEST(UtilColor, HsvSectorsAndOutOfRangeHues) {
    const struct {
        float h, s, v;
        Color expected;
    } cases[] = {
        {0, 255, 255, {1, 0, 0, 1}},
        {120, 255, 255, {0, 1, 0, 1}},
        {240, 255, 255, {0, 0, 1, 1}},
        {60, 255, 255, {1, 1, 0, 1}},
        {300, 255, 255, {1, 0, 1, 1}},
        {30, 255, 255, {1, 0.5f, 0, 1}},
        {359.9f, 0, 102, {0.4f, 0.4f, 0.4f, 1}},
        {360, 255, 255, {0, 0, 0, 1}},
        {-1, 255, 255, {0, 0, 0, 1}},
    };
    for (auto& c : cases) EXPECT_TRUE(SameColor(c.expected, Util::HSVToRGB(c.h, c.s, c.v))) << c.h;
}

TEST(UtilBase64, TextRoundTripsThroughItsUtf8) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"hello", "aGVsbG8="},
        {"\xE4\xB8\xAD\xE6\x96\x87", "5Lit5paH"},
        {"a-b+c/d", "YS1iK2MvZA=="},
    };
    for (auto& [text, encoded] : cases) {
        EXPECT_EQ(Util::NormalToBase64(text), encoded);
        EXPECT_EQ(Util::Base64ToNormal(encoded), text);
    }
    EXPECT_EQ(Util::Base64ToNormal("/w=="), "\xEF\xBF\xBD") << "a lone 0xFF byte reads as U+FFFD";
    EXPECT_THROW(Util::Base64ToNormal("not base64!"), Base64FormatError);
}

TEST(UtilIds, UuidsAreThirtyTwoLowerCaseHexDigitsAndDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string id = Util::getNewUUID();
        ASSERT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        // Without hyphens the version digit sits at index 12, behind the first 8 + 4 digits.
        EXPECT_EQ(id[12], '4') << "version 4";
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(Util::V3toV2({1, 2, 3}), Vec2(1, 2));
    EXPECT_EQ(Util::V2toV3({1, 2}), Engine::Vec3(1, 2, 0));
}

TEST_F(UtilWorldTest, RemoveAllChildrenDestroysEachChildAtTheEndOfTheFrame) {
    auto* parent = Engine::GameObject::Create("list");
    for (int i = 0; i < 3; ++i) Engine::GameObject::Create("item", parent);
    Engine::GameObject::Create("other");
    Util::RemoveAllChildren(parent);
    EXPECT_EQ(parent->childCount(), 3u) << "destruction waits for the end of the frame";
    RunFrames(1);
    EXPECT_EQ(parent->childCount(), 0u);
    EXPECT_NE(Engine::World::Get().Find("other"), nullptr);
    Util::RemoveAllChildren(nullptr);
}

TEST_F(UtilWorldTest, ScreenPointsAsWorldPoints) {
    Engine::Screen::SetSize(720, 1280);
    // The conversions accept this local type, so they need nothing from a camera beyond
    // orthographicSize() and transform().
    struct Camera {
        Engine::GameObject* object;
        float size;
        float orthographicSize() const { return size; }
        Engine::Transform& transform() const { return object->transform(); }
    } camera{Engine::GameObject::Create("camera"), 6.4f};
    camera.object->transform().SetPosition({3, -2, -10});
    EXPECT_EQ(Util::ScreenToWorldForPos({360, 640}, camera), Vec2(3, -2)) << "the screen centre is the camera";
    // The size 6.4 is half the view height, so 1280 pixels span 12.8 units and one pixel is 0.01.
    // The point lies 100 pixels right of and above the centre, which adds (1, 1) to the camera's
    // (3, -2).
    EXPECT_EQ(Util::ScreenToWorldForPos({460, 740}, camera), Vec2(4, -1));
    // Converts a distance: the same 0.01 scale, without the camera position.
    EXPECT_EQ(Util::ScreenToWorld({100, -50}, camera), Vec2(1, -0.5f));
}

TEST_F(UtilWorldTest, TouchDevicesAreAndroidAndIPhone) {
    using Engine::RuntimePlatform;
    const std::pair<RuntimePlatform, bool> cases[] = {{RuntimePlatform::Android, true},
                                                      {RuntimePlatform::IPhonePlayer, true},
                                                      {RuntimePlatform::LinuxPlayer, false},
                                                      {RuntimePlatform::WindowsPlayer, false}};
    const RuntimePlatform before = Engine::Application::platform();
    for (auto& [platform, touch] : cases) {
        Engine::Application::SetPlatform(platform);
        EXPECT_EQ(Util::IsTouchDevice(), touch);
    }
    // Puts the earlier platform back for later tests. A failed EXPECT does not return, so this
    // line is still reached.
    Engine::Application::SetPlatform(before);
}

TEST_F(UtilWorldTest, PointerOverInterfaceFollowsTheHitTest) {
    Engine::Screen::SetSize(720, 1280);
    Engine::EventSystem::current().Reset();
    auto* canvas = Engine::CreateCanvas("canvas");
    auto* panel = Engine::CreateUIObject("panel", canvas->gameObject(), {0, 0}, {200, 200});
    panel->AddComponent<Engine::Image>();
    RunFrames(1);
    EXPECT_TRUE(Util::IsPointerOverUIObject(Vec2{360, 640}));
    EXPECT_FALSE(Util::IsPointerOverUIObject(Vec2{20, 20}));

    Engine::Input::SimulatePointerMove({360, 640});
    RunFrames(1);
    EXPECT_TRUE(Util::IsPointerOverUIObject());
    Engine::Input::SimulatePointerMove({20, 20});
    RunFrames(1);
    EXPECT_FALSE(Util::IsPointerOverUIObject());

    // The pointer still rests at (20, 20), off the panel, so only this finger can turn the result
    // true.
    Engine::Input::SimulatePointerDown({350, 630}, 1);  // a second finger on the panel
    RunFrames(1);
    EXPECT_TRUE(Util::IsPointerOverUIObject()) << "a touch over the interface counts";
    Engine::Input::SimulatePointerUp({350, 630}, 1);
    RunFrames(2);
    EXPECT_FALSE(Util::IsPointerOverUIObject());
}
