#include "engine/render/render_device.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/font_library.h"
#include "engine/render/render_error.h"
#include "engine/render/sdl_handles.h"
#include "engine/render/text_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/render/world_pass.h"
#include "engine/ui/draw_list.h"

// SDL's video start-up opens D-Bus, whose library keeps a small allocation past dbus_shutdown; the
// leak checker of sanitizer builds is told to look away from that one library only.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace Engine {
namespace {

// One thing a frame draws: what it looks like (a hash) and the pixels it may touch.
struct Piece {
    uint64_t look = 0;
    uint64_t style = 0;  // what it looks like wherever it is: a change here is not a move
    SDL_Rect bounds{};
};

// SDL's video and events, started for a window and stopped once it is gone.
class VideoSubsystem {
public:
    VideoSubsystem() = default;
    VideoSubsystem(VideoSubsystem&& other) noexcept : mStarted(std::exchange(other.mStarted, false)) {}
    VideoSubsystem& operator=(VideoSubsystem&& other) noexcept {
        std::swap(mStarted, other.mStarted);
        return *this;
    }
    ~VideoSubsystem() {
        if (!mStarted) return;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last one out lets SDL free its process-wide helpers (the D-Bus connection).
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
    void Start() {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            throw RenderError(std::string("render: cannot start SDL video (no display?): ") + SDL_GetError());
        mStarted = true;
    }

private:
    bool mStarted = false;
};

// Destroyed from the bottom up: the caches' textures, the renderer, its surface, the window, video.
struct Device {
    bool headless = true;
    VideoSubsystem video;
    UniqueWindow window;
    UniqueSurface surface;
    UniqueRenderer renderer;
    UniqueTexture white;  // 1 x 1, tinted for plain rectangles
    std::unique_ptr<FontLibrary> fonts;
    std::unique_ptr<TextureCache> textures;
    std::unique_ptr<TextCache> texts;
    int width = 0, height = 0;
    std::vector<int> handlers;
    bool renderEveryFrame = false;
    // Windowed frames are shown only when they differ from the one on screen, and with SDL's own
    // renderer (whose picture stays between frames) only the part that changed is drawn again.
    uint64_t shownSignature = 0;  // what the whole frame shows apart from its pieces
    std::vector<Piece> shownPieces;
    std::vector<SDL_Rect> lastDrawn;  // the parts drawn last, drawn once more to settle
    int shownTimes = 0;               // frames drawn with that content: a second one settles resampled pictures
    bool mustRedraw = true;           // the window was exposed, resized or lost its pictures
    bool lastFrameShown = false;
    bool eventsArrived = false;
    int sceneListener = 0;
    bool sceneLoaded = false;  // the next frame shows a new scene: what the old one drew may go
    std::chrono::steady_clock::time_point shownAt{};
    double motion = std::numeric_limits<double>::infinity();  // of the last frame shown, pixels a second
};

void CloseDevice(std::optional<Device>& d);

struct RenderState {
    std::optional<Device> device;
    Color barColor{0.17f, 0.13f, 0.21f, 1};
    std::map<int, WorldSource> worldSources;
    int nextSource = 1;
    ~RenderState() { CloseDevice(device); }  // one left open when the engine shuts down
};

ATELIER_CONTEXT_STATE(RenderState, Render);
RenderState& R() { return Context::Get<RenderState>(); }
std::optional<Device>& State() { return R().device; }

Device& Need() {
    auto& d = State();
    if (!d) throw RenderError("render: no window or surface is open");
    return *d;
}

// A DRM render node is how Linux offers a GPU; elsewhere SDL's first choice is trusted.
bool HasGraphicsDevice() {
#if defined(__linux__) && !defined(__ANDROID__)
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
#else
    return true;
#endif
}

#ifdef __EMSCRIPTEN__
// A phone's screen has two or three pixels to a CSS pixel: the canvas takes them (up to the cap of
// engine/browser/device_pixel_ratio.js), so text and pictures are drawn at the screen's own
// resolution rather than stretched. The window keeps its CSS size, the frame is laid out on the
// output's pixels.
constexpr Uint32 kWindowDensity = SDL_WINDOW_ALLOW_HIGHDPI;
#else
constexpr Uint32 kWindowDensity = 0;
#endif

// The screen is the renderer's output; the mouse still comes in window units.
void FollowOutputSize(Device& d) {
    SDL_GetRendererOutputSize(d.renderer.get(), &d.width, &d.height);
    Screen::SetSize(d.width, d.height);
    if constexpr (kWindowDensity != 0) {
        int w = 0, h = 0;
        SDL_GetWindowSize(d.window.get(), &w, &h);
        if (w > 0 && h > 0) Input::SetPixelsPerWindowUnit({float(d.width) / float(w), float(d.height) / float(h)});
    }
}

uint8_t To8(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

void Tint(SDL_Texture* t, Color c) {
    SDL_SetTextureColorMod(t, To8(c.r), To8(c.g), To8(c.b));
    SDL_SetTextureAlphaMod(t, To8(c.a));
}

// A window fills plain rectangles: the white texel stretched over them loses its source under the
// clip of a partial redraw. Headless frames keep the texel, so their pictures stay as they were.
bool FillPlainRect(Device& d, Color c, const SDL_FRect& dst) {
    if (d.headless) return false;
    SDL_SetRenderDrawColor(d.renderer.get(), To8(c.r), To8(c.g), To8(c.b), To8(c.a));
    SDL_RenderFillRectF(d.renderer.get(), &dst);
    return true;
}

// Plain copies take the renderer's fast path; rotation or mirroring the general one.
void Copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, double angle,
          const SDL_FPoint* centre, SDL_RendererFlip flip) {
    if (angle == 0 && flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(r, t, src, dst);
    else
        SDL_RenderCopyExF(r, t, src, dst, angle, centre, flip);
}

void MakeWhite(Device& d) {
    d.white.reset(SDL_CreateTexture(d.renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1));
    const uint32_t texel = 0xFFFFFFFF;
    SDL_UpdateTexture(d.white.get(), nullptr, &texel, 4);
    SDL_SetTextureBlendMode(d.white.get(), SDL_BLENDMODE_BLEND);
}

// Makes the renderer and what hangs off it (caches, the white texel) for the current target.
void MakeRenderer(Device& d) {
    if (d.headless) {
        d.surface.reset(SDL_CreateRGBSurfaceWithFormat(0, d.width, d.height, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!d.surface)
            throw RenderError(std::string("render: cannot make a ") + std::to_string(d.width) + "x" +
                              std::to_string(d.height) + " surface: " + SDL_GetError());
        d.renderer.reset(SDL_CreateSoftwareRenderer(d.surface.get()));
    } else {
        if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) || HasGraphicsDevice())
            d.renderer.reset(SDL_CreateRenderer(d.window.get(), -1, SDL_RENDERER_ACCELERATED));
        if (!d.renderer) {
            // Without a graphics device OpenGL would rasterise in software too, at several times
            // the time and memory of SDL's own renderer; the window's pixels then go straight to
            // the display rather than through a GL texture.
            SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
            d.renderer.reset(SDL_CreateRenderer(d.window.get(), -1, SDL_RENDERER_SOFTWARE));
        }
    }
    if (!d.renderer) throw RenderError(std::string("render: cannot make a renderer: ") + SDL_GetError());
    SDL_SetRenderDrawBlendMode(d.renderer.get(), SDL_BLENDMODE_BLEND);
    MakeWhite(d);
    d.textures = std::make_unique<TextureCache>(d.renderer.get());
    d.texts = std::make_unique<TextCache>(d.renderer.get(), *d.fonts);
    d.mustRedraw = true;
    if (d.headless)
        Screen::SetSize(d.width, d.height);
    else
        FollowOutputSize(d);
}

std::string RendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return "unknown";
    return (info.flags & SDL_RENDERER_ACCELERATED) ? std::string(info.name) + " (accelerated)" : "software";
}

void DropRenderer(Device& d) {
    d.texts.reset();
    d.textures.reset();
    d.white.reset();
    d.renderer.reset();
    d.surface.reset();
}

void PumpEvents() {
    auto& d = State();
    if (!d || d->headless) return;
    SDL_Event e;
    d->eventsArrived = false;
    while (SDL_PollEvent(&e)) {
        d->eventsArrived = true;
        if (e.type == SDL_QUIT) Application::Quit(0);
        if (e.type == SDL_WINDOWEVENT) d->mustRedraw = true;  // exposed, resized, shown, restored...
        // A lost graphics device takes its textures along: make them again as they are drawn.
        if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) {
            d->textures->Clear();
            d->texts->Clear();
            MakeWhite(*d);
            d->mustRedraw = true;
        }
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowOutputSize(*d);
        Input::HandleSdlEvent(e);
    }
}

