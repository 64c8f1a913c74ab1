#pragma once
// A small anti-aliased rasteriser for the generated art: shapes are signed distance functions
// (negative inside, in design units), filled with solid colours or gradients onto an RGBA image.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct SDL_Surface;

namespace Art {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba Hex(uint32_t rrggbb, float alpha = 1);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Lighten(Rgba c, float t);
Rgba Darken(Rgba c, float t);
Rgba WithAlpha(Rgba c, float alpha);

struct P {
    float x = 0, y = 0;
};

struct Bounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Bounds Grow(float d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
};

struct Shape {
    std::function<float(P)> sdf;
    Bounds bounds;
};

Shape Circle(P c, float r);
Shape Ellipse(P c, float rx, float ry);
Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Polygon(std::vector<P> points);
Shape Capsule(P a, P b, float r);
Shape Star(P c, float outer, float inner, int points, float rotationDeg = -90);
Shape Heart(P c, float size);
// A closed outline through the points, smoothed by Catmull-Rom segments.
Shape SmoothPolygon(const std::vector<P>& points, int stepsPerSegment = 6);

Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
Shape Offset(Shape s, float d);  // grows (d > 0) or shrinks the shape
Shape Rotate(Shape s, P centre, float degrees);
Shape MirrorX(Shape s, float axisX);  // the shape together with its mirror image

using Paint = std::function<Rgba(P)>;
Paint Solid(Rgba c);
Paint Linear(P from, Rgba c0, P to, Rgba c1);
Paint Radial(P centre, float radius, Rgba inner, Rgba outer);

class Image {
public:
    Image(int width, int height);
    int width() const { return mWidth; }
    int height() const { return mHeight; }
    const std::vector<Rgba>& pixels() const { return mPixels; }
    Rgba at(int x, int y) const { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    void Set(int x, int y, Rgba c) { mPixels[static_cast<size_t>(y) * mWidth + x] = c; }

    // Design units map to pixels by scale then offset; shapes are given in design units.
    void SetView(float scale, float offsetX, float offsetY);

    void Fill(const Shape& shape, const Paint& paint, float opacity = 1);
    // A blurred fill for shadows and glows: coverage fades over `softness` design units.
    void FillSoft(const Shape& shape, const Paint& paint, float softness, float opacity = 1);
    // Outline centred outside the edge, then the fill: the usual cartoon look.
    void FillOutlined(const Shape& shape, const Paint& paint, Rgba outline, float width);
    void Stroke(const Shape& shape, Rgba colour, float width);

    // Composites `src` with its top-left corner at (x, y) pixels, shrunk by an integer factor.
    void Blit(const Image& src, int x, int y, int shrink = 1);

    // Straight-alpha 8-bit RGBA rows.
    std::vector<uint8_t> Rgba8() const;

private:
    void Cover(const Shape& shape, const Paint& paint, float opacity, float softness, float offset);
    int mWidth, mHeight;
    float mScale = 1, mOffsetX = 0, mOffsetY = 0;
    std::vector<Rgba> mPixels;
};

// Scaled to w x h by area averaging (premultiplied, so transparent edges do not darken).
Image Resized(const Image& src, int w, int h);
// Cut to the smallest rectangle holding every visible pixel (the image itself when none is visible).
Image Trimmed(const Image& src);
// Scaled, keeping its proportions, so that neither side exceeds `side` pixels.
Image FitInto(const Image& src, int side);
// The image's silhouette in `colour`, blurred by about `radius` pixels and grown by that margin on
// every side: a soft shadow to lay under it.
Image SoftShadow(const Image& src, int radius, Rgba colour);

// Writes the image as PNG only when the file's bytes would change; false on a write error.
bool WritePngIfChanged(const Image& image, const std::string& file, bool& changed);
std::vector<uint8_t> EncodePng(const Image& image);
// Any PNG as straight-alpha RGBA; none when it cannot be read.
std::optional<Image> ReadPng(const std::string& file);
// Any SDL surface as straight-alpha RGBA; none when it cannot be converted.
std::optional<Image> ImageOfSurface(SDL_Surface* surface);

}  // namespace Art
