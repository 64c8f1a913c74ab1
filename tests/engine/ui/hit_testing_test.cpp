// Which object a screen point hits: the top-most drawn raycast target.
#include <gtest/gtest.h>

#include "tests/engine/ui/ui_test_support.h"

using namespace Engine;
using namespace UiTest;

namespace {

class HitTesting : public UiTestBase {
protected:
    void SetUp() override {
        UiTestBase::SetUp();
        Canvas* main = CreateCanvas("Main");
        GameObject* m = main->gameObject();
        // A nested canvas that sorts above everything of its parent although it comes first.
        Canvas* popup = CreateCanvas("Popup", 10, m);
        popup->rectTransform()->Stretch();
        Box("Dialog", popup->gameObject(), {600, 1000, 100, 100});
        Box("Bg", m, {0, 0, 720, 1280});
        GameObject* card = Box("Card", m, {100, 100, 200, 200});
        Box("Label", card, {0, 0, 50, 50})->GetComponent<Image>()->SetRaycastTarget(false);
        Box("Hidden", card, {50, 100, 50, 50})->SetActive(false);
        Box("Off", card, {100, 0, 50, 50})->GetComponent<Image>()->SetEnabled(false);
        Box("Later", m, {250, 250, 100, 100});
        GameObject* rotated = Box("Rotated", m, {400, 400, 200, 100});
        rotated->transform().SetLocalEulerAngles({0, 0, 90});  // about its lower-left corner
        Box("Cover", m, {600, 1000, 100, 100});
        // A nested canvas that does not override sorting draws in place.
        Canvas* inlineCanvas = CreateCanvas("Inline", 0, m);
        inlineCanvas->SetOverrideSorting(false);
        inlineCanvas->rectTransform()->Stretch();
        Box("InlineBox", inlineCanvas->gameObject(), {0, 1200, 50, 50});
        // An inactive canvas above all: never hit.
        Canvas* off = CreateCanvas("OffCanvas", 100);
        Box("Blocker", off->gameObject(), {0, 0, 720, 1280});
        off->gameObject()->SetActive(false);
    }
    std::string HitName(Vec2 p) {
        GameObject* go = EventSystem::current().Raycast(p);
        return go ? go->name() : "none";
    }
};

TEST_F(HitTesting, TopMostDrawnTargetWins) {
    const struct {
        Vec2 point;
        const char* expected;
    } cases[] = {
        {{50, 50}, "Bg"},          {{120, 120}, "Card"},     // the label above is no raycast target
        {{175, 225}, "Card"},                                // the child there is inactive
        {{225, 125}, "Card"},                                // the child there has its image disabled
        {{260, 260}, "Later"},                               // a later sibling draws on top
        {{260, 110}, "Card"},      {{350, 500}, "Rotated"},  // inside the rotated rectangle
        {{500, 450}, "Bg"},                                  // inside its unrotated bounds only
        {{650, 1050}, "Dialog"},                             // the overriding canvas sorts above "Cover"
        {{25, 1225}, "InlineBox"}, {{-5, 50}, "none"},
    };
    for (auto& c : cases) EXPECT_EQ(HitName(c.point), c.expected) << c.point.x << "," << c.point.y;
}

TEST_F(HitTesting, RaycastAllListsHitsTopMostFirst) {
    std::vector<std::string> names;
    for (auto& hit : EventSystem::current().RaycastAll({260, 260})) names.push_back(hit.gameObject->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Later", "Card", "Bg"}));
}

TEST_F(HitTesting, SeesChangesMadeBetweenHits) {
    EXPECT_EQ(HitName({260, 260}), "Later");
    World::Get().Find("Main/Later")->SetActive(false);
    EventSystem::current().InvalidateTargets();
    EXPECT_EQ(HitName({260, 260}), "Card");
    // A new frame sees changes without being told.
    World::Get().Find("Main/Card")->SetActive(false);
    RunFrames(1);
    EXPECT_EQ(HitName({260, 260}), "Bg");
}

}  // namespace
