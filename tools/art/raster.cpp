/*
 * Draws vector shapes into a float RGBA image and writes it as PNG. A shape is a signed distance
 * function, negative inside, with a box that must enclose it; a paint maps a point to a colour.
 * The fill and stroke methods all end in Cover, which samples both at pixel centres and blends the
 * result. Pixels are stored with straight alpha, so each averaging step weights colour by alpha
 * and divides it out again. EncodePng is deterministic for a given zlib, which lets
 * WritePngIfChanged compare bytes and leave unchanged files alone.
 */
#include "tools/art/raster.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>
#include <zlib.h>

namespace Art {
namespace {

constexpr float kPi = 3.14159265358979f;

float Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
P Sub(P a, P b) { return {a.x - b.x, a.y - b.y}; }
float Len(P a) { return std::sqrt(Dot(a, a)); }

// Starts from the first point, so the list must not be empty.
Bounds BoundsOf(const std::vector<P>& points) {
    Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (auto& p : points) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

Bounds Join(Bounds a, Bounds b) {
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

}  // namespace

// Hex(0xFFF3E6) gives red 1, green 243/255 = 0.953 and blue 230/255 = 0.902.
Rgba Hex(uint32_t rrggbb, float alpha) {
    return {((rrggbb >> 16) & 0xff) / 255.0f, ((rrggbb >> 8) & 0xff) / 255.0f, (rrggbb & 0xff) / 255.0f, alpha};
}
// t is not clamped here; the gradients clamp it before they call.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The target carries c's own alpha, so only the colour moves. Darken does the same toward a warm
// near-black.
Rgba Lighten(Rgba c, float t) { return Mix(c, {1, 1, 1, c.a}, t); }
Rgba Darken(Rgba c, float t) { return Mix(c, {0.1f, 0.08f, 0.08f, c.a}, t); }
Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Shape Circle(P c, float r) {
    return {[=](P p) { return Len(Sub(p, c)) - r; }, {c.x - r, c.y - r, c.x + r, c.y + r}};
}

// An approximation: the outline is exact, but distances along the longer axis are understated.
// With rx 20 and ry 10, a point 5 above the top gives 5, while one 5 beyond the right end gives
// (25/20 - 1) * 10 = 2.5.
Shape Ellipse(P c, float rx, float ry) {
    const float k = std::min(rx, ry);
    return {[=](P p) {
                const float dx = (p.x - c.x) / rx, dy = (p.y - c.y) / ry;
                return (std::sqrt(dx * dx + dy * dy) - 1) * k;
            },
            {c.x - rx, c.y - ry, c.x + rx, c.y + ry}};
}

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float hx = (x1 - x0) / 2, hy = (y1 - y0) / 2;
    // Capped at half the shorter side, so an oversized radius gives a pill shape, not crossed
    // corners.
    radius = std::min({radius, hx, hy});
    return {[=](P p) {
                // q is measured from the centre of the nearest corner arc. For a 100 by 40 box
                // with radius 10, the middle of the right edge has q = (10, -10), giving 10 + 0 -
                // 10 = 0; the centre has q = (-40, -10), giving 0 - 10 - 10 = -20.
                const float qx = std::abs(p.x - cx) - hx + radius, qy = std::abs(p.y - cy) - hy + radius;
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
            },
            {x0, y0, x1, y1}};
}

Shape Polygon(std::vector<P> points) {
    // Taken before the points are moved into the closure below.
    const Bounds b = BoundsOf(points);
    return {[pts = std::move(points)](P p) {
                // d stays a squared distance until the end, so one square root serves all edges.
                float d = Dot(Sub(p, pts[0]), Sub(p, pts[0]));
                float s = 1;
                const size_t n = pts.size();
                // j trails i by one and starts at the last point, which closes the outline without
                // repeating the first point.
                for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
                    const P e = Sub(pts[j], pts[i]);
                    const P w = Sub(p, pts[i]);
                    // Clamping keeps the nearest point on the edge itself, not on the line through
                    // it.
                    const float t = std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
                    const P q{w.x - e.x * t, w.y - e.y * t};
                    d = std::min(d, Dot(q, q));
                    // Tests whether a horizontal ray from p crosses this edge. One end counts with
                    // >= and the other with <, so a vertex shared by two edges is not counted
                    // twice. An odd number of crossings leaves s at -1, meaning inside, whichever
                    // way the points run.
                    const bool c1 = p.y >= pts[i].y, c2 = p.y<pts[j].y, c3 = e.x * w.y> e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            b};
}

// The distance to the segment less r, which rounds both ends. The division is by the squared
// length, so a and b must differ.
Shape Capsule(P a, P b, float r) {
    return {[=](P p) {
                const P pa = Sub(p, a), ba = Sub(b, a);
                const float h = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
                return Len({pa.x - ba.x * h, pa.y - ba.y * h}) - r;
            },
            Bounds{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}.Grow(r)};
}

Shape Star(P c, float outer, float inner, int points, float rotationDeg) {
    std::vector<P> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Outer and inner corners alternate: five points make ten corners 36 degrees apart. As y
        // grows downward, a rotation of -90 puts the first tip at the top.
        const float angle = (rotationDeg + 180.0f * i / points) * kPi / 180.0f;
        const float r = (i % 2 == 0) ? outer : inner;
        pts.push_back({c.x + r * std::cos(angle), c.y + r * std::sin(angle)});
    }
    return Polygon(std::move(pts));
}

Shape Heart(P c, float size) {
    std::vector<P> pts;
    for (int i = 0; i < 72; ++i) {
        const float t = 2 * kPi * i / 72;
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        // The curve runs from y = -17 at its lower tip, so dividing by 17 puts that tip exactly
        // `size` below c. The y term is subtracted below because image rows grow downward.
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        pts.push_back({c.x + x * size / 17, c.y - y * size / 17});
    }
    return Polygon(std::move(pts));
}

// A closed Catmull-Rom curve, which passes through every given point. Four points at eight steps
// each become a polygon of 32 corners; at least one point and one step are needed.
Shape SmoothPolygon(const std::vector<P>& points, int stepsPerSegment) {
    std::vector<P> out;
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero.
        const P p0 = points[(i + n - 1) % n], p1 = points[i], p2 = points[(i + 1) % n], p3 = points[(i + 2) % n];
        // t = 1 is left out because it is the next segment's t = 0; including it would add
        // zero-length edges.
        for (int s = 0; s < stepsPerSegment; ++s) {
            const float t = static_cast<float>(s) / stepsPerSegment, t2 = t * t, t3 = t2 * t;
            auto f = [&](float a, float b, float c, float d) {
                return 0.5f * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    return Polygon(std::move(out));
}

Shape Union(Shape a, Shape b) {
    const Bounds bounds = Join(a.bounds, b.bounds);
    return {[a = std::move(a.sdf), b = std::move(b.sdf)](P p) { return std::min(a(p), b(p)); }, bounds};
}
// A point of the result lies in both shapes, so the overlap of the two boxes is enough.
Shape Intersect(Shape a, Shape b) {
    const Bounds bounds{std::max(a.bounds.x0, b.bounds.x0), std::max(a.bounds.y0, b.bounds.y0),
                        std::min(a.bounds.x1, b.bounds.x1), std::min(a.bounds.y1, b.bounds.y1)};
    return {[a = std::move(a.sdf), b = std::move(b.sdf)](P p) { return std::max(a(p), b(p)); }, bounds};
}
// Negating b turns it inside out, so this is the intersection of a with everything outside b.
// Cutting cannot enlarge a, hence a's box.
Shape Subtract(Shape a, Shape b) {
    const Bounds bounds = a.bounds;
    return {[a = std::move(a.sdf), b = std::move(b.sdf)](P p) { return std::max(a(p), -b(p)); }, bounds};
}
// A positive d grows the shape and a negative one shrinks it. When shrinking, the old box is kept;
// it is merely larger than needed.
Shape Offset(Shape s, float d) {
    const Bounds bounds = s.bounds.Grow(std::max(d, 0.0f));
    return {[f = std::move(s.sdf), d](P p) { return f(p) - d; }, bounds};
}
Shape Rotate(Shape s, P c, float degrees) {
    // The sample point is turned back by the negative angle instead of turning the shape. On
    // screen a positive angle is clockwise: at 90 degrees, what was right of c ends up below it.
    const float a = -degrees * kPi / 180.0f, ca = std::cos(a), sa = std::sin(a);
    const Bounds b = s.bounds;
    // A circle about c through the farthest corner of the box encloses the shape at any angle.
    const float r = std::max(
        {Len(Sub({b.x0, b.y0}, c)), Len(Sub({b.x1, b.y0}, c)), Len(Sub({b.x0, b.y1}, c)), Len(Sub({b.x1, b.y1}, c))});
    return {[f = std::move(s.sdf), c, ca, sa](P p) {
                const float dx = p.x - c.x, dy = p.y - c.y;
                return f({c.x + dx * ca - dy * sa, c.y + dx * sa + dy * ca});
            },
            {c.x - r, c.y - r, c.x + r, c.y + r}};
}
// Keeps the original as well as its reflection. With the axis at 100, a shape spanning 20 to 60
// gains a twin at 140 to 180, and the joined box spans 20 to 180.
Shape MirrorX(Shape s, float axisX) {
    const Bounds b = s.bounds;
    const Bounds mirrored{2 * axisX - b.x1, b.y0, 2 * axisX - b.x0, b.y1};
    return {[f = std::move(s.sdf), axisX](P p) {
                return std::min(f(p), f({2 * axisX - p.x, p.y}));
            },
            Join(b, mirrored)};
}

Paint Solid(Rgba c) {
    return [c](P) { return c; };
}
Paint Linear(P from, Rgba c0, P to, Rgba c1) {
    const P d = Sub(to, from);
    // The floor avoids dividing by zero when both ends coincide; the paint is then c0 everywhere.
    const float len2 = std::max(Dot(d, d), 1e-6f);
    return [=](P p) { return Mix(c0, c1, Clamp01(Dot(Sub(p, from), d) / len2)); };
}
// Beyond the radius the colour stays at `outer`.
Paint Radial(P centre, float radius, Rgba inner, Rgba outer) {
    return [=](P p) { return Mix(inner, outer, Clamp01(Len(Sub(p, centre)) / radius)); };
}

Image::Image(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}

// Maps shape units to pixels as unit * scale + offset for what Cover draws; Blit ignores it. Cover
// divides by the scale, so it must be positive.
void Image::SetView(float scale, float offsetX, float offsetY) {
    mScale = scale;
    mOffsetX = offsetX;
    mOffsetY = offsetY;
}

void Image::Fill(const Shape& shape, const Paint& paint, float opacity) { Cover(shape, paint, opacity, 0, 0); }
void Image::FillSoft(const Shape& shape, const Paint& paint, float softness, float opacity) {
    Cover(shape, paint, opacity, softness, 0);
}
// The outline is the grown shape painted first, with the fill laid over it. It therefore lies
// wholly outside the shape's edge, and a translucent fill lets its colour show through.
void Image::FillOutlined(const Shape& shape, const Paint& paint, Rgba outline, float width) {
    Cover(shape, Solid(outline), 1, 0, width);
    Cover(shape, paint, 1, 0, 0);
}
void Image::Stroke(const Shape& shape, Rgba colour, float width) {
    const auto& f = shape.sdf;
    // The ring straddles the edge, half the width on each side. Capturing the distance function by
    // reference is enough because the ring is used up before this method returns.
    Shape ring{[&f, width](P p) { return std::abs(f(p)) - width / 2; }, shape.bounds.Grow(width)};
    Cover(ring, Solid(colour), 1, 0, 0);
}

void Image::Cover(const Shape& shape, const Paint& paint, float opacity, float softness, float offset) {
    // Offset and softness are in shape units; 2 / mScale adds two pixels for the antialiased rim,
    // which would otherwise be cut at the box.
    const Bounds b = shape.bounds.Grow(offset + softness + 2 / mScale);
    const int px0 = std::max(0, static_cast<int>(std::floor(b.x0 * mScale + mOffsetX)));
    const int py0 = std::max(0, static_cast<int>(std::floor(b.y0 * mScale + mOffsetY)));
    const int px1 = std::min(mWidth, static_cast<int>(std::ceil(b.x1 * mScale + mOffsetX)) + 1);
    const int py1 = std::min(mHeight, static_cast<int>(std::ceil(b.y1 * mScale + mOffsetY)) + 1);
    // A ramp narrower than one pixel would lose the antialiasing.
    const float soft = std::max(softness * mScale, 1.0f);
    for (int y = py0; y < py1; ++y) {
        for (int x = px0; x < px1; ++x) {
            const P p{(x + 0.5f - mOffsetX) / mScale, (y + 0.5f - mOffsetY) / mScale};
            const float d = (shape.sdf(p) - offset) * mScale;
            // Coverage falls from 1 to 0 across a ramp centred on the edge. Without softness it is
            // one pixel wide: half a pixel inside gives 1, the edge 0.5, half a pixel outside 0.
            // Softness 8 at scale 2 makes it 16 pixels wide.
            const float coverage = softness > 0 ? Clamp01(0.5f - d / soft) : Clamp01(0.5f - d);
            if (coverage <= 0) continue;
            const Rgba src = paint(p);
            const float sa = src.a * coverage * opacity;
            Rgba& dst = mPixels[static_cast<size_t>(y) * mWidth + x];
            const float outA = sa + dst.a * (1 - sa);
            if (outA <= 0) continue;
            // Source-over blending with straight alpha. White at half coverage on a clear pixel
            // gives outA 0.5 and red 0.5 / 0.5 = 1, so soft edges keep their full colour and do
            // not darken. The test above keeps outA from being zero here.
            dst.r = (src.r * sa + dst.r * dst.a * (1 - sa)) / outA;
            dst.g = (src.g * sa + dst.g * dst.a * (1 - sa)) / outA;
            dst.b = (src.b * sa + dst.b * dst.a * (1 - sa)) / outA;
            dst.a = outA;
        }
    }
}

void Image::Blit(const Image& src, int x, int y, int shrink) {
    // Whole blocks only: a remainder of columns or rows smaller than `shrink` is dropped.
    const int w = src.width() / shrink, h = src.height() / shrink;
    const float n = static_cast<float>(shrink * shrink);
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const int dx = x + i, dy = y + j;
            // Parts that fall outside this image are skipped, so x and y may be negative.
            if (dx < 0 || dy < 0 || dx >= mWidth || dy >= mHeight) continue;
            Rgba sum{0, 0, 0, 0};  // premultiplied average of the source block
            for (int v = 0; v < shrink; ++v)
                for (int u = 0; u < shrink; ++u) {
                    const Rgba p = src.at(i * shrink + u, j * shrink + v);
                    sum.r += p.r * p.a, sum.g += p.g * p.a, sum.b += p.b * p.a, sum.a += p.a;
                }
            if (sum.a <= 0) continue;
            const float sa = sum.a / n;
            Rgba& dst = mPixels[static_cast<size_t>(dy) * mWidth + dx];
            const float outA = sa + dst.a * (1 - sa);
            // The sum is already weighted by alpha, so it is not multiplied by sa again. One
            // opaque red pixel in a clear block of four gives sa 0.25 and, on a clear target, red
            // 0.25 / 0.25 = 1.
            dst.r = (sum.r / n + dst.r * dst.a * (1 - sa)) / outA;
            dst.g = (sum.g / n + dst.g * dst.a * (1 - sa)) / outA;
            dst.b = (sum.b / n + dst.b * dst.a * (1 - sa)) / outA;
            dst.a = outA;
        }
    }
}

std::vector<uint8_t> Image::Rgba8() const {
    std::vector<uint8_t> out;
    out.reserve(mPixels.size() * 4);
    // Values are clamped before rounding, so colours outside 0 to 1 cannot wrap round in the byte.
    auto q = [](float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255)); };
    for (auto& p : mPixels) {
        out.push_back(q(p.r));
        out.push_back(q(p.g));
        out.push_back(q(p.b));
        out.push_back(q(p.a));
    }
    return out;
}