// The source rectangle (texture pixels, rows from the top) of a sprite under a scale and offset;
// negative extents come back as flips.
SDL_Rect SourceRect(const Sprite& s, int texW, int texH, Vec4 st, SDL_RendererFlip& flip) {
    const float tw = static_cast<float>(texW), th = static_cast<float>(texH);
    const float u0 = s.rect.x / tw, v0 = s.rect.y / th, u1 = (s.rect.x + s.rect.width) / tw,
                v1 = (s.rect.y + s.rect.height) / th;
    float a = u0 * st.x + st.z, b = u1 * st.x + st.z, c = v0 * st.y + st.w, e = v1 * st.y + st.w;
    int f = flip;
    if (a > b) std::swap(a, b), f ^= SDL_FLIP_HORIZONTAL;
    if (c > e) std::swap(c, e), f ^= SDL_FLIP_VERTICAL;
    flip = static_cast<SDL_RendererFlip>(f);
    a = std::clamp(a, 0.0f, 1.0f), b = std::clamp(b, 0.0f, 1.0f), c = std::clamp(c, 0.0f, 1.0f),
    e = std::clamp(e, 0.0f, 1.0f);
    const int x = static_cast<int>(std::lround(a * tw)), y = static_cast<int>(std::lround((1 - e) * th));
    return {x, y, std::max(1, static_cast<int>(std::lround(b * tw)) - x),
            std::max(1, static_cast<int>(std::lround((1 - c) * th)) - y)};
}

