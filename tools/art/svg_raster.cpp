/*
 * Loads an SVG with librsvg, draws it through cairo into a 32-bit surface, and converts the pixels
 * to the straight alpha that Image holds. Library objects sit in unique_ptrs, so the early returns
 * release them too.
 */
#include "tools/art/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>

namespace Art {
namespace {

struct Unref {
    void operator()(RsvgHandle* h) const { g_object_unref(h); }
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    void operator()(cairo_t* c) const { cairo_destroy(c); }
    void operator()(GError* e) const { g_error_free(e); }
};

}  // namespace

std::optional<Image> RenderSvg(const std::filesystem::path& file, int width, int height, std::string& error) {
    GError* raw = nullptr;
    const std::unique_ptr<RsvgHandle, Unref> svg(rsvg_handle_new_from_file(file.c_str(), &raw));
    // Takes over the error at once, so it is freed on every path; it stays null when librsvg gave
    // none.
    const std::unique_ptr<GError, Unref> failure(raw);
    if (!svg) {
        error = file.string() + ": " + (failure ? failure->message : "cannot be read");
        return std::nullopt;
    }
    const std::unique_ptr<cairo_surface_t, Unref> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    const std::unique_ptr<cairo_t, Unref> cr(cairo_create(surface.get()));
    const RsvgRectangle viewport{0, 0, double(width), double(height)};
    GError* drawRaw = nullptr;
    const bool drawn = rsvg_handle_render_document(svg.get(), cr.get(), &viewport, &drawRaw);
    const std::unique_ptr<GError, Unref> drawFailure(drawRaw);
    // Cairo keeps errors in the context, and a context made on a failed surface starts in error,
    // so this check covers the surface as well.
    if (!drawn || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        error = file.string() + ": " + (drawFailure ? drawFailure->message : "cannot be drawn");
        return std::nullopt;
    }
    // Pending drawing must reach memory before the pixels are read directly.
    cairo_surface_flush(surface.get());
    // Cairo keeps premultiplied 0xAARRGGBB words; the art works in straight alpha.
    Image img(width, height);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // In bytes, and possibly more than width * 4, so rows are found by stride.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            const uint32_t p = row[x];
            const float a = float(p >> 24) / 255.0f;
            // Also keeps the division below away from zero.
            if (a <= 0) continue;
            // Alpha 128 with a stored red of 64 gives 64 / 128 = 0.5; the cap catches rounding
            // that would pass 1.
            const auto channel = [&](int shift) { return std::min(1.0f, float((p >> shift) & 0xFF) / 255.0f / a); };
            img.Set(x, y, {channel(16), channel(8), channel(0), a});
        }
    }
    return img;
}

}  // namespace Art
