// Elements and generators: one motif per chain, drawn bigger and richer with every level.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "tools/art/art.h"

namespace Art {
namespace {

struct FamilyColour {
    uint32_t base;
    const char* words;  // names that ask for this colour, space-separated
};

// Far apart in hue, so two chains never read as one.
constexpr std::array<FamilyColour, 11> kFamilies = {{
    {0xF06292, "ribbon bow heart rose love"},
    {0x42A5F5, "pin comb gem crystal water"},
    {0xFFB300, "thread spool silk star gold"},
    {0x66BB6A, "button leaf plant"},
    {0xAB47BC, "fabric perfume lavender"},
    {0xFF7043, "coral peach"},
    {0x26A69A, "shoelace sole shoe lace"},
    {0xE53935, "cherry"},
    {0x5C6BC0, "denim jean"},
    {0x9A6B4B, "leather buckle strap hide"},
    {0xC0CA33, "lime"},
}};
constexpr std::array<const char*, 9> kDefaultMotifs = {"heart",  "gem",    "star", "leaf", "bottle",
                                                       "flower", "button", "bow",  "yarn"};

struct Keyword {
    const char* word;
    const char* motif;
};
// First match wins, over the names of the whole chain.
constexpr std::array<Keyword, 30> kKeywords = {{
    {"ribbon", "bow"},    {"bow", "bow"},        {"lace", "shoe"},     {"sole", "shoe"},     {"shoe", "shoe"},
    {"buckle", "buckle"}, {"strap", "buckle"},   {"denim", "fabric"},  {"fabric", "fabric"}, {"cloth", "fabric"},
    {"thread", "spool"},  {"spool", "spool"},    {"button", "button"}, {"yarn", "yarn"},     {"wool", "yarn"},
    {"pin", "flower"},    {"comb", "flower"},    {"flower", "flower"}, {"rose", "flower"},   {"heart", "heart"},
    {"gem", "gem"},       {"jewel", "gem"},      {"diamond", "gem"},   {"crystal", "gem"},   {"star", "star"},
    {"leaf", "leaf"},     {"perfume", "bottle"}, {"bottle", "bottle"}, {"potion", "bottle"}, {"love", "heart"},
}};

std::string Lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const Rgba kGold = Hex(0xFFC83D);
const Rgba kGoldDark = Hex(0xB8860B);

Paint BodyPaint(const Family& f, P c, float r) { return Linear({c.x, c.y - r}, f.light, {c.x, c.y + r}, f.dark); }

void Sparkle(Image& img, P c, float r, Rgba colour) { img.Fill(Star(c, r, r * 0.28f, 4), Solid(colour)); }

// The motif's outline, centred on `c`, about `r` in radius.
Shape MotifShape(const std::string& motif, P c, float r) {
    if (motif == "heart") return Heart({c.x, c.y + r * 0.05f}, r);
    if (motif == "gem")
        return Polygon({{c.x - r * 0.95f, c.y - r * 0.3f},
                        {c.x - r * 0.55f, c.y - r * 0.8f},
                        {c.x + r * 0.55f, c.y - r * 0.8f},
                        {c.x + r * 0.95f, c.y - r * 0.3f},
                        {c.x, c.y + r * 0.95f}});
    if (motif == "star") return Offset(Star(c, r * 0.92f, r * 0.45f, 5), r * 0.06f);
    if (motif == "leaf")
        return SmoothPolygon({{c.x, c.y - r},
                              {c.x + r * 0.62f, c.y - r * 0.3f},
                              {c.x + r * 0.5f, c.y + r * 0.5f},
                              {c.x, c.y + r * 0.95f},
                              {c.x - r * 0.5f, c.y + r * 0.5f},
                              {c.x - r * 0.62f, c.y - r * 0.3f}});
    if (motif == "bottle")
        return Union(Union(RoundRect(c.x - r * 0.62f, c.y - r * 0.25f, c.x + r * 0.62f, c.y + r * 0.95f, r * 0.3f),
                           RoundRect(c.x - r * 0.2f, c.y - r * 0.6f, c.x + r * 0.2f, c.y - r * 0.1f, r * 0.05f)),
                     RoundRect(c.x - r * 0.34f, c.y - r * 0.98f, c.x + r * 0.34f, c.y - r * 0.55f, r * 0.12f));
    if (motif == "flower") {
        Shape s = Circle(c, r * 0.42f);
        for (int i = 0; i < 5; ++i) {
            const float a = (-90 + 72.0f * i) * 3.14159265f / 180;
            s = Union(std::move(s), Circle({c.x + std::cos(a) * r * 0.55f, c.y + std::sin(a) * r * 0.55f}, r * 0.43f));
        }
        return s;
    }
    if (motif == "button") return Circle(c, r * 0.9f);
    if (motif == "spool")
        return Union(
            MirrorX(RoundRect(c.x - r * 0.8f, c.y - r * 0.92f, c.x + r * 0.8f, c.y - r * 0.62f, r * 0.12f), c.x),
            Union(RoundRect(c.x - r * 0.8f, c.y + r * 0.62f, c.x + r * 0.8f, c.y + r * 0.92f, r * 0.12f),
                  RoundRect(c.x - r * 0.56f, c.y - r * 0.7f, c.x + r * 0.56f, c.y + r * 0.7f, r * 0.08f)));
    if (motif == "fabric")
        return Union(
            Rotate(RoundRect(c.x - r * 0.95f, c.y - r * 0.5f, c.x + r * 0.8f, c.y + r * 0.55f, r * 0.22f), c, 14),
            Ellipse({c.x + r * 0.72f, c.y - r * 0.2f}, r * 0.26f, r * 0.56f));
    if (motif == "shoe")
        return SmoothPolygon({{c.x - r * 0.92f, c.y + r * 0.45f},
                              {c.x - r * 0.78f, c.y - r * 0.5f},
                              {c.x - r * 0.25f, c.y - r * 0.42f},
                              {c.x + r * 0.25f, c.y - r * 0.02f},
                              {c.x + r * 0.92f, c.y + r * 0.22f},
                              {c.x + r * 0.95f, c.y + r * 0.62f},
                              {c.x - r * 0.85f, c.y + r * 0.68f}});
    if (motif == "buckle")
        return Union(Subtract(RoundRect(c.x - r * 0.88f, c.y - r * 0.75f, c.x + r * 0.88f, c.y + r * 0.75f, r * 0.28f),
                              RoundRect(c.x - r * 0.52f, c.y - r * 0.4f, c.x + r * 0.52f, c.y + r * 0.4f, r * 0.12f)),
                     Capsule({c.x - r * 0.05f, c.y}, {c.x + r * 0.62f, c.y}, r * 0.1f));
    if (motif == "bow") {
        Shape left =
            Offset(Polygon({{c.x, c.y}, {c.x - r * 0.9f, c.y - r * 0.6f}, {c.x - r * 0.9f, c.y + r * 0.6f}}), r * 0.1f);
        Shape tails = Polygon({{c.x - r * 0.1f, c.y},
                               {c.x + r * 0.1f, c.y},
                               {c.x + r * 0.45f, c.y + r * 0.95f},
                               {c.x + r * 0.15f, c.y + r * 0.85f},
                               {c.x, c.y + r * 0.55f},
                               {c.x - r * 0.15f, c.y + r * 0.85f},
                               {c.x - r * 0.45f, c.y + r * 0.95f}});
        return Union(Union(MirrorX(std::move(left), c.x), std::move(tails)), Circle(c, r * 0.22f));
    }
    return Circle(c, r * 0.9f);  // yarn and anything unknown: a round body
}

void MotifDetail(Image& img, const std::string& motif, P c, float r, const Family& f, int richness) {
    const Rgba shade = WithAlpha(f.dark, 0.55f), shine = WithAlpha(Lighten(f.light, 0.5f), 0.8f);
    if (motif == "gem") {
        img.Fill(Polygon({{c.x - r * 0.55f, c.y - r * 0.8f},
                          {c.x + r * 0.55f, c.y - r * 0.8f},
                          {c.x + r * 0.3f, c.y - r * 0.3f},
                          {c.x - r * 0.3f, c.y - r * 0.3f}}),
                 Solid(shine));
        img.Fill(Polygon({{c.x - r * 0.3f, c.y - r * 0.3f}, {c.x + r * 0.3f, c.y - r * 0.3f}, {c.x, c.y + r * 0.95f}}),
                 Solid(WithAlpha(f.light, 0.5f)));
        img.Fill(Polygon({{c.x + r * 0.3f, c.y - r * 0.3f}, {c.x + r * 0.95f, c.y - r * 0.3f}, {c.x, c.y + r * 0.95f}}),
                 Solid(shade));
    } else if (motif == "flower") {
        img.FillOutlined(Circle(c, r * 0.32f),
                         Radial({c.x - r * 0.1f, c.y - r * 0.1f}, r * 0.4f, Hex(0xFFF59D), Hex(0xFFB300)),
                         Hex(0xC77800), 2);
    } else if (motif == "star") {
        img.Fill(Star(c, r * 0.5f, r * 0.24f, 5), Solid(shine));
    } else if (motif == "leaf") {
        img.Fill(Capsule({c.x, c.y - r * 0.75f}, {c.x, c.y + r * 0.8f}, r * 0.05f), Solid(shade));
        for (int i = 0; i < 3; ++i) {
            const float y = c.y - r * 0.35f + i * r * 0.35f;
            img.Fill(Capsule({c.x, y + r * 0.15f}, {c.x + r * 0.32f, y - r * 0.08f}, r * 0.035f), Solid(shade));
            img.Fill(Capsule({c.x, y + r * 0.15f}, {c.x - r * 0.32f, y - r * 0.08f}, r * 0.035f), Solid(shade));
        }
    } else if (motif == "bottle") {
        img.Fill(RoundRect(c.x - r * 0.4f, c.y + r * 0.15f, c.x + r * 0.4f, c.y + r * 0.6f, r * 0.08f),
                 Solid(Hex(0xFFF8E1, 0.9f)));
        img.Fill(Heart({c.x, c.y + r * 0.38f}, r * 0.16f), Solid(f.base));
    } else if (motif == "button") {
        img.Stroke(Circle(c, r * 0.68f), shade, r * 0.07f);
        for (int i = 0; i < 4; ++i)
            img.Fill(Circle({c.x + ((i % 2) ? 1 : -1) * r * 0.22f, c.y + ((i / 2) ? 1 : -1) * r * 0.22f}, r * 0.11f),
                     Solid(f.dark));
    } else if (motif == "spool") {
        const Rgba wood = Hex(0xD7A86E), woodLine = Hex(0x8D6E3F);
        img.FillOutlined(RoundRect(c.x - r * 0.8f, c.y - r * 0.92f, c.x + r * 0.8f, c.y - r * 0.62f, r * 0.12f),
                         Solid(wood), woodLine, 2);
        img.FillOutlined(RoundRect(c.x - r * 0.8f, c.y + r * 0.62f, c.x + r * 0.8f, c.y + r * 0.92f, r * 0.12f),
                         Solid(wood), woodLine, 2);
        for (int i = 0; i < 4; ++i) {
            const float y = c.y - r * 0.45f + i * r * 0.3f;
            img.Fill(Capsule({c.x - r * 0.5f, y + r * 0.08f}, {c.x + r * 0.5f, y - r * 0.08f}, r * 0.035f),
                     Solid(shine));
        }
    } else if (motif == "fabric") {
        for (int i = -2; i <= 2; ++i)
            img.Fill(
                Intersect(Rotate(RoundRect(c.x + i * r * 0.36f - r * 0.06f, c.y - r, c.x + i * r * 0.36f + r * 0.06f,
                                           c.y + r, 0),
                                 c, 14),
                          Rotate(RoundRect(c.x - r * 0.9f, c.y - r * 0.45f, c.x + r * 0.75f, c.y + r * 0.5f, r * 0.2f),
                                 c, 14)),
                Solid(WithAlpha(f.light, 0.6f)));
        img.Stroke(Ellipse({c.x + r * 0.72f, c.y - r * 0.2f}, r * 0.14f, r * 0.34f), shade, r * 0.05f);
    } else if (motif == "shoe") {
        img.Fill(Intersect(MotifShape("shoe", c, r), RoundRect(c.x - r, c.y + r * 0.45f, c.x + r, c.y + r, 0)),
                 Solid(Hex(0xFFFFFF)));
        for (int i = 0; i < 3; ++i)
            img.Fill(Capsule({c.x - r * 0.42f + i * r * 0.2f, c.y - r * 0.3f + i * r * 0.12f},
                             {c.x - r * 0.22f + i * r * 0.2f, c.y - r * 0.4f + i * r * 0.12f}, r * 0.045f),
                     Solid(Hex(0xFFFFFF)));
    } else if (motif == "buckle") {
        img.Fill(Capsule({c.x - r * 0.6f, c.y - r * 0.58f}, {c.x + r * 0.3f, c.y - r * 0.58f}, r * 0.06f),
                 Solid(shine));
    } else if (motif == "bow") {
        img.Fill(Circle(c, r * 0.14f), Solid(shine));
    } else if (motif == "yarn") {
        for (int i = -2; i <= 2; ++i)
            img.Stroke(
                Intersect(Circle({c.x + i * r * 0.35f - r * 0.9f, c.y - r * 0.7f}, r * 1.3f), Circle(c, r * 0.85f)),
                shade, r * 0.05f);
    } else if (motif == "heart" && richness >= 1) {
        img.Fill(Heart({c.x, c.y + r * 0.05f}, r * 0.55f), Solid(WithAlpha(f.light, 0.55f)));
    }
}

void Crown(Image& img, P c, float w) {
    Shape crown = Polygon({{c.x - w, c.y + w * 0.5f},
                           {c.x - w, c.y - w * 0.35f},
                           {c.x - w * 0.5f, c.y + w * 0.05f},
                           {c.x, c.y - w * 0.6f},
                           {c.x + w * 0.5f, c.y + w * 0.05f},
                           {c.x + w, c.y - w * 0.35f},
                           {c.x + w, c.y + w * 0.5f}});
    img.FillOutlined(crown, Linear({c.x, c.y - w * 0.6f}, Lighten(kGold, 0.4f), {c.x, c.y + w * 0.5f}, kGold),
                     kGoldDark, 2);
    img.Fill(Circle({c.x, c.y + w * 0.15f}, w * 0.16f), Solid(Hex(0xE91E63)));
}

}  // namespace

std::string ChainWords(const Chain& chain) {
    std::string words = " ";
    for (auto& e : chain.elements) words += Lower(e.name + " " + e.res + " ");
    for (auto& c : words)
        if (c == '_' || c == '-') c = ' ';
    return words;
}

void AssignFamilies(Catalogue& catalogue) {
    std::vector<bool> taken(kFamilies.size(), false);
    std::vector<int> chosen(catalogue.chains.size(), -1);
    for (size_t i = 0; i < catalogue.chains.size(); ++i) {
        const std::string words = ChainWords(catalogue.chains[i]);
        for (size_t f = 0; f < kFamilies.size() && chosen[i] < 0; ++f) {
            if (taken[f]) continue;
            std::string list = std::string(" ") + kFamilies[f].words + " ";
            for (size_t at = 1; at < list.size();) {
                const size_t end = list.find(' ', at);
                const std::string word = list.substr(at, end - at);
                if (!word.empty() && words.find(" " + word) != std::string::npos) {
                    chosen[i] = static_cast<int>(f);
                    break;
                }
                at = end + 1;
            }
        }
        if (chosen[i] >= 0) taken[static_cast<size_t>(chosen[i])] = true;
    }
    for (size_t i = 0; i < catalogue.chains.size(); ++i) {
        if (chosen[i] < 0) {
            size_t f = 0;
            while (f < kFamilies.size() && taken[f]) ++f;
            chosen[i] = f < kFamilies.size() ? static_cast<int>(f) : static_cast<int>(i % kFamilies.size());
            if (f < kFamilies.size()) taken[f] = true;
        }
        catalogue.chains[i].family = chosen[i];
    }
}

Family FamilyFor(int index, const Chain* chain) {
    const auto& fc = kFamilies[static_cast<size_t>(index) % kFamilies.size()];
    Family f;
    f.base = Hex(fc.base);
    f.light = Lighten(f.base, 0.45f);
    f.dark = Darken(f.base, 0.35f);
    f.motif = kDefaultMotifs[static_cast<size_t>(index) % kDefaultMotifs.size()];
    if (chain) {
        const std::string words = ChainWords(*chain);
        for (auto& k : kKeywords)
            if (words.find(std::string(" ") + k.word) != std::string::npos) {
                f.motif = k.motif;
                break;
            }
    }
    return f;
}

Image DrawElement(const Chain& chain, size_t index) {
    const size_t n = chain.elements.size();
    const float t = n > 1 ? static_cast<float>(index) / static_cast<float>(n - 1) : 0.0f;
    const int richness = n > 1 ? static_cast<int>(std::lround(t * 3)) : 0;
    Family f = FamilyFor(chain.family, &chain);
    // Low levels are paler, high levels deeper and more saturated.
    f.base = Mix(Lighten(f.base, 0.4f), f.base, t);
    f.light = Lighten(f.base, 0.5f);
    f.dark = Darken(f.base, 0.3f + 0.15f * t);

    Image img(kElementSize, kElementSize);
    const float r = kElementSize * (0.26f + 0.16f * t);
    // The crowned top level sits a little lower, so the crown stays inside the picture.
    const P c{kElementSize / 2.0f, kElementSize / 2.0f + (richness >= 3 ? 7.0f : 3.0f)};
    img.FillSoft(Ellipse({c.x, c.y + r * 0.9f}, r * 0.8f, r * 0.15f), Solid(Hex(0x000000, 0.3f)), 4);
    if (richness >= 2)
        img.Fill(Circle(c, r * 1.45f),
                 Radial(c, r * 1.45f, WithAlpha(Lighten(f.base, 0.6f), 0.85f), WithAlpha(f.light, 0)));
    const Shape body = MotifShape(f.motif, c, r);
    img.FillOutlined(body, BodyPaint(f, c, r), Darken(f.dark, 0.3f), 3);
    // From the second level on, an inset bevel line makes the piece look finished.
    if (richness >= 1) img.Stroke(Offset(MotifShape(f.motif, c, r), -r * 0.1f), WithAlpha(Hex(0xFFFFFF), 0.55f), 1.6f);
    MotifDetail(img, f.motif, c, r, f, richness);
    img.Fill(Ellipse({c.x - r * 0.35f, c.y - r * 0.45f}, r * 0.22f, r * 0.12f), Solid(Hex(0xFFFFFF, 0.6f)));
    if (richness >= 2) {
        Sparkle(img, {c.x + r * 0.95f, c.y - r * 0.85f}, 9, Hex(0xFFFFFF));
        Sparkle(img, {c.x - r * 1.0f, c.y + r * 0.55f}, 6, Hex(0xFFFDE7));
    }
    if (richness >= 3) {
        Crown(img, {c.x, c.y - r - 6}, 15);
        Sparkle(img, {c.x + r * 1.05f, c.y + r * 0.6f}, 7, kGold);
    }
    return img;
}

Image DrawGenerator(const Generator& generator, const Catalogue& catalogue) {
    const Chain* chain = generator.chain >= 0 && generator.chain < static_cast<int>(catalogue.chains.size())
                             ? &catalogue.chains[static_cast<size_t>(generator.chain)]
                             : nullptr;
    Family f = FamilyFor(chain ? chain->family : 0, chain);
    Image img(kElementSize, kElementSize);
    img.FillSoft(Ellipse({64, 114}, 50, 9), Solid(Hex(0x000000, 0.3f)), 4);
    const Rgba outline = Darken(f.dark, 0.35f);
    const std::string name = Lower(generator.element.name + " " + generator.element.res);
    P emblem{64, 84};
    if (name.find("rack") != std::string::npos || name.find("shelf") != std::string::npos) {
        // A two-tier rack on legs.
        img.FillOutlined(Union(RoundRect(20, 96, 30, 118, 3), RoundRect(98, 96, 108, 118, 3)), Solid(f.dark), outline,
                         2.5f);
        img.FillOutlined(RoundRect(12, 30, 116, 104, 10), Linear({64, 30}, f.light, {64, 104}, f.base), outline, 3);
        for (float y : {50.0f, 78.0f}) img.Fill(RoundRect(20, y, 108, y + 6, 3), Solid(Darken(f.base, 0.25f)));
        img.Fill(RoundRect(12, 98, 116, 106, 4), Solid(kGold));
        emblem = {64, 66};
    } else if (name.find("case") != std::string::npos || name.find("bag") != std::string::npos) {
        // A case with a carrying handle and clasps.
        img.Stroke(Intersect(RoundRect(42, 14, 86, 52, 14), RoundRect(30, 10, 98, 40, 0)), outline, 9);
        img.Stroke(Intersect(RoundRect(42, 14, 86, 52, 14), RoundRect(30, 10, 98, 40, 0)), kGold, 5);
        img.FillOutlined(RoundRect(12, 34, 116, 112, 16), Linear({64, 34}, f.light, {64, 112}, f.dark), outline, 3);
        img.Fill(RoundRect(12, 58, 116, 64, 0), Solid(Darken(f.base, 0.2f)));
        for (float x : {30.0f, 98.0f})
            img.FillOutlined(RoundRect(x - 6, 54, x + 6, 68, 3), Solid(kGold), kGoldDark, 1.5f);
    } else {
        // A chest trimmed in gold.
        img.FillOutlined(RoundRect(16, 46, 112, 112, 12), Linear({64, 46}, f.base, {64, 112}, f.dark), outline, 3);
        img.FillOutlined(RoundRect(10, 30, 118, 56, 10), Linear({64, 30}, f.light, {64, 56}, f.base), outline, 3);
        img.Fill(RoundRect(56, 30, 72, 112, 3), Solid(kGold));
        img.Stroke(RoundRect(56, 30, 72, 112, 3), kGoldDark, 1.5f);
    }
    // The family's motif on the front says what it gives.
    img.FillOutlined(Circle(emblem, 19), Solid(Hex(0xFFF8E1)), kGoldDark, 2.5f);
    img.Fill(MotifShape(f.motif, emblem, 12), BodyPaint(f, emblem, 12));
    img.Fill(Ellipse({36, 40}, 14, 4), Solid(Hex(0xFFFFFF, 0.45f)));
    // The energy badge says "tap me".
    img.FillOutlined(Circle({104, 24}, 17), Radial({100, 20}, 18, Hex(0xFFF59D), Hex(0xFFC107)), Hex(0xE65100), 2.5f);
    img.Fill(Polygon({{107, 10}, {95, 27}, {103, 27}, {100, 38}, {113, 20}, {105, 20}}), Solid(Hex(0xFFFFFF)));
    return img;
}

}  // namespace Art