// Everything one frame shows, gathered before anything is drawn so that it can be compared.
struct FrameContent {
    Color background;
    Detail::WorldView world;
    std::vector<DrawCommand> interface;
    Detail::WorldView screenParticles;
};

FrameContent CollectFrame() {
    FrameContent frame;
    Camera* cam = Camera::main();
    frame.background = cam ? cam->backgroundColor() : R().barColor;
    const Detail::ParticleSets particles = Detail::CollectParticles();
    frame.world = Detail::CollectWorld(particles.world, R().worldSources);
    frame.interface = CollectDrawList();
    frame.screenParticles = Detail::CollectScreenParticles(particles.screen);
    return frame;
}

// A hash of the fields that reach the screen, eight bytes at a step.
class Signature {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (; n >= 8; p += 8, n -= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            Mix(word);
        }
        uint64_t tail = n;
        for (size_t i = 0; i < n; ++i) tail = (tail << 8) | p[i];
        Mix(tail);
    }
    template <class T>
    void Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&value, sizeof value);  // NOLINT(bugprone-sizeof-expression): a pointer is hashed as its address
    }
    void Add(const std::string& text) {
        Add(text.size());
        Bytes(text.data(), text.size());
    }
    void Add(const std::shared_ptr<Sprite>& sprite) {
        Add(sprite.get());  // the picture is known by its address
        if (!sprite) return;
        Add(sprite->file);
        Add(sprite->rect);
    }
    void Add(const WorldQuad& q) {
        Add(q.position), Add(q.size), Add(q.rotation);
        AddStyle(q);
    }
    void AddStyle(const WorldQuad& q) { Add(q.color), Add(q.sprite), Add(q.textureST), Add(q.flipX), Add(q.flipY); }
    void Add(const DrawCommand& c) {
        Add(c.rect), Add(c.rotation), Add(c.pivot);
        if (c.clipped) Add(c.clip);
        if (c.kind == DrawCommand::Kind::Text) Add(c.fontSize);  // a text grows with its scale
        AddStyle(c);
    }
    void AddStyle(const DrawCommand& c) {
        Add(c.kind), Add(c.color), Add(c.flipX), Add(c.clipped);
        if (c.kind == DrawCommand::Kind::Text) {
            Add(c.text), Add(c.alignment);
        } else {
            Add(c.sprite), Add(c.uvScale), Add(c.uvOffset), Add(c.preserveAspect);
        }
    }
    uint64_t value() const { return mHash; }

private:
    void Mix(uint64_t word) {
        mHash = (mHash ^ word) * 0x9E3779B97F4A7C15ull;
        mHash ^= mHash >> 29;
    }
    uint64_t mHash = 0xCBF29CE484222325ull;
};

// The pixels a rectangle turned by `degrees` about `pivot` may touch, widened by a margin for
// filtering and rounding.
SDL_Rect Bounds(float x, float y, float w, float h, float degrees, SDL_FPoint pivot) {
    float x0 = x, y0 = y, x1 = x + w, y1 = y + h;
    if (degrees != 0) {
        float reach = 0;
        for (float cx : {x0, x1})
            for (float cy : {y0, y1}) reach = std::max(reach, std::hypot(cx - pivot.x, cy - pivot.y));
        x0 = pivot.x - reach, x1 = pivot.x + reach, y0 = pivot.y - reach, y1 = pivot.y + reach;
    }
    const int left = int(std::floor(x0)) - 2, top = int(std::floor(y0)) - 2;
    return {left, top, int(std::ceil(x1)) + 2 - left, int(std::ceil(y1)) + 2 - top};
}

template <class T>
uint64_t StyleOf(const T& item) {
    Signature s;
    s.AddStyle(item);
    return s.value();
}

Piece PieceOf(const WorldQuad& q, const Detail::WorldView& view, int width, int height) {
    Signature s;
    s.Add(q);
    const float w = std::abs(q.size.x) * view.pixelsPerUnit, h = std::abs(q.size.y) * view.pixelsPerUnit;
    const float cx = (q.position.x - view.eye.x) * view.pixelsPerUnit + width / 2.0f,
                cy = height / 2.0f - (q.position.y - view.eye.y) * view.pixelsPerUnit;
    return {s.value(), StyleOf(q), Bounds(cx - w / 2, cy - h / 2, w, h, q.rotation, {cx, cy})};
}