namespace {

// PNG stores numbers with the highest byte first: 258 becomes 0, 0, 1, 2.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    // The checksum starts at the type, after the length, and the length counts the data alone. The
    // type must have four characters.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
    const auto rgba = image.Rgba8();
    const size_t row = static_cast<size_t>(image.width()) * 4;
    std::vector<uint8_t> raw;
    raw.reserve((row + 1) * image.height());
    // Per row, the filter with the smallest sum of absolute bytes (the usual heuristic; deterministic).
    std::vector<uint8_t> candidate(row), best(row);
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* cur = rgba.data() + y * row;
        // The row above the first counts as zeros, as the PNG filters define it.
        const uint8_t* up = y > 0 ? cur - row : nullptr;
        // -1 marks that no filter has been tried, so type 0 is taken first and `best` is filled
        // for every row.
        long bestScore = -1;
        uint8_t bestType = 0;
        for (uint8_t type : {uint8_t{0}, uint8_t{1}, uint8_t{2}, uint8_t{4}}) {
            long score = 0;
            for (size_t i = 0; i < row; ++i) {
                const int a = i >= 4 ? cur[i - 4] : 0, b = up ? up[i] : 0, c = (i >= 4 && up) ? up[i - 4] : 0;
                int predictor = 0;
                if (type == 1) predictor = a;
                if (type == 2) predictor = b;
                if (type == 4) {
                    // The Paeth predictor picks whichever of left, above and upper left is nearest
                    // to a + b - c. With a = 10, b = 20 and c = 15, p is 15 and c is chosen.
                    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                    predictor = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                }
                // The difference wraps modulo 256, and a decoder undoes it by adding the predictor
                // back in the same arithmetic.
                candidate[i] = static_cast<uint8_t>(cur[i] - predictor);
                // The byte is scored as a signed difference, so 250 counts as 6.
                score += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
            }
            // A tie keeps the earlier filter, which makes the choice repeatable. After the swap,
            // candidate holds stale bytes that the next filter overwrites in full.
            if (bestScore < 0 || score < bestScore) bestScore = score, bestType = type, best.swap(candidate);
        }
        raw.push_back(bestType);
        raw.insert(raw.end(), best.begin(), best.end());
    }
    // compressBound covers the worst case. packedSize goes into compress2 as the capacity and
    // comes back as the length used, to which the buffer is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, static_cast<uint32_t>(image.width()));
    PutU32(header, static_cast<uint32_t>(image.height()));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no filter method, no interlace
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

