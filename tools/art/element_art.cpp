// Board pieces and wardrobe icons: a picture (from the emoji font, or one of our own drawings)
// composed on the game's cell style.
#include <algorithm>
#include <cmath>

#include "tools/art/art.h"

namespace Art {
namespace {

// A soft, slightly lowered shadow of the picture's own outline: pale pictures (a white sheep, a
// silver medal) still stand out from the light board cells.
void PlaceWithShadow(Image& img, const Image& picture, int x, int y, float shadowAlpha = 0.34f) {
    constexpr int kBlur = 5;
    img.Blit(SoftShadow(picture, kBlur, Hex(0x3B2440, shadowAlpha)), x - kBlur, y - kBlur + 3);
    img.Blit(picture, x, y);
}

// One pip per level of the chain along the lower left, the reached ones filled: "level 3 of 7" at a
// glance, clear of the level number the board prints in the lower right corner.
void LevelPips(Image& img, int level, int levels) {
    constexpr float kStep = 10.5f, kR = 3.8f, kY = 118;
    const Rgba filled = Hex(0xEC407A), ring = Hex(0xAD1457), empty = Hex(0xFFFFFF, 0.9f);
    for (int i = 0; i < levels; ++i) {
        const P c{10 + kR + i * kStep, kY};
        img.FillOutlined(Circle(c, kR), Solid(i < level ? filled : empty), i < level ? ring : Hex(0xB49AB8), 1.2f);
    }
}

}  // namespace

Image ComposeElement(const Image& picture, int level, int levels) {
    Image img(kElementSize, kElementSize);
    // The picture keeps clear of the pips below and of every edge, so nothing is cut off.
    const Image fitted = FitInto(picture, 92);
    img.FillSoft(Ellipse({64, 104}, fitted.width() * 0.36f, 6), Solid(Hex(0x3B2440, 0.22f)), 4);
    PlaceWithShadow(img, fitted, (kElementSize - fitted.width()) / 2, 8 + (92 - fitted.height()) / 2);
    if (levels > 1) LevelPips(img, level, levels);
    return img;
}

Image ComposeGenerator(const Image& container, const Image& badge) {
    Image img(kElementSize, kElementSize);
    const Image box = FitInto(container, 96);
    img.FillSoft(Ellipse({60, 116}, box.width() * 0.4f, 7), Solid(Hex(0x3B2440, 0.25f)), 4);
    PlaceWithShadow(img, box, 56 - box.width() / 2, 122 - box.height());
    // The round badge of what it gives, at the top right and wholly inside the picture.
    const P c{99, 29};
    constexpr float kR = 25;
    img.FillSoft(Circle({c.x, c.y + 2}, kR + 1), Solid(Hex(0x3B2440, 0.3f)), 3);
    img.FillOutlined(Circle(c, kR), Radial({c.x - 6, c.y - 8}, kR * 1.6f, Hex(0xFFFFFF), Hex(0xFCE4EC)), Hex(0xEC407A),
                     3);
    const Image inside = FitInto(badge, 34);
    img.Blit(inside, static_cast<int>(c.x) - inside.width() / 2, static_cast<int>(c.y) - inside.height() / 2);
    return img;
}

Image ComposeIcon(const Image& picture, Rgba tint) {
    Image img(kIconSize, kIconSize);
    img.FillOutlined(RoundRect(5, 5, 123, 123, 20), Linear({64, 5}, Hex(0xFFFFFF), {64, 123}, Lighten(tint, 0.75f)),
                     Lighten(tint, 0.2f), 3);
    const Image fitted = FitInto(picture, 92);
    PlaceWithShadow(img, fitted, (kIconSize - fitted.width()) / 2, (kIconSize - fitted.height()) / 2, 0.25f);
    return img;
}

Rgba DominantColour(const Image& picture) {
    // The mean of the picture's strongly coloured, opaque pixels: what a player calls its colour.
    float r = 0, g = 0, b = 0, n = 0;
    for (auto& p : picture.pixels()) {
        const float mx = std::max({p.r, p.g, p.b}), mn = std::min({p.r, p.g, p.b});
        if (p.a < 0.9f || mx < 0.2f || (mx - mn) / mx < 0.25f) continue;
        r += p.r, g += p.g, b += p.b, n += 1;
    }
    return n > 0 ? Rgba{r / n, g / n, b / n, 1} : Hex(0xF48FB1);
}

}  // namespace Art