Piece PieceOf(const DrawCommand& c, int height) {
    Signature s;
    s.Add(c);
    Rect r = c.TopDownRect(height);
    if (c.kind == DrawCommand::Kind::Text) {
        // Set text may stand out of its box (a long word, a tall glyph): allow a box's size around it.
        r = {r.x - r.width, r.y - r.height, 3 * r.width, 3 * r.height};
    }
    return {s.value(), StyleOf(c), Bounds(r.x, r.y, r.width, r.height, c.rotation, {c.pivot.x, height - c.pivot.y})};
}

// The frame as a whole (size, background, cameras, how many pieces) and each of its pieces.
uint64_t SignatureOf(const FrameContent& frame, int width, int height, std::vector<Piece>& pieces) {
    Signature s;
    s.Add(width), s.Add(height), s.Add(frame.background);
    for (const auto* view : {&frame.world, &frame.screenParticles}) {
        s.Add(view->eye), s.Add(view->pixelsPerUnit), s.Add(view->quads.size());
        for (auto& q : view->quads) pieces.push_back(PieceOf(q, *view, width, height));
    }
    s.Add(frame.interface.size());
    for (auto& c : frame.interface) pieces.push_back(PieceOf(c, height));
    return s.value();
}

// Draws the frame, or only the `parts` of it given, the rest of the picture staying as it is (drawing
// there only the interface pieces that reach into each, when `pieces` are SignatureOf's).
void DrawContent(Device& d, const FrameContent& frame, const std::vector<SDL_Rect>* parts = nullptr,
                 const std::vector<Piece>* pieces = nullptr) {
    const size_t first = frame.world.quads.size() + frame.screenParticles.quads.size();
    const bool skip = parts && pieces && pieces->size() == first + frame.interface.size();
    auto draw = [&](const SDL_Rect* clip) {
        if (clip) {
            SDL_RenderSetClipRect(d.renderer.get(), clip);
            const Color c = frame.background;
            SDL_SetRenderDrawColor(d.renderer.get(), To8(c.r), To8(c.g), To8(c.b), 255);
            SDL_SetRenderDrawBlendMode(d.renderer.get(), SDL_BLENDMODE_NONE);
            SDL_RenderFillRect(d.renderer.get(), clip);
            SDL_SetRenderDrawBlendMode(d.renderer.get(), SDL_BLENDMODE_BLEND);
        } else {
            RenderDevice::Clear(frame.background);
        }
        Detail::DrawWorld(frame.world);
        for (size_t i = 0; i < frame.interface.size(); ++i)
            if (!skip || SDL_HasIntersection(&(*pieces)[first + i].bounds, clip))
                RenderDevice::Draw(frame.interface[i]);
        Detail::DrawWorld(frame.screenParticles);
        if (clip) SDL_RenderSetClipRect(d.renderer.get(), nullptr);
    };
    if (parts)
        for (const SDL_Rect& part : *parts) draw(&part);
    else
        draw(nullptr);
    d.texts->EndFrame();
    d.textures->EndFrame();
}

// The rectangles changed, as a few parts to draw: ones that overlap or nearly touch are joined,
// so two things changing far apart (a hand and a pulsing piece) do not draw all between them.
std::vector<SDL_Rect> JoinedParts(std::vector<SDL_Rect> rects, const SDL_Rect& screen) {
    constexpr int kNear = 8;          // pixels: parts this close are drawn as one
    constexpr size_t kMostParts = 4;  // each part walks the frame's pieces again
    std::vector<SDL_Rect> parts;
    bool allInOne = false;
    for (const SDL_Rect& r : rects) {
        if (allInOne) {
            SDL_UnionRect(&parts[0], &r, &parts[0]);
            continue;
        }
        SDL_Rect part = r;
        for (bool joined = true; joined;) {
            joined = false;
            for (size_t i = 0; i < parts.size(); ++i) {
                const SDL_Rect grown{parts[i].x - kNear, parts[i].y - kNear, parts[i].w + 2 * kNear,
                                     parts[i].h + 2 * kNear};
                if (!SDL_HasIntersection(&grown, &part)) continue;
                SDL_UnionRect(&parts[i], &part, &part);
                parts.erase(parts.begin() + long(i));
                joined = true;
                break;
            }
        }
        parts.push_back(part);
        if (parts.size() > kMostParts) {
            // Changes all over: one part for all of them.
            for (size_t i = 1; i < parts.size(); ++i) SDL_UnionRect(&parts[0], &parts[i], &parts[0]);
            parts.erase(parts.begin() + 1, parts.end());
            allInOne = true;
        }
    }
    std::vector<SDL_Rect> onScreen;
    for (const SDL_Rect& part : parts) {
        SDL_Rect visible;
        if (SDL_IntersectRect(&part, &screen, &visible)) onScreen.push_back(visible);
    }
    return onScreen;
}