// Returns true both for a fresh write and for a file that already matches; `changed` tells the two
// apart and stays false on failure.
bool WritePngIfChanged(const Image& image, const std::string& file, bool& changed) {
    const auto bytes = EncodePng(image);
    changed = false;
    {
        std::ifstream in(file, std::ios::binary);
        if (in) {
            std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (old == bytes) return true;
        }
    }
    std::error_code ec;
    // The result is not tested here: a bare file name has an empty parent, and a folder that could
    // not be made shows up when the temporary file fails to open.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // Written beside and renamed over, so a reader never sees half a picture.
    const std::string temp = file + "." + std::to_string(getpid()) + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return false;
    }
    // The stream is closed by now, so its bytes have left the buffer. A successful rename clears
    // ec, so an earlier error from the folder step does not count.
    std::filesystem::rename(temp, file, ec);
    if (ec) return false;
    changed = true;
    return true;
}

}  // namespace Art

namespace Art {

// Averages the source area under each new pixel, weighted by overlap, which works for shrinking
// and enlarging alike. From 3 pixels to 2, sx is 1.5: the first output pixel takes source pixel 0
// with weight 1 and pixel 1 with weight 0.5. Width and height must be positive.
Image Resized(const Image& src, int w, int h) {
    Image out(w, h);
    const float sx = static_cast<float>(src.width()) / w, sy = static_cast<float>(src.height()) / h;
    for (int y = 0; y < h; ++y) {
        const float y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < w; ++x) {
            const float x0 = x * sx, x1 = (x + 1) * sx;
            Rgba sum{0, 0, 0, 0};
            float area = 0;
            // The upper limit is capped because rounding in y1 could reach one row past the
            // source.
            for (int v = static_cast<int>(y0); v < std::min(src.height(), static_cast<int>(std::ceil(y1))); ++v) {
                const float wy = std::min(y1, v + 1.0f) - std::max(y0, static_cast<float>(v));
                for (int u = static_cast<int>(x0); u < std::min(src.width(), static_cast<int>(std::ceil(x1))); ++u) {
                    const float wgt = wy * (std::min(x1, u + 1.0f) - std::max(x0, static_cast<float>(u)));
                    const Rgba p = src.at(u, v);
                    sum.r += p.r * p.a * wgt, sum.g += p.g * p.a * wgt, sum.b += p.b * p.a * wgt, sum.a += p.a * wgt;
                    area += wgt;
                }
            }
            if (sum.a <= 0 || area <= 0) continue;
            // Colour is divided by the alpha sum and alpha by the area, so clear neighbours thin
            // an edge without tinting it.
            out.Set(x, y, {sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / area});
        }
    }
    return out;
}

