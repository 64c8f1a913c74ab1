// The title card behind the start screen: the character in her default outfit on a soft
// gradient, with a blank ribbon banner for the game's name (drawn as text, so it can be translated).
#include "tools/art/art.h"

namespace Art {

Image DrawSplash(const Image& look) {
    Image img(720, 1280);
    img.Fill(RoundRect(0, 0, 720, 1280, 0), Linear({360, 0}, Hex(0xF8BBD0), {360, 1280}, Hex(0xB39DDB)));
    img.Fill(Circle({360, 560}, 330), Radial({360, 560}, 330, Hex(0xFFFFFF, 0.55f), Hex(0xFFFFFF, 0)));
    for (int i = 0; i < 26; ++i) {
        const float x = static_cast<float>((i * 277) % 700 + 10), y = static_cast<float>((i * 463) % 1200 + 40);
        img.Fill(Star({x, y}, 6.0f + (i % 4) * 3, 1.8f + (i % 4), 4), Solid(Hex(0xFFFFFF, 0.75f)));
    }
    // She stands on the lower half, at her layers' size.
    img.Blit(look, 160, 300);
    // The banner: a ribbon with folded tails.
    const Rgba ribbon = Hex(0xEC407A), fold = Hex(0xAD1457);
    img.FillOutlined(Polygon({{60, 200}, {140, 200}, {140, 290}, {60, 290}, {90, 245}}), Solid(fold), Hex(0x6A1B4D), 3);
    img.FillOutlined(Polygon({{660, 200}, {580, 200}, {580, 290}, {660, 290}, {630, 245}}), Solid(fold), Hex(0x6A1B4D),
                     3);
    img.FillOutlined(RoundRect(110, 170, 610, 280, 24), Linear({360, 170}, Lighten(ribbon, 0.3f), {360, 280}, ribbon),
                     Hex(0x6A1B4D), 4);
    img.Stroke(RoundRect(124, 184, 596, 266, 16), Hex(0xFFFFFF, 0.7f), 2.5f);
    return img;
}

}  // namespace Art