void DrawFrame(Device& d) { DrawContent(d, CollectFrame()); }

bool KeepsItsPicture(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The windowed Render stage: a frame that shows what is already on screen is not drawn again; with
// a renderer that keeps its picture, a frame where a few pieces changed draws only their part.
void ShowFrameIfChanged(Device& d) {
    if (std::exchange(d.sceneLoaded, false)) {
        // The old scene's pictures go before the new one's are read, so both are never held at once;
        // the few that survive the switch are read again.
        d.textures->UnloadAll();
    }
    const FrameContent frame = CollectFrame();
    std::vector<Piece> pieces;
    const uint64_t signature = SignatureOf(frame, d.width, d.height, pieces);
    bool whole = d.mustRedraw || signature != d.shownSignature || pieces.size() != d.shownPieces.size();
    std::vector<SDL_Rect> changed;
    int moved = 0;          // the farthest an edge of a changed piece went, in pixels
    bool restyled = false;  // a piece changed its colour, picture or text: no telling how fast
    for (size_t i = 0; !whole && i < pieces.size(); ++i) {
        if (pieces[i].look == d.shownPieces[i].look) continue;
        restyled = restyled || pieces[i].style != d.shownPieces[i].style;
        const SDL_Rect &now = pieces[i].bounds, &was = d.shownPieces[i].bounds;
        moved = std::max({moved, std::abs(now.x - was.x), std::abs(now.y - was.y),
                          std::abs(now.x + now.w - was.x - was.w), std::abs(now.y + now.h - was.y - was.h)});
        SDL_Rect both;
        SDL_UnionRect(&now, &was, &both);
        changed.push_back(both);
    }
    const bool same = !whole && changed.empty();
    d.lastFrameShown = !same || d.shownTimes < 2;
    if (!d.lastFrameShown) return;
    const SDL_Rect screen{0, 0, d.width, d.height};
    std::vector<SDL_Rect> parts =
        same ? d.lastDrawn : JoinedParts(std::move(changed), screen);  // same: the settling second draw
    long area = 0;
    for (const SDL_Rect& part : parts) area += long(part.w) * part.h;
    const auto now = std::chrono::steady_clock::now();
    if (!whole && area * 2 < long(d.width) * d.height && KeepsItsPicture(d.renderer.get())) {
        if (!parts.empty()) DrawContent(d, frame, &parts, &pieces);
        // SDL's own renderer draws into the window's surface: only the parts drawn go to the display.
        SDL_RenderFlush(d.renderer.get());
        if (!parts.empty()) SDL_UpdateWindowSurfaceRects(d.window.get(), parts.data(), int(parts.size()));
    } else {
        DrawContent(d, frame);
        parts = {screen};
        SDL_RenderPresent(d.renderer.get());
    }
    const double seconds = std::chrono::duration<double>(now - d.shownAt).count();
    d.motion = whole || restyled ? std::numeric_limits<double>::infinity() : moved / std::max(seconds, 1.0 / 240);
    d.shownAt = now;
    d.lastDrawn = std::move(parts);
    d.shownTimes = same ? d.shownTimes + 1 : 1;
    d.shownSignature = signature;
    d.shownPieces = std::move(pieces);
    d.mustRedraw = false;
}

}  // namespace

uint32_t Snapshot::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return (uint32_t(rgba[i]) << 24) | (uint32_t(rgba[i + 1]) << 16) | (uint32_t(rgba[i + 2]) << 8) | rgba[i + 3];
}

void RenderDevice::Open(const Options& options) {
    Close();
    Device d;
    d.headless = options.headless;
    d.width = std::max(1, options.width);
    d.height = std::max(1, options.height);
    d.fonts = std::make_unique<FontLibrary>(options.fonts.empty() ? FontLibrary::DefaultCandidates() : options.fonts);
    if (!d.headless) {
        d.video.Start();
        d.window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, d.width,
                                        d.height, SDL_WINDOW_RESIZABLE | kWindowDensity));
        if (!d.window) throw RenderError(std::string("render: cannot open a window: ") + SDL_GetError());
        SDL_SetWindowMinimumSize(d.window.get(), 180, 320);
        if (auto icon = Resources::Locate("UI/app_icon", {".png"})) {
            if (const UniqueSurface s{IMG_Load(icon->string().c_str())}) SDL_SetWindowIcon(d.window.get(), s.get());
        }
    }
    MakeRenderer(d);  // when it throws, `d` closes what was opened so far
    Log::Info(std::string("render: ") + (d.headless ? "headless surface " : "window ") + std::to_string(d.width) + "x" +
              std::to_string(d.height) + ", renderer " + RendererName(d.renderer.get()) + ", font " +
              d.fonts->file().string() + ", picture cache " + std::to_string(d.textures->budget() >> 20) +
              " MB, text cache " + std::to_string(d.texts->budget() >> 20) + " MB");
    if (!d.headless)
        d.sceneListener = SceneManager::AddLoadedListener([](const std::string&) {
            if (auto& dev = State()) dev->sceneLoaded = true;
        });
    State() = std::move(d);
}