// Alpha of 0.02 or less, up to 5 of 255, does not widen the box, but such pixels inside it are
// still copied.
Image Trimmed(const Image& src) {
    int x0 = src.width(), y0 = src.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            if (src.at(x, y).a > 0.02f)
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // Nothing visible was found, so the picture is returned at its old size.
    if (x1 < 0) return src;
    Image out(x1 - x0 + 1, y1 - y0 + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.Set(x - x0, y - y0, src.at(x, y));
    return out;
}

// The longer side becomes `side` and the other keeps the proportion: 200 by 50 into 100 gives 100
// by 25. Small pictures are enlarged too, and a very thin one keeps at least one pixel.
Image FitInto(const Image& src, int side) {
    const float scale = static_cast<float>(side) / std::max(src.width(), src.height());
    return Resized(src, std::max(1, static_cast<int>(std::lround(src.width() * scale))),
                   std::max(1, static_cast<int>(std::lround(src.height() * scale))));
}

// The result is larger than src by `radius` on every side, so it lines up with the picture when
// placed `radius` further left and up. Only src's alpha is used; its colours are ignored.
Image SoftShadow(const Image& src, int radius, Rgba colour) {
    const int w = src.width() + 2 * radius, h = src.height() + 2 * radius;
    std::vector<float> alpha(static_cast<size_t>(w) * h, 0), tmp(alpha.size(), 0);
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x) alpha[static_cast<size_t>(y + radius) * w + x + radius] = src.at(x, y).a;
    // Three box passes each way come close to a Gaussian.
    const int r = std::max(1, radius / 2);
    // Each pass averages along rows into tmp and then along columns back into alpha. The second
    // buffer is needed because averaging in place would read values already blurred. A radius of 8
    // gives r = 4, a window of nine samples.
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                // Past the border the edge sample is repeated, so the divisor stays 2r + 1
                // everywhere.
                for (int k = -r; k <= r; ++k) s += alpha[static_cast<size_t>(y) * w + std::clamp(x + k, 0, w - 1)];
                tmp[static_cast<size_t>(y) * w + x] = s / (2 * r + 1);
            }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float s = 0;
                for (int k = -r; k <= r; ++k) s += tmp[static_cast<size_t>(std::clamp(y + k, 0, h - 1)) * w + x];
                alpha[static_cast<size_t>(y) * w + x] = s / (2 * r + 1);
            }
    }
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (const float a = alpha[static_cast<size_t>(y) * w + x] * colour.a; a > 0)
                out.Set(x, y, WithAlpha(colour, a));
    return out;
}

}  // namespace Art
