/*
 * Reshapes the canvas whenever the screen's size changes and moves, scales, swaps or shows the
 * objects registered with it. Registering only records an object and marks the layout stale; the
 * next Update notices this and Apply does the work for everything recorded. The functions at the
 * end pick out the panels' children and hand each a shift computed from the canvas size.
 */
#include "app/scenes/orientation_layout.h"

#include <algorithm>

#include "app/scenes/makeover_screen.h"
#include "common/base/resource_loader.h"
#include "engine/core/application.h"
#include "engine/core/game_object.h"
#include "engine/ui/sprite.h"

namespace App {

using Engine::Vec2;

void OrientationLayout::Follow(Engine::GameObject* part, Shift landscape, float scale) {
    if (!part) return;
    // The part's present scale is kept as its portrait scale, so register it while it still has
    // its portrait design. Registering it twice would add both shifts up.
    mParts.push_back(
        {Engine::GetOrAddRectTransform(part), std::move(landscape), scale, {0, 0}, part->transform().localScale()});
    // No real screen has this width, so the early return in Update cannot skip the next pass.
    mWidth = -1;  // lay out again
}

void OrientationLayout::SwapPicture(Engine::Image* image, const std::string& landscapeResource) {
    if (!image || !image->sprite()) return;
    // The picture shown now is the one portrait returns to, hence the refusal of an image without
    // a sprite.
    mPictures.push_back({image, image->sprite()->path, landscapeResource});
    mWidth = -1;
}

void OrientationLayout::ShowInLandscapeOnly(Engine::GameObject* part) {
    if (!part) return;
    mLandscapeOnly.push_back(part);
    mWidth = -1;
}

void OrientationLayout::Start() { Update(); }

void OrientationLayout::Update() {
    const int w = Engine::Screen::width(), h = Engine::Screen::height();
    if (w == mWidth && h == mHeight) return;
    mWidth = w, mHeight = h;
    Apply();
}

void OrientationLayout::Apply() {
    auto* canvas = GetComponent<Engine::Canvas>();
    // The height divides below, so an empty screen must end here.
    if (!canvas || mWidth <= 0 || mHeight <= 0) return;
    mLandscape = IsLandscape(mWidth, mHeight);
    // Landscape is as high as the board needs and as wide as the screen allows, never narrower
    // than board and column side by side (a squarer screen shows bars above and below).
    const float width = std::max(kLandscapeMinWidth, kLandscapeHeight * float(mWidth) / float(mHeight));
    // A 1920 by 1080 screen gives about 1351 units of width; 1024 by 768 would give about 1013, so
    // 1340 is used.
    canvas->SetReferenceResolution(mLandscape ? Vec2{width, kLandscapeHeight} : kPortrait);
    canvas->SetScaleMode(Engine::CanvasScaleMode::Fit);
    canvas->UpdateLayout();
    const Vec2 size = canvas->rectTransform()->size();
    for (Part& part : mParts) {
        if (!part.rect) continue;
        const Vec2 shift = mLandscape ? part.shift(size) : Vec2{0, 0};
        // Only the difference to the last shift is added, so moves made by others survive. A part
        // at 100 shifted by 20 and then moved to 130 returns to 110 in portrait.
        part.rect->SetAnchoredPosition(part.rect->anchoredPosition() + shift - part.applied);
        part.applied = shift;
        const float s = mLandscape ? part.scale : 1;
        // Computed from the stored scale, not the current one, or repeated passes would shrink the
        // part again and again.
        part.rect->transform().SetLocalScale(part.portraitScale * s);
    }
    for (auto& part : mLandscapeOnly)
        if (part && part->activeSelf() != mLandscape) part->SetActive(mLandscape);
    for (Picture& picture : mPictures)
        if (picture.image)
            picture.image->SetSprite(Common::Project::ResourceLoader::LoadResource<Engine::Sprite>(
                mLandscape ? picture.landscape : picture.portrait, false));
}

namespace {

// A part anchored at `anchorX` of a portrait-wide parent, placed `left` units from the left edge of
// a parent `canvasWidth` wide instead.
float ShiftInto(float anchorX, float left, float canvasWidth) {
    // The part's own offset from its anchor cancels out. With anchorX 0 the shift is just `left`;
    // with 1 it is `left` plus the portrait width minus the canvas width.
    return left + anchorX * OrientationLayout::kPortrait.x - anchorX * canvasWidth;
}

// ShiftInto works with a single anchor, so stretched parts are left out.
bool PointAnchored(const Engine::RectTransform* rect) { return rect && rect->anchorMin() == rect->anchorMax(); }

void FollowMergeScreen(OrientationLayout* layout, Engine::GameObject* panel) {
    for (Engine::GameObject* part : panel->children()) {
        auto* rect = part->GetComponent<Engine::RectTransform>();
        if (!PointAnchored(rect)) continue;
        const float ax = rect->anchorMin().x, ay = rect->anchorMin().y;
        if (ay == 0)  // the board and its overlay, scaled about their lower left corner
            layout->Follow(
                part,
                [ax](Vec2 canvas) {
                    // `ax` is captured by value because the shift runs long after this loop has
                    // ended.
                    return Vec2{ShiftInto(ax, OrientationLayout::kMargin, canvas.x), 0};
                },
                OrientationLayout::kBoardScale);
        else if (ay == 1)  // bars, orders, the info bar and their buttons
            layout->Follow(part, [ax](Vec2 canvas) {
                // For a part anchored at the right edge this comes to -20 at any canvas width.
                return Vec2{
                    ShiftInto(ax, canvas.x - OrientationLayout::kMargin - OrientationLayout::kPortrait.x, canvas.x), 0};
            });
    }
}

void SwapBackground(OrientationLayout* layout, Engine::GameObject* panel) {
    if (auto* image = panel->GetComponent<Engine::Image>())
        if (image->sprite() && image->sprite()->path == "UI/background")
            layout->SwapPicture(image, "UI/background_wide");
}

}  // namespace

OrientationLayout* AddOrientationLayout(Engine::GameObject* canvas) {
    auto* layout = canvas->AddComponent<OrientationLayout>();
    if (Engine::GameObject* game = canvas->Find("GamePanel")) {
        Engine::GameObject* opens = game->Find("MakeOverButton");
        if (Engine::Button* button = opens ? opens->GetComponent<Engine::Button>() : nullptr)
            layout->ShowInLandscapeOnly(BuildLookPreview(game, button));
        // Sees only the children the panel has at this moment, so build whatever should move
        // before this call.
        FollowMergeScreen(layout, game);
        SwapBackground(layout, game);
    }
    if (Engine::GameObject* makeover = canvas->Find("MakeOverPanel")) {
        FollowMakeoverScreen(layout, makeover);
        SwapBackground(layout, makeover);
    }
    return layout;
}

}  // namespace App