std::string RenderDevice::videoDriver() {
    if (!isOpen() || isHeadless()) return {};
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void RenderDevice::Close() { CloseDevice(State()); }

namespace {
void CloseDevice(std::optional<Device>& d) {
    if (!d) return;
    for (int id : d->handlers) Frame::RemoveHandler(id);
    if (d->sceneListener) SceneManager::RemoveLoadedListener(d->sceneListener);
    d.reset();
}
}  // namespace

bool RenderDevice::isOpen() { return State().has_value(); }
bool RenderDevice::isHeadless() { return Need().headless; }
int RenderDevice::width() { return Need().width; }
int RenderDevice::height() { return Need().height; }

void RenderDevice::Resize(int width, int height) {
    Device& d = Need();
    width = std::max(1, width), height = std::max(1, height);
    if (d.headless) {
        DropRenderer(d);
        d.width = width, d.height = height;
        MakeRenderer(d);
        return;
    }
    SDL_SetWindowSize(d.window.get(), width, height);
    FollowOutputSize(d);
}

void RenderDevice::InstallFrameHandlers() {
    Device& d = Need();
    for (int id : d.handlers) Frame::RemoveHandler(id);
    d.handlers.clear();
    if (!d.headless) d.handlers.push_back(Frame::AddHandler(FrameStage::Input, PumpEvents, -100));
    d.handlers.push_back(Frame::AddHandler(FrameStage::Render, [] {
        auto& dev = State();
        if (!dev) return;
        if (!dev->headless)
            ShowFrameIfChanged(*dev);
        else if (dev->renderEveryFrame)
            RenderFrame();
    }));
}

void RenderDevice::SetRenderEveryFrame(bool on) { Need().renderEveryFrame = on; }

bool RenderDevice::lastFrameShown() { return State() && State()->lastFrameShown; }
double RenderDevice::lastFrameMotion() {
    return State() && State()->lastFrameShown ? State()->motion : std::numeric_limits<double>::infinity();
}
std::vector<RenderDevice::RectInt> RenderDevice::lastFrameParts() {
    std::vector<RectInt> parts;
    if (State() && State()->lastFrameShown)
        for (const SDL_Rect& r : State()->lastDrawn) parts.push_back({r.x, r.y, r.w, r.h});
    return parts;
}
RenderDevice::RectInt RenderDevice::lastFrameDrawn() {
    if (!State() || !State()->lastFrameShown) return {};
    const auto& parts = State()->lastDrawn;
    if (parts.empty()) return {};
    SDL_Rect r = parts[0];
    for (const SDL_Rect& part : parts) SDL_UnionRect(&r, &part, &r);
    return {r.x, r.y, r.w, r.h};
}
bool RenderDevice::eventsArrived() { return State() && State()->eventsArrived; }

bool RenderDevice::WaitForEvents(double seconds) {
    auto& d = State();
    if (!d || d->headless || seconds <= 0) return false;
    // The event stays queued for the next Input stage.
    return SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(seconds * 1000))) == 1;
}

void RenderDevice::RenderFrame() {
    Device& d = Need();
    DrawFrame(d);
    if (!d.headless) {
        SDL_RenderPresent(d.renderer.get());
        d.mustRedraw = true;  // drawn outside the frame loop: the next frame is shown whatever it holds
    }
}

Snapshot RenderDevice::Capture() {
    Device& d = Need();
    DrawFrame(d);
    Snapshot shot;
    shot.width = d.width;
    shot.height = d.height;
    shot.rgba.resize(static_cast<size_t>(d.width) * d.height * 4);
    // ABGR8888 is R, G, B, A in memory order on every byte order SDL packs for.
    if (SDL_RenderReadPixels(d.renderer.get(), nullptr, SDL_PIXELFORMAT_ABGR8888, shot.rgba.data(), d.width * 4) != 0) {
        Log::Error(std::string("render: cannot read the frame back: ") + SDL_GetError());
        shot = {};
    }
    if (!d.headless) {
        SDL_RenderPresent(d.renderer.get());
        d.mustRedraw = true;
    }
    return shot;
}

