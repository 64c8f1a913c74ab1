// Panels, buttons, board tiles and small symbols: soft pastel shapes with a darker rim.
#include "tools/art/art.h"

namespace Art {
namespace {

// The body stops 10 units above the bottom edge to leave room for the shadow, which is painted
// first and reaches 8 units lower than the body.
Image Panel(int w, int h, Rgba top, Rgba bottom, Rgba rim, float radius) {
    Image img(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    img.FillSoft(RoundRect(6, 10, W - 6, H - 2, radius), Solid(Hex(0x000000, 0.18f)), 6);
    img.FillOutlined(RoundRect(6, 4, W - 6, H - 10, radius), Linear({W / 2, 4}, top, {W / 2, H - 10}, bottom), rim, 4);
    // The inner line sits 8 units inside the body on all sides, and its radius is 8 smaller so the
    // corners stay concentric: 32 becomes 24. The radius passed in must therefore be larger than
    // 8.
    img.Stroke(RoundRect(14, 12, W - 14, H - 18, radius - 8), WithAlpha(Hex(0xFFFFFF), 0.7f), 2.5f);
    return img;
}

// Two stacked plates make the raised look. At a height of 100 the dark plate ends at 97 and the
// face at 88, so 9 units of edge show below; the face must be painted second to cover the rest.
Image Button(int w, int h, Rgba colour) {
    Image img(w, h);
    const float W = static_cast<float>(w), H = static_cast<float>(h), r = H / 2 - 6;
    const Rgba rim = Darken(colour, 0.45f);
    img.FillOutlined(RoundRect(4, 10, W - 4, H - 3, r), Solid(Darken(colour, 0.3f)), rim, 3);  // the edge below
    img.FillOutlined(RoundRect(4, 4, W - 4, H - 12, r),
                     Linear({W / 2, 4}, Lighten(colour, 0.35f), {W / 2, H - 12}, colour), rim, 3);
    // The gloss stays in the upper half: 10 to 46 on a button 100 high.
    img.Fill(RoundRect(18, 10, W - 18, H / 2 - 4, r / 2), Solid(Hex(0xFFFFFF, 0.35f)));
    return img;
}

// The 3 unit margin is left unpainted, so tiles laid edge to edge show a gap of 6 between them.
Image Cell(Rgba colour) {
    Image img(100, 100);
    img.Fill(RoundRect(3, 3, 97, 97, 14), Linear({50, 3}, Lighten(colour, 0.2f), {50, 97}, colour));
    img.Stroke(RoundRect(3, 3, 97, 97, 14), WithAlpha(Darken(colour, 0.2f), 0.6f), 2);
    return img;
}

// Portrait, and landscape (16:9) for a screen wider than tall: the same pattern, never stretched.
Image Background(int width, int height) {
    Image img(width, height);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    img.Fill(RoundRect(0, 0, w, h, 0), Linear({w / 2, 0}, Hex(0xFCE4EC), {w / 2, h}, Hex(0xE1D5F5)));
    // Stars keep a fixed spacing of 80, so a larger picture gets more of them, not bigger ones.
    // Odd rows start at 40, which staggers the pattern.
    for (int y = 0; y < height; y += 80)
        for (int x = (y / 80) % 2 ? 40 : 0; x < width + 40; x += 80)
            img.Fill(Star({static_cast<float>(x), static_cast<float>(y)}, 7, 2.2f, 4), Solid(Hex(0xFFFFFF, 0.5f)));
    return img;
}

Image Close() {
    Image img(80, 80);
    // The gradient's centre lies up and to the left of the disc's, which makes the light seem to
    // fall from there.
    img.FillOutlined(Circle({40, 40}, 34), Radial({32, 30}, 44, Hex(0xFF8A80), Hex(0xE53935)), Hex(0x8E1B1B), 3);
    // Two 36 by 10 bars are joined into a plus and then turned 45 degrees about the disc's centre.
    // Joining them first keeps the rounded ends equal and paints the crossing once.
    img.Fill(Rotate(Union(RoundRect(22, 35, 58, 45, 5), RoundRect(35, 22, 45, 58, 5)), {40, 40}, 45),
             Solid(Hex(0xFFFFFF)));
    return img;
}

Image Energy() {
    Image img(72, 72);
    img.FillOutlined(Circle({36, 36}, 31), Radial({30, 28}, 40, Hex(0xFFF59D), Hex(0xFFB300)), Hex(0xE65100), 3);
    // The points follow the bolt's outline in order; swapping two would make its edges cross.
    img.FillOutlined(Polygon({{41, 10}, {20, 40}, {34, 40}, {29, 62}, {52, 30}, {38, 30}}), Solid(Hex(0xFFFFFF)),
                     Hex(0xE65100), 2);
    return img;
}

Image Selection() {
    Image img(112, 112);
    // Subtracting the inner rectangle leaves a ring 8 units wide with an empty middle, so whatever
    // lies under the frame stays visible.
    img.FillSoft(Subtract(RoundRect(2, 2, 110, 110, 18), RoundRect(10, 10, 102, 102, 12)), Solid(Hex(0xFFF176, 0.8f)),
                 3);
    img.Stroke(RoundRect(7, 7, 105, 105, 15), Hex(0xFFB300), 4);
    return img;
}

Image Hanger() {
    Image img(96, 96);
    img.FillOutlined(Circle({48, 48}, 44), Solid(Hex(0xF8BBD0)), Hex(0xAD1457), 3);
    const Rgba dark = Hex(0x6A1B4D);
    img.Stroke(Polygon({{48, 36}, {76, 60}, {20, 60}}), dark, 5);
    // The rectangle cuts the circle off below y = 30, where the stem takes over and runs down to
    // the triangle's tip at 36.
    img.Stroke(Intersect(Circle({48, 28}, 8), RoundRect(40, 18, 58, 30, 0)), dark, 4);
    img.Fill(Capsule({48, 30}, {48, 36}, 2.5f), Solid(dark));
    return img;
}

Image Dress() {
    Image img(96, 96);
    img.FillOutlined(Circle({48, 48}, 44), Solid(Hex(0xB3E5FC)), Hex(0x0277BD), 3);
    img.FillOutlined(Polygon({{40, 20}, {56, 20}, {58, 42}, {74, 76}, {22, 76}, {38, 42}}), Solid(Hex(0xF06292)),
                     Hex(0x880E4F), 2.5f);
    // The belt covers the waist at y = 42, where the outline is 38 to 58 wide, and sticks out 1
    // unit on each side.
    img.Fill(RoundRect(37, 40, 59, 46, 2), Solid(Hex(0xFFFFFF)));
    return img;
}

// The window's icon: the dress on a pink badge, at the size window managers like best.
Image AppIcon() {
    Image img(128, 128);
    // Lets the shapes use the 96 unit frame of the small symbols: the centre at 48 lands on pixel
    // 64. It has to be set before the first fill.
    img.SetView(128 / 96.0f, 0, 0);
    img.FillOutlined(Circle({48, 48}, 44), Radial({40, 36}, 56, Hex(0xF8BBD0), Hex(0xEC407A)), Hex(0x880E4F), 3);
    img.FillOutlined(Polygon({{40, 18}, {56, 18}, {58, 42}, {76, 78}, {20, 78}, {38, 42}}),
                     Linear({48, 18}, Hex(0xFFFFFF), {48, 78}, Hex(0xFCE4EC)), Hex(0x880E4F), 2.5f);
    img.Fill(RoundRect(37, 40, 59, 46, 2), Solid(Hex(0xF06292)));
    img.Fill(Star({72, 22}, 9, 2.6f, 4), Solid(Hex(0xFFFFFF)));
    return img;
}

// The guide's pointing hand, index finger up, fingertip at the top centre-left.
Image Hand() {
    Image img(84, 100);
    const Rgba skin = Hex(0xFFE0C7), rim = Hex(0x8D5A4A);
    // Finger, palm, knuckles and thumb are merged into one shape so that a single rim runs round
    // the whole hand; filled one by one, each would draw its rim across its neighbours.
    const Shape hand = Union(Union(Capsule({34, 12}, {34, 52}, 9), RoundRect(22, 44, 70, 84, 15)),
                             Union(Union(Capsule({47, 50}, {47, 58}, 8.5f), Capsule({58, 52}, {58, 60}, 8)),
                                   Union(Capsule({67, 56}, {67, 63}, 7), Capsule({24, 66}, {14, 54}, 7.5f))));
    // The shadow is the hand grown by 2 units, so it shows past the edge on every side; it has to
    // go under the hand.
    img.FillSoft(Offset(hand, 2), Solid(Hex(0x000000, 0.2f)), 5);
    img.FillOutlined(hand, Linear({34, 4}, Hex(0xFFF3E8), {46, 84}, skin), rim, 3);
    // Starts at 82, above the palm's lower edge at 84, and is painted last to hide that edge.
    img.FillOutlined(RoundRect(26, 82, 68, 96, 5), Solid(Hex(0xF48FB1)), Hex(0xAD1457), 3);  // the cuff
    return img;
}

// Both kinds stay inside the 32 pixel square: the star reaches 15 from the centre, and the glow's
// colour is fully transparent at 14, so no hard border shows.
Image Particle(bool star) {
    Image img(32, 32);
    if (star)
        img.Fill(Star({16, 16}, 15, 4, 4), Radial({16, 16}, 15, Hex(0xFFFFFF), Hex(0xFFF59D, 0.6f)));
    else
        img.FillSoft(Circle({16, 16}, 9), Radial({16, 16}, 14, Hex(0xFFFFFF), Hex(0xFFFFFF, 0)), 6);
    return img;
}

}  // namespace

// Each name becomes a file name below UI in GenerateOwnArt, so names must be unique, or a later
// picture would overwrite an earlier one. The order here is the order of writing.
std::vector<std::pair<std::string, Image>> DrawInterface() {
    std::vector<std::pair<std::string, Image>> out;
    out.emplace_back("background", Background(720, 1280));
    out.emplace_back("background_wide", Background(1712, 960));
    out.emplace_back("board", Panel(720, 920, Hex(0xFFF3E0), Hex(0xFFE0B2), Hex(0xBF8A5A), 32));
    out.emplace_back("panel", Panel(640, 880, Hex(0xFFFDF7), Hex(0xFCEFF3), Hex(0xC48B9F), 36));
    out.emplace_back("message_box", Panel(600, 400, Hex(0xFFFDF7), Hex(0xFCEFF3), Hex(0xC48B9F), 32));
    out.emplace_back("top_bar", Panel(720, 140, Hex(0xF8BBD0), Hex(0xF48FB1), Hex(0xAD1457), 28));
    out.emplace_back("info_bar", Panel(720, 130, Hex(0xFFFFFF), Hex(0xF3E5F5), Hex(0x9575CD), 24));
    out.emplace_back("wardrobe_bar", Panel(720, 360, Hex(0xFFFFFF), Hex(0xEDE7F6), Hex(0x9575CD), 28));
    out.emplace_back("cell_light", Cell(Hex(0xFFF8EE)));
    out.emplace_back("cell_dark", Cell(Hex(0xFBE6CF)));
    out.emplace_back("button_green", Button(280, 100, Hex(0x66BB6A)));
    out.emplace_back("button_pink", Button(280, 100, Hex(0xF06292)));
    out.emplace_back("button_blue", Button(280, 100, Hex(0x42A5F5)));
    out.emplace_back("button_gray", Button(280, 100, Hex(0xB0BEC5)));
    out.emplace_back("button_close", Close());
    out.emplace_back("energy", Energy());
    out.emplace_back("selection", Selection());
    out.emplace_back("icon_wardrobe", Hanger());
    out.emplace_back("icon_makeover", Dress());
    out.emplace_back("slot", Cell(Hex(0xF3E5F5)));
    out.emplace_back("app_icon", AppIcon());
    out.emplace_back("particle_glow", Particle(false));
    out.emplace_back("particle_star", Particle(true));
    out.emplace_back("hand", Hand());
    return out;
}

}  // namespace Art
