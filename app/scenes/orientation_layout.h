#pragma once
// The main scene on a screen wider than tall: the canvas takes a landscape shape (760 units high,
// at least 1340 wide) and the screens' parts move sideways into it, so the board (set a little
// smaller, so that the texts beside it can be larger) stands on the left
// and the rest of the merge screen in a column on the right, her on the left of the makeover
// screen and her wardrobe on the right. Turned back to portrait, everything returns to the design
// it was built with.
//
// Parts move by a shift of their anchored position, so a behaviour that places its own object
// (the info text beside the Pack Up button) keeps working relative to where the layout put it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace App {

class OrientationLayout : public Engine::Behaviour {
public:
    static constexpr Engine::Vec2 kPortrait = Engine::Canvas::kReferenceResolution;
    static constexpr float kLandscapeHeight = 760;
    static constexpr float kLandscapeMinWidth = 1340;
    // The merge board's size in landscape.
    static constexpr float kBoardScale = 0.8f;
    // Space between the screen's edge and the board or the column, in canvas units.
    static constexpr float kMargin = 20;

    // How far a part moves in landscape, for a canvas of the given size.
    using Shift = std::function<Engine::Vec2(Engine::Vec2 canvas)>;

    // The canvas it shapes is the one on its own object. `scale`: the part's size in landscape.
    void Follow(Engine::GameObject* part, Shift landscape, float scale = 1);
    // Shown in landscape only.
    void ShowInLandscapeOnly(Engine::GameObject* part);
    // A picture shown instead of `image`'s own while the screen is landscape.
    void SwapPicture(Engine::Image* image, const std::string& landscapeResource);

    static bool IsLandscape(int width, int height) { return width > height; }
    bool landscape() const { return mLandscape; }

    void Start() override;
    void Update() override;

private:
    void Apply();

    struct Part {
        Engine::Handle<Engine::RectTransform> rect;
        Shift shift;
        float scale;
        Engine::Vec2 applied;
        Engine::Vec3 portraitScale;
    };
    struct Picture {
        Engine::Handle<Engine::Image> image;
        std::string portrait, landscape;
    };
    std::vector<Part> mParts;
    std::vector<Picture> mPictures;
    std::vector<Engine::Handle<Engine::GameObject>> mLandscapeOnly;
    int mWidth = -1, mHeight = -1;
    bool mLandscape = false;
};

// Lays out the main scene's merge panel ("GamePanel") and makeover panel ("MakeOverPanel") below
// `canvas` for landscape: parts anchored to the merge panel's bottom (the board) go to its left
// edge, those anchored to its top (bars, orders, info, buttons) to a portrait-wide column at its
// right edge, with a card of her under them that opens the makeover; what fills the panel or sits
// in its middle stays.
OrientationLayout* AddOrientationLayout(Engine::GameObject* canvas);

}  // namespace App