Expected<void> RenderDevice::SavePng(const Snapshot& shot, const std::filesystem::path& file) {
    if (shot.empty()) return Unexpected("nothing was drawn");
    const UniqueSurface s(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(shot.rgba.data()), shot.width, shot.height, 32, shot.width * 4, SDL_PIXELFORMAT_ABGR8888));
    if (!s) return Unexpected(std::string(SDL_GetError()));
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Written beside and renamed over, so a watcher never opens half a picture.
    const std::filesystem::path temp = file.string() + ".part";
    if (IMG_SavePNG(s.get(), temp.string().c_str()) != 0) {
        std::filesystem::remove(temp, ec);
        return Unexpected(std::string("cannot write ") + file.string() + ": " + IMG_GetError());
    }
    std::filesystem::rename(temp, file, ec);
    if (ec) return Unexpected("cannot write " + file.string() + ": " + ec.message());
    return {};
}

Expected<void> RenderDevice::SaveScreenshot(const std::filesystem::path& file) {
    if (!isOpen()) return Unexpected("no window or surface is open");
    return SavePng(Capture(), file);
}

int RenderDevice::AddWorldSource(std::function<void(std::vector<WorldQuad>&)> source) {
    auto& r = R();
    r.worldSources[r.nextSource] = std::move(source);
    return r.nextSource++;
}
void RenderDevice::RemoveWorldSource(int id) { R().worldSources.erase(id); }

void RenderDevice::SetBarColor(Color color) { R().barColor = color; }
SDL_Renderer* RenderDevice::sdlRenderer() { return Need().renderer.get(); }
TextureCache& RenderDevice::textures() { return *Need().textures; }
TextCache& RenderDevice::texts() { return *Need().texts; }
FontLibrary& RenderDevice::fonts() { return *Need().fonts; }

void RenderDevice::Clear(Color c) {
    Device& d = Need();
    SDL_SetRenderDrawColor(d.renderer.get(), To8(c.r), To8(c.g), To8(c.b), 255);
    SDL_RenderClear(d.renderer.get());
}

