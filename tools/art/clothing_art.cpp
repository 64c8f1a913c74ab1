// The character in layers: a body, then one full-size transparent picture per clothing item, all
// aligned on the same 400 x 800 frame so that stacking them dresses the character.
#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "tools/art/art.h"

namespace Art {
namespace {

const Rgba kSkin = Hex(0xFFE0CC);
const Rgba kSkinShade = Hex(0xF2BFA3);
const Rgba kSkinLine = Hex(0xB9826B);
constexpr float kLine = 2.5f;
// The vertical axis of the figure, x = 200. Paired parts are written once, for the left side, and
// mirrored about it, so moving it shifts one half of each pair against the other.
constexpr float kMid = kCharacterWidth / 2.0f;

// Both ends share x, so the shading runs straight down, from lighter at y0 to darker at y1.
// Callers pass the rough top and bottom of the garment.
Paint Cloth(Rgba c, float y0, float y1) { return Linear({kMid, y0}, Lighten(c, 0.25f), {kMid, y1}, Darken(c, 0.15f)); }
// The outline is a dark shade of the garment's own colour, so a new colour needs no matching line
// colour.
Rgba LineOf(Rgba c) { return Darken(c, 0.55f); }

// Part defaults for items no chain unlocks, told apart by their place in the catalogue.
constexpr std::array<uint32_t, 6> kHairColours = {0x6D4C41, 0x212121, 0xF9A825, 0xD84315, 0x8D6E63, 0x5D4037};
constexpr std::array<uint32_t, 6> kClothColours = {0x90CAF9, 0xF8BBD0, 0xA5D6A7, 0xFFE082, 0xCE93D8, 0xFFAB91};
constexpr std::array<uint32_t, 6> kBottomColours = {0x4DB6AC, 0x455A64, 0x8D6E63, 0x00897B, 0x6A1B9A, 0xC62828};
constexpr std::array<uint32_t, 6> kShoeColours = {0x81D4FA, 0x4E342E, 0xC2185B, 0x37474F, 0xFFB300, 0x1565C0};

// Shared by the body and the tops, which are built as this shape with an offset. Changing a point
// here moves both together, but collars, sleeves and buttons have fixed coordinates and must be
// moved by hand.
Shape Torso() { return SmoothPolygon({{150, 238}, {250, 238}, {260, 300}, {246, 420}, {154, 420}, {140, 300}}); }

void DrawHair(Image& img, int variant, Rgba c) {
    const Rgba line = LineOf(c);
    // A circle over the head with an oval cut out for the face. The oval's top is at 192 - 66 =
    // 126, so the fringe ends there on the centre line, above the brows at about 135.
    Shape cap = Subtract(Circle({kMid, 142}, 67), Ellipse({kMid, 192}, 58, 66));
    // A zero-size placeholder; each branch of the switch assigns the real shape.
    Shape hair = Circle({0, 0}, 0);
    // The remainder lets a catalogue position of any size pick a cut: variant 7 gives 1, the bob.
    // Remainder 5 lands in the default branch.
    switch (variant % 6) {
        case 0:  // long and straight
            hair = Union(std::move(cap), MirrorX(RoundRect(132, 130, 176, 372, 22), kMid));
            break;
        case 1:  // bob
            hair = Union(std::move(cap), MirrorX(RoundRect(134, 128, 174, 238, 22), kMid));
            break;
        case 2:  // ponytail
            hair = Union(Union(std::move(cap), Capsule({262, 112}, {292, 300}, 24)), RoundRect(136, 130, 160, 200, 12));
            break;
        case 3:  // bun
            hair =
                Union(Union(std::move(cap), Circle({kMid, 70}, 34)), MirrorX(RoundRect(138, 130, 160, 196, 11), kMid));
            break;
        case 4:  // twin tails
            hair = Union(std::move(cap), MirrorX(Ellipse({124, 220}, 26, 82), kMid));
            break;
        default: {  // curls
            hair = std::move(cap);
            // Seven overlapping circles down each side, from (138, 130) to (150, 274). The step of
            // 24 is well under the diameter of 44, so they merge into one bumpy edge.
            for (int i = 0; i < 7; ++i)
                hair = Union(std::move(hair), MirrorX(Circle({138.0f + i * 2.0f, 130.0f + i * 24.0f}, 22), kMid));
        }
    }
    // The parts were joined first so that the outline runs round the whole hairstyle, with no line
    // where a strand meets the cap.
    img.FillOutlined(hair, Linear({kMid, 60}, Lighten(c, 0.2f), {kMid, 380}, Darken(c, 0.2f)), line, kLine + 0.5f);
    img.Fill(Capsule({166, 100}, {196, 86}, 6), Solid(Hex(0xFFFFFF, 0.35f)));
    // The hair tie crosses the top of the tail, so it has to be painted after the hair fill.
    if (variant % 6 == 2) img.Fill(RoundRect(254, 118, 282, 132, 5), Solid(Hex(0xE91E63)));
    if (variant % 6 == 3) img.Fill(Circle({kMid, 70}, 12), Solid(WithAlpha(Lighten(c, 0.3f), 0.6f)));
}

// Worn over the hair: 1 a gold crown, 2 a big red bow, 3 a straw sun hat with a violet ribbon.
void DrawHeadwear(Image& img, int kind) {
    // Kind 0, used by looks without headwear, matches no branch and draws nothing.
    if (kind == 1) {
        Shape crown = Polygon({{160, 104}, {158, 58}, {180, 80}, {200, 50}, {220, 80}, {242, 58}, {240, 104}});
        img.FillOutlined(crown, Linear({kMid, 50}, Hex(0xFFF49B), {kMid, 104}, Hex(0xF19533)), Hex(0xB8860B), 2.5f);
        img.Fill(RoundRect(160, 92, 240, 104, 3), Solid(Hex(0xF7B12C)));
        for (auto [x, colour] :
             {std::pair{178.0f, 0xE53935u}, std::pair{200.0f, 0x26A699u}, std::pair{222.0f, 0xE53935u}})
            img.FillOutlined(Circle({x, 98}, 5), Solid(Hex(colour)), Hex(0x7A4A00), 1);
        // These are the three upper points of the crown polygon above; keep the two lists in step
        // or the beads come off the tips.
        for (P tip : {P{158, 58}, P{200, 50}, P{242, 58}}) img.Fill(Circle(tip, 4.5f), Solid(Hex(0xFFF49B)));
    } else if (kind == 2) {
        const Rgba bow = Hex(0xFF605E), knot = Hex(0xDB0D27), line = Hex(0xAF0C1A);
        // The two loops mirror each other about x = 200: centres 22 to either side, turned by
        // opposite angles round the same point. The tails and then the knot follow, so the knot
        // covers the place where they meet.
        img.FillOutlined(Rotate(Ellipse({178, 78}, 30, 19), {200, 80}, -18), Solid(bow), line, 2.5f);
        img.FillOutlined(Rotate(Ellipse({222, 78}, 30, 19), {200, 80}, 18), Solid(bow), line, 2.5f);
        img.FillOutlined(Polygon({{192, 86}, {178, 122}, {192, 118}, {198, 88}}), Solid(knot), line, 1.5f);
        img.FillOutlined(Polygon({{208, 86}, {222, 122}, {208, 118}, {202, 88}}), Solid(knot), line, 1.5f);
        img.FillOutlined(Circle({200, 82}, 10), Solid(knot), line, 2);
        img.Fill(Ellipse({172, 72}, 10, 5), Solid(Hex(0xFFFFFF, 0.35f)));
    } else if (kind == 3) {
        const Rgba straw = Hex(0xF9D980), shade = Hex(0xE6A668), line = Hex(0x9A6B2F);
        // The brim goes down first, so the dome drawn next sits in front of it.
        img.FillOutlined(Ellipse({kMid, 100}, 116, 24), Linear({kMid, 76}, straw, {kMid, 124}, shade), line, 2.5f);
        // Cutting the ellipse at y = 100, the brim's centre line, leaves its upper half as a dome
        // from 42 to 100.
        img.FillOutlined(Intersect(Ellipse({kMid, 100}, 62, 58), RoundRect(120, 30, 280, 100, 0)),
                         Linear({kMid, 42}, Lighten(straw, 0.2f), {kMid, 100}, straw), line, 2.5f);
        // The same ellipse as the dome, cut to a strip from 80 to 98, so the ribbon's ends follow
        // the dome's sides. If the dome changes, change this too.
        img.Fill(Intersect(Ellipse({kMid, 100}, 62, 58), RoundRect(120, 80, 280, 98, 0)), Solid(Hex(0x8954FE)));
        img.FillOutlined(Rotate(Ellipse({262, 84}, 16, 9), {252, 90}, -30), Solid(Hex(0xB28FFF)), Hex(0x4C0ED4), 1.5f);
        img.FillOutlined(Circle({252, 90}, 6), Solid(Hex(0x8954FE)), Hex(0x4C0ED4), 1.5f);
    }
}

void DrawTop(Image& img, int variant, Rgba c) {
    const Rgba line = LineOf(c);
    const int v = variant % 8;
    // The top starts as the torso grown by 5, so it covers the skin and its outline. Sleeves,
    // straps or a longer hem are then joined on, and the result is filled once, which avoids lines
    // at the shoulders.
    Shape body = Offset(Torso(), 5);
    if (v == 5) body = Union(std::move(body), RoundRect(141, 380, 259, 488, 14));  // coat: to the hips
    if (v == 6)                                                                    // kimono: wide hanging sleeves
        body = Union(std::move(body),
                     MirrorX(SmoothPolygon({{156, 246}, {112, 286}, {98, 392}, {146, 396}, {150, 300}}), kMid));
    if (v == 0 || v == 7)  // t-shirt, short-sleeved blouse
        body = Union(std::move(body), MirrorX(Capsule({150, 254}, {132, 320}, 22), kMid));
    // The long sleeves follow the arm, whose radius is 15, at 18 or, for the sweater, 21. They end
    // at y 412 plus that radius, 430 or 433, so the hand, which reaches down to 447, still shows.
    if (v == 1 || v == 2 || v == 4 || v == 5)
        body = Union(std::move(body), MirrorX(Capsule({148, 254}, {119, 412}, v == 2 ? 21 : 18), kMid));
    // The torso is cut off above y = 262 and thin straps are added. They run down to 270, past the
    // cut, so they join the cloth without a gap.
    if (v == 3)
        body = Union(Intersect(std::move(body), RoundRect(120, 262, 280, 440, 0)),
                     MirrorX(Capsule({168, 236}, {172, 270}, 6), kMid));
    // The neckline is cut after everything is joined, so that no added part fills it again. It
    // reaches down to 234 + 18 = 252.
    body = Subtract(std::move(body), Ellipse({kMid, 234}, 24, 18));
    img.FillOutlined(body, Cloth(c, 230, 440), line, kLine);
    switch (v) {
        case 0:  // a band across the chest
            // Grown by 4 where the shirt uses 5, so the band stops just inside the shirt's edge
            // and leaves the outline visible.
            img.Fill(Intersect(Offset(Torso(), 4), RoundRect(120, 300, 280, 322, 0)), Solid(Lighten(c, 0.55f)));
            break;
        case 1:  // blouse: collar and buttons
        case 7:
            img.FillOutlined(MirrorX(Polygon({{kMid, 250}, {176, 236}, {168, 262}}), kMid), Solid(Hex(0xFFFFFF)), line,
                             1.5f);
            for (int i = 0; i < 4; ++i) img.Fill(Circle({kMid, 282.0f + i * 36}, 4.5f), Solid(Lighten(c, 0.7f)));
            break;
        case 2:  // sweater: ribbed hem and cuffs, a heart on the front
            img.Fill(Intersect(Offset(Torso(), 5), RoundRect(120, 412, 280, 446, 0)), Solid(Darken(c, 0.2f)));
            // Repeats the last stretch of the sleeve with the same end point and radius. A change
            // to the sweater's sleeve above has to be made here as well.
            img.Fill(MirrorX(Capsule({121, 400}, {119, 412}, 21), kMid), Solid(Darken(c, 0.2f)));
            img.Fill(Heart({kMid, 320}, 26), Solid(Lighten(c, 0.6f)));
            break;
        case 3:  // camisole: a bow at the neckline
            img.Fill(MirrorX(Polygon({{kMid, 272}, {184, 262}, {184, 282}}), kMid), Solid(Lighten(c, 0.5f)));
            img.Fill(Circle({kMid, 272}, 5), Solid(Darken(c, 0.2f)));
            break;
        case 5:  // coat: lapels and two rows of buttons
            img.FillOutlined(MirrorX(Polygon({{kMid, 262}, {172, 240}, {160, 250}, {184, 300}}), kMid),
                             Solid(Lighten(c, 0.2f)), line, 1.5f);
            // Button heights are 318, 358, 398 and 438. Mirroring turns x = 184 into a second row
            // at 216.
            for (int i = 0; i < 4; ++i)
                img.FillOutlined(MirrorX(Circle({184, 318.0f + i * 40}, 5.5f), kMid), Solid(Hex(0xFEC928)),
                                 Hex(0xB8860B), 1.2f);
            img.Fill(Capsule({kMid, 300}, {kMid, 484}, 1.4f), Solid(WithAlpha(line, 0.6f)));
            break;
        case 6:  // kimono: a crossed white collar, an obi sash and white blossoms
            img.Fill(Polygon({{212, 236}, {226, 242}, {186, 350}, {170, 340}}), Solid(Hex(0xFBE7EE)));
            // Painted second, so this strip lies over the other where the two cross.
            img.Fill(Polygon({{188, 236}, {174, 242}, {204, 336}, {216, 326}}), Solid(Hex(0xFBE7EE)));
            img.FillOutlined(RoundRect(145, 350, 255, 392, 6), Solid(Hex(0x82AEC0)), line, 1.5f);
            img.Fill(RoundRect(145, 366, 255, 374, 3), Solid(Hex(0xF690B7)));
            for (P f : {P{164, 290}, P{238, 300}, P{118, 350}, P{282, 340}, P{170, 420}, P{236, 425}})
                img.Fill(Star(f, 8, 4.5f, 5), Solid(Hex(0xFFFFFF, 0.9f)));
            break;
        // Of the eight cuts just number 4 gets here. The shirt is painted over the jacket's filled
        // front, and the lapels come last so that they overlap the shirt's edges.
        default:  // jacket over a white shirt, open in front
            img.Fill(Polygon({{186, 242}, {214, 242}, {208, 430}, {192, 430}}), Solid(Hex(0xFAFAFA)));
            img.Stroke(Polygon({{186, 242}, {214, 242}, {208, 430}, {192, 430}}), line, 1.5f);
            img.FillOutlined(MirrorX(Polygon({{186, 242}, {166, 250}, {182, 300}}), kMid), Solid(Darken(c, 0.15f)),
                             line, 1.5f);
    }
}

void DrawBottom(Image& img, int variant, Rgba c) {
    const Rgba line = LineOf(c);
    const int v = variant % 5;
    if (v == 0 || v == 3) {  // skirt, short or long
        const float hem = v == 0 ? 560 : 690, flare = v == 0 ? 44 : 58;
        // The waist is fixed from 160 to 240 and the flare is added on each side at the hem, so
        // the short skirt is 168 wide at the bottom and the long one 196, before the offset of 5.
        Shape skirt = Offset(Polygon({{160, 406}, {240, 406}, {240 + flare, hem}, {160 - flare, hem}}), 5);
        img.FillOutlined(skirt, Cloth(c, 400, hem), line, kLine);
        // Five pleat lines that fan out: 18 apart at the top and 18 + flare / 3 at the hem. For
        // the short skirt that is about 32.7, which puts the outer lines about 65 from the centre,
        // inside the half width of 84.
        for (int i = -2; i <= 2; ++i)
            img.Fill(Capsule({kMid + i * 18.0f, 430}, {kMid + i * (18.0f + flare / 3), hem - 8}, 1.6f),
                     Solid(WithAlpha(line, 0.45f)));
        img.Fill(RoundRect(154, 400, 246, 422, 8), Solid(Darken(c, 0.2f)));
        return;
    }
    // Reached by cuts 1, 2 and 4, since skirts have returned. `end` is the centre of the rounded
    // leg end, so the cloth reaches 22 lower: 724 for trousers, 562 for shorts.
    const float end = v == 1 ? 702 : 540;  // trousers, shorts (4: beach shorts)
    Shape legs = Union(RoundRect(152, 400, 248, 470, 26), MirrorX(Capsule({182, 450}, {176, end}, 22), kMid));
    img.FillOutlined(legs, Cloth(c, 400, end), line, kLine);
    img.Fill(RoundRect(154, 400, 246, 420, 8), Solid(Darken(c, 0.25f)));
    img.Fill(Capsule({kMid, 424}, {kMid, 470}, 1.5f), Solid(WithAlpha(line, 0.6f)));
    if (v == 2) img.Fill(MirrorX(RoundRect(156, end - 14, 199, end + 6, 6), kMid), Solid(Lighten(c, 0.3f)));
    if (v == 1)  // jeans: pockets and a light seam down each leg
        for (float x : {168.0f, 232.0f}) img.Fill(Capsule({x, 470}, {x - 4, end - 10}, 1.3f), Solid(Lighten(c, 0.35f)));
    if (v == 4) {  // beach shorts: a green wave above each hem, a white drawstring
        // Circles of radius 6 set 8 apart overlap into a band, and the alternating 4 in height
        // makes it wavy.
        for (int i = 0; i < 6; ++i)
            img.Fill(MirrorX(Circle({160.0f + i * 8, 516.0f + (i % 2) * 4}, 6), kMid), Solid(Hex(0x82E8B6)));
        img.Fill(Capsule({192, 420}, {186, 446}, 2), Solid(Hex(0xFFFFFF)));
        img.Fill(Capsule({208, 420}, {214, 446}, 2), Solid(Hex(0xFFFFFF)));
    }
}

void DrawShoes(Image& img, int variant, Rgba c) {
    const Rgba line = LineOf(c);
    const int v = variant % 5;
    // A zero-size placeholder. The remainder of 5 matches exactly one of the tests below, so it is
    // replaced before the fill.
    Shape shoe = Circle({0, 0}, 0);
    if (v == 4) shoe = MirrorX(Ellipse({174, 740}, 27, 14), kMid);  // ballet slippers
    if (v == 0)
        shoe = MirrorX(Union(Ellipse({174, 738}, 31, 18), RoundRect(154, 712, 196, 740, 12)), kMid);  // sneakers
    if (v == 1) shoe = MirrorX(Union(Ellipse({174, 740}, 30, 16), RoundRect(156, 626, 199, 740, 15)), kMid);  // boots
    if (v == 2) shoe = MirrorX(Union(Ellipse({172, 736}, 27, 14), RoundRect(186, 738, 196, 760, 3)), kMid);   // heels
    if (v == 3) shoe = MirrorX(Ellipse({174, 740}, 29, 15), kMid);                                            // flats
    // The shading spans the height of the boots, so low shoes, which begin near y = 712, take
    // their colour from its darker end.
    img.FillOutlined(shoe, Cloth(c, 620, 760), line, kLine);
    if (v == 0) {
        img.Fill(MirrorX(RoundRect(142, 744, 206, 756, 6), kMid), Solid(Hex(0xFFFFFF)));
        for (int i = 0; i < 3; ++i)
            img.Fill(MirrorX(Capsule({166, 718.0f + i * 7}, {186, 718.0f + i * 7}, 1.6f), kMid), Solid(line));
    }
    if (v == 1) img.Fill(MirrorX(RoundRect(156, 626, 199, 642, 8), kMid), Solid(Lighten(c, 0.35f)));
    if (v == 3) img.Fill(MirrorX(Circle({168, 732}, 6), kMid), Solid(Lighten(c, 0.6f)));
    // Two crosses of ribbon on each leg, from 672 to 702 and from 700 to 730. The second runs into
    // the slipper, whose top edge is at 726, so the lacing looks attached.
    if (v == 4)
        for (float y : {672.0f, 700.0f})
            img.Fill(
                MirrorX(Union(Capsule({160, y + 30}, {196, y}, 2.2f), Capsule({160, y}, {196, y + 30}, 2.2f)), kMid),
                Solid(Hex(0xCB8966)));
    // Repaints the lower part of the heel in a dark colour; its sides must match the heel in the
    // shape above.
    if (v == 2) img.Fill(MirrorX(RoundRect(186, 744, 196, 760, 3), kMid), Solid(Hex(0x263238)));
}

// The garments a chain ends in, each drawn to match its picture on the board: the cut, and the
// colours taken from that picture.
struct Look {
    // The lookup key, compared with a clothing item's `icon`.
    const char* icon;
    int style;      // the cut, as DrawHair / DrawTop / DrawBottom / DrawShoes number them
    uint32_t main;  // the item's own colour (for hair items, the hair's)
    int headwear;   // DrawHeadwear's kind, or 0
};
constexpr std::array<Look, 13> kLooks = {{
    {"crown", 0, 0x6D4C41, 1},
    {"ribbon_bow", 2, 0x6D4C41, 2},
    {"sun_hat", 1, 0x6D4C41, 3},
    {"winter_coat", 5, 0x004E7B, 0},
    {"silk_blouse", 7, 0xCEAFE9, 0},
    {"kimono_jacket", 6, 0xFDAED0, 0},
    {"blue_jeans", 1, 0x174DA1, 0},
    {"beach_shorts", 4, 0x29B6F5, 0},
    {"pleated_skirt", 0, 0x6E62EC, 0},
    {"running_shoes", 0, 0x0276BC, 0},
    {"high_heels", 2, 0xF34236, 0},
    {"leather_boots", 1, 0xDD7240, 0},
    {"ballet_slippers", 4, 0xE6B186, 0},
}};

// Compares the text exactly. The result points into the constant table, so it stays valid; nullptr
// means the item has no look of its own and callers must test for it.
const Look* LookOf(const ClothingEntry& item) {
    for (auto& look : kLooks)
        if (item.icon == look.icon) return &look;
    return nullptr;
}

// `word` has to be lower case, because StyleOf lowers the item's name before searching it.
struct StyleWord {
    const char* part;
    const char* word;
    int style;
};
// Any other item: its name picks its cut where it says one; otherwise its place in the catalogue does.
constexpr std::array<StyleWord, 24> kStyleWords = {{
    {"hair", "wave", 5},   {"hair", "curl", 5},     {"hair", "long", 0},    {"hair", "straight", 0},
    {"hair", "bob", 1},    {"hair", "pony", 2},     {"hair", "bun", 3},     {"hair", "twin", 4},
    {"up", "tee", 0},      {"up", "t-shirt", 0},    {"up", "blouse", 1},    {"up", "shirt", 1},
    {"up", "sweater", 2},  {"up", "knit", 2},       {"up", "cami", 3},      {"up", "jacket", 4},
    {"down", "shorts", 2}, {"down", "jean", 1},     {"down", "trouser", 1}, {"down", "long skirt", 3},
    {"down", "skirt", 0},  {"shoes", "sneaker", 0}, {"shoes", "boot", 1},   {"shoes", "flat", 3},
}};

// A look chosen by icon wins over the name, and the name wins over the catalogue position. Cuts
// are numbered per part, so the result has meaning just together with the item's type.
int StyleOf(const ClothingEntry& item) {
    if (const Look* look = LookOf(item)) return look->style;
    std::string name = item.name;
    for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The first match wins, so a longer phrase must stand before a word it contains. "Long Skirt"
    // finds "long skirt" and gets 3; with "skirt" listed first it would get 0.
    for (auto& s : kStyleWords)
        if (item.type == s.part && name.find(s.word) != std::string::npos) return s.style;
    // Tested after the table, so a name with both "boot" and "heel" becomes a boot.
    if (item.type == "shoes" && name.find("heel") != std::string::npos) return 2;
    // Not reduced here, since each drawing function takes its own remainder. A top at position 9
    // gets cut 9 % 8 = 1 and, in ClothingColour, colour 9 % 6 = 3.
    return item.variant;
}

// Headwear follows the hair so that it lies on top. A type other than hair, up or down is drawn as
// shoes, and ClothingColour falls back to the shoe colours in the same way.
void DrawItem(Image& img, const ClothingEntry& item, Rgba colour) {
    const int style = StyleOf(item);
    if (item.type == "hair") {
        DrawHair(img, style, colour);
        if (const Look* look = LookOf(item)) DrawHeadwear(img, look->headwear);
    } else if (item.type == "up") {
        DrawTop(img, style, colour);
    } else if (item.type == "down") {
        DrawBottom(img, style, colour);
    } else {
        DrawShoes(img, style, colour);
    }
}

}  // namespace

// A look's colour comes first; otherwise the position picks from the part's palette and wraps
// round, so the seventh item, variant 6, has the first colour again.
Rgba ClothingColour(const ClothingEntry& item) {
    if (const Look* look = LookOf(item)) return Hex(look->main);
    const size_t i = static_cast<size_t>(item.variant);
    if (item.type == "hair") return Hex(kHairColours[i % kHairColours.size()]);
    if (item.type == "up") return Hex(kClothColours[i % kClothColours.size()]);
    if (item.type == "down") return Hex(kBottomColours[i % kBottomColours.size()]);
    return Hex(kShoeColours[i % kShoeColours.size()]);
}

Image DrawCharacterBody() {
    Image img(kCharacterWidth, kCharacterHeight);
    img.FillSoft(Ellipse({kMid, 762}, 90, 14), Solid(Hex(0x000000, 0.22f)), 8);
    // Arms, hands, legs, feet, neck, torso and hips are joined into one silhouette before the
    // fill, so the outline goes round the figure and not across its joints. The garments use fixed
    // coordinates that match these limbs, so moving a limb means moving its sleeves, legs or
    // shoes.
    Shape body = Union(MirrorX(Capsule({147, 252}, {118, 420}, 15), kMid), MirrorX(Circle({116, 432}, 15), kMid));
    body = Union(std::move(body), MirrorX(Capsule({183, 470}, {178, 716}, 19), kMid));
    body = Union(std::move(body), MirrorX(Ellipse({176, 736}, 24, 12), kMid));
    body = Union(std::move(body), RoundRect(186, 190, 214, 244, 8));
    body = Union(std::move(body), Torso());
    body = Union(std::move(body), RoundRect(156, 400, 244, 482, 30));
    img.FillOutlined(body, Linear({kMid, 200}, kSkin, {kMid, 760}, kSkinShade), kSkinLine, kLine);
    const P head{kMid, 148};
    // The head and ears are filled apart from the body and after it, so the outline of the chin,
    // at y = 206, crosses the neck, which begins at 190.
    img.FillOutlined(Union(Circle(head, 58), MirrorX(Ellipse({142, 156}, 9, 13), kMid)),
                     Radial({186, 130}, 80, kSkin, kSkinShade), kSkinLine, kLine);
    // The face: eyes with a catch light, brows, blush and a smile.
    img.Fill(MirrorX(Ellipse({180, 156}, 7.5f, 10.5f), kMid), Solid(Hex(0x3E2723)));
    img.Fill(MirrorX(Circle({182.5f, 152}, 3), kMid), Solid(Hex(0xFFFFFF)));
    img.Fill(MirrorX(Capsule({171, 136}, {188, 134}, 2.2f), kMid), Solid(Hex(0x6D4C41)));
    img.FillSoft(MirrorX(Ellipse({166, 178}, 11, 6), kMid), Solid(Hex(0xF48FB1, 0.55f)), 4);
    // A circle minus the same circle raised by 5 leaves a crescent along its lower rim, 5 thick in
    // the middle. The rectangle keeps what lies below y = 170, which trims the corners of the
    // smile.
    img.Fill(Intersect(Subtract(Circle({kMid, 170}, 13), Circle({kMid, 165}, 13)), RoundRect(180, 170, 220, 190, 0)),
             Solid(Hex(0xC2185B)));
    return img;
}

// The picture keeps the full frame with the item in its worn position; trimming it would break the
// alignment with the body.
Image DrawClothingLayer(const ClothingEntry& item) {
    Image img(kCharacterWidth, kCharacterHeight);
    DrawItem(img, item, ClothingColour(item));
    return img;
}

Image DrawGarment(const ClothingEntry& item) {
    // Drawn at twice the layer's size, so the cut-out stays sharp when it fills a cell.
    Image img(kCharacterWidth * 2, kCharacterHeight * 2);
    // Must be set before drawing. The scale of 2 maps the usual 400 x 800 coordinates onto the
    // doubled image, so DrawItem needs no second set of numbers.
    img.SetView(2, 0, 0);
    DrawItem(img, item, ClothingColour(item));
    // Cutting away the empty margin also loses the item's place in the frame, so this picture
    // cannot be stacked on the body.
    return Trimmed(img);
}

}  // namespace Art