namespace {
// Limits drawing to a command's clip area, within any clip already set (a partial redraw), for
// as long as it lives.
class ClipScope {
public:
    ClipScope(SDL_Renderer* renderer, const DrawCommand& c, int screenHeight)
        : mRenderer(c.clipped ? renderer : nullptr) {
        if (!mRenderer) return;
        mHadClip = SDL_RenderIsClipEnabled(mRenderer);
        if (mHadClip) SDL_RenderGetClipRect(mRenderer, &mOuter);
        const int x0 = static_cast<int>(std::floor(c.clip.x)),
                  x1 = static_cast<int>(std::ceil(c.clip.x + c.clip.width));
        const int top = static_cast<int>(std::floor(screenHeight - c.clip.y - c.clip.height));
        const int bottom = static_cast<int>(std::ceil(screenHeight - c.clip.y));
        SDL_Rect area{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
        // SDL takes an empty rectangle for no clip at all: such a command is not drawn instead.
        mEmpty = area.w <= 0 || area.h <= 0 || (mHadClip && !SDL_IntersectRect(&area, &mOuter, &area));
        if (!mEmpty) SDL_RenderSetClipRect(mRenderer, &area);
    }
    ~ClipScope() {
        if (mRenderer && !mEmpty) SDL_RenderSetClipRect(mRenderer, mHadClip ? &mOuter : nullptr);
    }
    bool empty() const { return mEmpty; }
    ClipScope(const ClipScope&) = delete;
    ClipScope& operator=(const ClipScope&) = delete;

private:
    SDL_Renderer* mRenderer;
    bool mHadClip = false;
    bool mEmpty = false;
    SDL_Rect mOuter{};
};
}  // namespace

void RenderDevice::Draw(const DrawCommand& c) {
    Device& d = Need();
    if (c.color.a <= 0) return;
    if (c.clipped && (c.clip.width <= 0 || c.clip.height <= 0)) return;
    const ClipScope clipScope(d.renderer.get(), c, d.height);
    if (clipScope.empty()) return;
    const Rect r = c.TopDownRect(d.height);
    SDL_FRect dst{r.x, r.y, r.width, r.height};
    const float angle = -c.rotation;
    if (c.kind == DrawCommand::Kind::Text) {
        const auto* e =
            d.texts->Get(c.text, static_cast<int>(std::lround(c.fontSize)), static_cast<int>(std::lround(r.width)),
                         static_cast<int>(std::lround(r.height)), c.alignment);
        if (!e) return;
        int column = static_cast<int>(c.alignment) % 3;
        const int row = static_cast<int>(c.alignment) / 3;
        if (c.flipX) column = 2 - column;
        const float x = column == 0 ? dst.x : column == 1 ? dst.x + (dst.w - e->width) / 2 : dst.x + dst.w - e->width;
        const float y = row == 0 ? dst.y : row == 1 ? dst.y + (dst.h - e->height) / 2 : dst.y + dst.h - e->height;
        const SDL_FRect at{std::round(x), std::round(y), static_cast<float>(e->width), static_cast<float>(e->height)};
        const SDL_FPoint centre{c.pivot.x - at.x, (d.height - c.pivot.y) - at.y};
        Tint(e->texture.get(), c.color);
        Copy(d.renderer.get(), e->texture.get(), nullptr, &at, angle, &centre,
             c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        return;
    }
    // The picture's size first: drawn through a resampled copy, its own texture is not needed.
    const TextureCache::Entry* tex = c.sprite ? d.textures->Measure(c.sprite->file) : nullptr;
    if (c.sprite && !tex) return;
    SDL_RendererFlip flip = c.flipX ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE;
    SDL_Rect src{0, 0, 1, 1};
    SDL_Texture* texture = d.white.get();
    if (tex) {
        src = SourceRect(*c.sprite, tex->width, tex->height, {c.uvScale.x, c.uvScale.y, c.uvOffset.x, c.uvOffset.y},
                         flip);
        if (c.preserveAspect && src.w > 0 && src.h > 0) {
            const float aspect = static_cast<float>(src.w) / src.h;
            if (dst.w / dst.h > aspect) {
                const float w = dst.h * aspect;
                dst.x += (dst.w - w) / 2, dst.w = w;
            } else {
                const float h = dst.w / aspect;
                dst.y += (dst.h - h) / 2, dst.h = h;
            }
        }
    }
    if (!tex && angle == 0 && c.clipped) {
        // A plain colour needs no source, and the renderer drops a one-texel source cut by its clip.
        const float x0 = std::max(dst.x, c.clip.x), x1 = std::min(dst.x + dst.w, c.clip.x + c.clip.width);
        const float top = d.height - c.clip.y - c.clip.height, bottom = d.height - c.clip.y;
        const float y0 = std::max(dst.y, top), y1 = std::min(dst.y + dst.h, bottom);
        if (x1 <= x0 || y1 <= y0) return;
        dst = {x0, y0, x1 - x0, y1 - y0};
    }
    const SDL_FPoint centre{c.pivot.x - dst.x, (d.height - c.pivot.y) - dst.y};
    if (tex && angle == 0 && flip == SDL_FLIP_NONE) {
        // Drawn at a steady size other than its own: use a copy resampled to that size.
        const SDL_FRect snapped{std::round(dst.x), std::round(dst.y), std::round(dst.w), std::round(dst.h)};
        const int w = static_cast<int>(snapped.w), h = static_cast<int>(snapped.h);
        if (w != src.w || h != src.h) {
            if (SDL_Texture* scaled = d.textures->GetResampled(c.sprite->file, src.x, src.y, src.w, src.h, w, h)) {
                Tint(scaled, c.color);
                SDL_RenderCopyF(d.renderer.get(), scaled, nullptr, &snapped);
                return;
            }
        }
    }
    if (!tex && angle == 0 && FillPlainRect(d, c.color, dst)) return;
    if (tex) {
        tex = d.textures->Get(*c.sprite);
        if (!tex) return;
        texture = tex->texture.get();
    }
    Tint(texture, c.color);
    if (tex) SDL_SetTextureBlendMode(texture, tex->opaque && c.color.a >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    Copy(d.renderer.get(), texture, &src, &dst, angle, &centre, flip);
}

void RenderDevice::Draw(const WorldQuad& q, Vec3 eye, float ppu) {
    Device& d = Need();
    if (q.color.a <= 0) return;
    const float w = std::abs(q.size.x) * ppu, h = std::abs(q.size.y) * ppu;
    const float cx = (q.position.x - eye.x) * ppu + d.width / 2.0f, cy = d.height / 2.0f - (q.position.y - eye.y) * ppu;
    const SDL_FRect dst{cx - w / 2, cy - h / 2, w, h};
    int f = (q.flipX != (q.size.x < 0) ? SDL_FLIP_HORIZONTAL : 0) | (q.flipY != (q.size.y < 0) ? SDL_FLIP_VERTICAL : 0);
    SDL_RendererFlip flip = static_cast<SDL_RendererFlip>(f);
    SDL_Rect src{0, 0, 1, 1};
    SDL_Texture* texture = d.white.get();
    if (q.sprite) {
        const auto* tex = d.textures->Get(*q.sprite);
        if (!tex) return;
        texture = tex->texture.get();
        src = SourceRect(*q.sprite, tex->width, tex->height, q.textureST, flip);
    }
    if (!q.sprite && q.rotation == 0 && FillPlainRect(d, q.color, dst)) return;
    Tint(texture, q.color);
    Copy(d.renderer.get(), texture, &src, &dst, -q.rotation, nullptr, flip);
}

}  // namespace Engine
