/*
 * Loads pictures into SDL textures kept by file name, and makes copies of their parts resampled to
 * the size they are drawn at. GetFile loads on demand and stamps the entry with the current frame;
 * GetResampled reads its pixels through GetFile and keeps the copies in a second map. Both maps
 * count into one byte total, which EndFrame lowers first by age and then by budget. EndFrame also
 * advances the frame number, so it has to run after each frame's drawing: without it nothing ages
 * and no copy gets past its first request.
 */
#include "engine/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/core/log.h"
#include "engine/ui/sprite.h"

namespace Engine {

TextureCache::TextureCache(SDL_Renderer* renderer, size_t budget)
    : mRenderer(renderer), mFrameTicks(SDL_GetTicks64()), mBudget(budget) {}

// Also forgets which files failed, so they are tried again; UnloadAll does not.
void TextureCache::Clear() {
    mEntries.clear();
    mResampled.clear();
    mFailed.clear();
    mBytes = 0;
}

// The entries stay without their textures, so Measure still knows the sizes and GetFile reloads on
// the next use.
void TextureCache::UnloadAll() {
    for (auto& [file, entry] : mEntries) Unload(entry);
    for (auto& [key, copy] : mResampled) mBytes -= copy.bytes;
    mResampled.clear();
}

bool TextureCache::ReadableTextures(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

size_t TextureCache::size() const {
    size_t n = 0;
    for (const auto& [file, entry] : mEntries) n += entry.texture ? 1 : 0;
    return n;
}

const TextureCache::Entry* TextureCache::Get(const Sprite& sprite) { return GetFile(sprite.file); }

// A known entry without a texture was unloaded earlier, and Load refills that same entry. Null
// when the file cannot be loaded.
const TextureCache::Entry* TextureCache::GetFile(const std::string& file) {
    auto it = mEntries.find(file);
    Entry* entry = it == mEntries.end() ? nullptr : &it->second;
    if (!entry || !entry->texture) entry = Load(file, entry);
    if (entry) {
        entry->lastUsed = mFrame;
        entry->usedAt = mFrameTicks;
    }
    return entry;
}

// For the size only: a known entry is returned even if its texture is unloaded, and is not
// stamped, so measuring alone does not keep a texture alive.
const TextureCache::Entry* TextureCache::Measure(const std::string& file) {
    if (auto it = mEntries.find(file); it != mEntries.end()) return &it->second;
    Entry* entry = Load(file, nullptr);
    if (entry) {
        entry->lastUsed = mFrame;
        entry->usedAt = mFrameTicks;
    }
    return entry;
}

// Size and opacity stay in the entry. The early return keeps its bytes from being subtracted
// twice.
void TextureCache::Unload(Entry& entry) {
    if (!entry.texture) return;
    mBytes -= entry.bytes;
    entry.texture.reset();
    entry.pixels.reset();
    entry.bytes = 0;
}

// Fills `into`, or a new entry when it is null. A failure is remembered, so a bad file is logged
// once and not read again until Clear.
TextureCache::Entry* TextureCache::Load(const std::string& file, Entry* into) {
    if (file.empty() || mFailed.count(file)) return nullptr;
    UniqueSurface surface;
    {
        // Freed before the texture is made: a large picture is held twice at most, never three times.
        const UniqueSurface loaded(IMG_Load(file.c_str()));
        // One fixed format lets the opacity scan and Resample read a pixel as one 32-bit value
        // with alpha in the top byte.
        if (loaded) surface.reset(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    if (!surface) {
        Log::Error("render: cannot read the picture " + file + ": " + IMG_GetError());
        mFailed.insert(file);
        return nullptr;
    }
    // One pixel that is not fully opaque settles it, so both loops stop there.
    bool opaque = true;
    for (int y = 0; y < surface->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) + y * surface->pitch);
        for (int x = 0; x < surface->w; ++x)
            if ((row[x] >> 24) != 0xFF) {
                opaque = false;
                break;
            }
    }
    const int w = surface->w, h = surface->h;
    UniqueTexture texture;
    if (ReadableTextures(mRenderer)) {
        // The software renderer's streaming texture is a surface we may read: the picture is held once.
        texture.reset(SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h));
        // If the upload fails the surface is still held, and the general path below makes the
        // texture from it.
        if (texture && SDL_UpdateTexture(texture.get(), nullptr, surface->pixels, surface->pitch) != 0) texture.reset();
        if (texture) surface.reset();
    }
    if (!texture) texture.reset(SDL_CreateTextureFromSurface(mRenderer, surface.get()));
    if (!texture) {
        Log::Error("render: cannot make a texture of " + file + ": " + SDL_GetError());
        mFailed.insert(file);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Scaled pictures look smooth rather than blocky.
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    ++mCreated;
    // The texture, plus the surface if it is still held: 100 x 50 counts 20000 bytes, or 40000
    // with a surface whose pitch is 400.
    const size_t bytes = size_t(w) * size_t(h) * 4 + (surface ? size_t(surface->pitch) * size_t(h) : 0);
    mBytes += bytes;
    // Added only once nothing more can fail, so a failed file leaves no empty entry behind.
    if (!into) into = &mEntries[file];
    *into = Entry{std::move(texture), w, h, opaque, std::move(surface), into->lastUsed, into->usedAt, bytes};
    return into;
}

namespace {

constexpr uint64_t kKeepResampledFrames = 120;

// Locks a readable texture for as long as it lives and shows its pixels as a surface.
class TexturePixels {
public:
    explicit TexturePixels(SDL_Texture* texture) : mTexture(texture) {
        void* pixels = nullptr;
        int pitch = 0, w = 0, h = 0;
        if (SDL_QueryTexture(texture, nullptr, nullptr, &w, &h) != 0 ||
            SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
            // Nothing was locked, so the destructor must not unlock; surface() stays null.
            mTexture = nullptr;
            return;
        }
        // The surface borrows the locked memory and copies nothing, so it is valid only while the
        // lock lasts.
        mSurface.reset(SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888));
    }
    ~TexturePixels() {
        mSurface.reset();
        if (mTexture) SDL_UnlockTexture(mTexture);
    }
    TexturePixels(const TexturePixels&) = delete;
    TexturePixels& operator=(const TexturePixels&) = delete;
    const SDL_Surface* surface() const { return mSurface.get(); }

private:
    SDL_Texture* mTexture;
    UniqueSurface mSurface;
};
// Counts records still waiting for their copy too. When the map is full, new sizes are not
// recorded and can only borrow a near copy.
constexpr size_t kMaxResampled = 1024;

// Area-weighted average in premultiplied alpha, so transparent pixels never darken the edges.
UniqueSurface Resample(const SDL_Surface* src, int sx, int sy, int sw, int sh, int dw, int dh) {
    UniqueSurface out(SDL_CreateRGBSurfaceWithFormat(0, dw, dh, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!out) return nullptr;
    // Source pixels per output pixel. Shrinking 3 to 2 gives 1.5: the first output pixel takes
    // source pixel 0 whole and half of pixel 1, the second the other half and pixel 2.
    const double fx = double(sw) / dw, fy = double(sh) / dh;
    auto px = [&](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src->pixels) + y * src->pitch)[x];
    };
    for (int y = 0; y < dh; ++y) {
        const double y0 = sy + y * fy, y1 = y0 + fy;
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out->pixels) + y * out->pitch);
        for (int x = 0; x < dw; ++x) {
            const double x0 = sx + x * fx, x1 = x0 + fx;
            double a = 0, r = 0, g = 0, b = 0, total = 0;
            for (int yy = int(y0); yy < int(std::ceil(y1)) && yy < src->h; ++yy) {
                const double wy = std::min(y1, yy + 1.0) - std::max(y0, double(yy));
                for (int xx = int(x0); xx < int(std::ceil(x1)) && xx < src->w; ++xx) {
                    // The weight is the area of this source pixel that lies inside the output
                    // pixel's rectangle.
                    const double w = wy * (std::min(x1, xx + 1.0) - std::max(x0, double(xx)));
                    const uint32_t p = px(xx, yy);
                    const double pa = (p >> 24) / 255.0;
                    a += w * pa, r += w * pa * ((p >> 16) & 0xff), g += w * pa * ((p >> 8) & 0xff),
                        b += w * pa * (p & 0xff);
                    total += w;
                }
            }
            // Nothing covered or all transparent: there is no colour to recover, and the division
            // by `a` below would fail.
            if (total <= 0 || a <= 0) {
                row[x] = 0;
                continue;
            }
            auto q = [](double v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
            // Alpha is averaged over the area, colour over the alpha. Opaque red beside a clear
            // pixel in equal parts gives alpha 128 and red still 255.
            row[x] = (q(a / total * 255) << 24) | (q(r / a) << 16) | (q(g / a) << 8) | q(b / a);
        }
    }
    return out;
}

}  // namespace

SDL_Texture* TextureCache::GetResampled(const std::string& file, int srcX, int srcY, int srcW, int srcH, int width,
                                        int height) {
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return nullptr;
    std::string part = file;
    for (int v : {srcX, srcY, srcW, srcH}) part += '|' + std::to_string(v);
    // For example "a.png|0|0|64|64|32|32"; `part` is the same text without the last two numbers,
    // which Nearest uses as a prefix.
    const std::string key = part + '|' + std::to_string(width) + '|' + std::to_string(height);
    auto it = mResampled.find(key);
    if (it == mResampled.end()) {
        // The first request only records the size. The copy is made when the same size is asked
        // for in the next frame too, so a size that changes every frame costs no resampling.
        if (mResampled.size() < kMaxResampled) mResampled[key] = Resampled{nullptr, mFrame, 1, 0, width, height};
        return Nearest(part, width, height);
    }
    Resampled& r = it->second;
    if (r.texture) {
        r.lastUsed = mFrame;
        return r.texture.get();
    }
    // A second request within one frame must not count as another frame.
    if (r.lastUsed == mFrame) return Nearest(part, width, height);
    // Asked in frames 10 and 11 the count reaches 2 and the copy is made; asked in 10 and 13 it
    // starts again at 1.
    r.frames = r.lastUsed + 1 == mFrame ? r.frames + 1 : 1;
    r.lastUsed = mFrame;
    if (r.frames < 2) return Nearest(part, width, height);
    const Entry* e = GetFile(file);
    if (!e) return nullptr;
    std::optional<TexturePixels> locked;
    const SDL_Surface* pixels = e->pixels.get();
    // No separate surface is held when the texture itself is readable, so its pixels are locked
    // instead.
    if (!pixels) pixels = locked.emplace(e->texture.get()).surface();
    if (!pixels) return nullptr;
    const UniqueSurface scaled = Resample(pixels, srcX, srcY, srcW, srcH, width, height);
    // Unlocks before the picture's texture may be unloaded below; `pixels` must not be used after
    // this.
    locked.reset();
    if (!scaled) return nullptr;
    r.texture.reset(SDL_CreateTextureFromSurface(mRenderer, scaled.get()));
    if (r.texture) {
        SDL_SetTextureBlendMode(r.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(r.texture.get(), SDL_ScaleModeLinear);  // drawn scaled while a size animates
        r.bytes = size_t(width) * size_t(height) * 4;
        mBytes += r.bytes;
        // A large picture drawn at one size needs its copy only; read again should it be drawn at
        // another (a little decoding then, against megabytes held for nothing).
        if (!e->pixels && e->bytes >= kKeepBesideCopyBytes)
            if (auto entry = mEntries.find(file); entry != mEntries.end()) Unload(entry->second);
    }
    return r.texture.get();
}

// Returns null when no copy of this part is close enough in size.
SDL_Texture* TextureCache::Nearest(const std::string& part, int width, int height) {
    // A size that animates is drawn from the copy nearest in size, scaled: cheap, and smooth enough
    // for the moment it lasts, where the whole picture would have to be read again and shrunk.
    Resampled* best = nullptr;
    int bestDistance = 0;
    for (auto& [key, copy] : mResampled) {
        // The '|' after the prefix matters: a part ending in "|6" would otherwise match a key that
        // goes on "|64".
        if (!copy.texture || key.size() <= part.size() || key.compare(0, part.size(), part) != 0 ||
            key[part.size()] != '|')
            continue;
        // At most a factor of two either way on both axes: for a width of 100, copies 50 to 200
        // wide qualify.
        if (copy.width * 2 < width || copy.width > width * 2 || copy.height * 2 < height || copy.height > height * 2)
            continue;
        const int distance = std::abs(copy.width - width) + std::abs(copy.height - height);
        if (!best || distance < bestDistance) best = &copy, bestDistance = distance;
    }
    if (!best) return nullptr;
    // Stamped so that the borrowed copy outlives this frame's clean-up, though its own size was
    // not asked for.
    best->lastUsed = mFrame;
    return best->texture.get();
}

void TextureCache::EndFrame() {
    // The bytes are read before the erase destroys them; the next iterator is returned so the loop
    // below can go on.
    auto dropCopy = [&](auto it) {
        mBytes -= it->second.bytes;
        return mResampled.erase(it);
    };
    for (auto it = mResampled.begin(); it != mResampled.end();)
        it = mFrame - it->second.lastUsed >= kKeepResampledFrames ? dropCopy(it) : std::next(it);
    // Frames come seldom while little moves: a texture unused for a few seconds goes too.
    const uint64_t now = SDL_GetTicks64();
    for (auto& [file, entry] : mEntries) {
        const uint64_t frames = mFrame - entry.lastUsed;
        // The time limit needs two frames as well, so a texture drawn in the previous frame
        // survives however long the pause between them was.
        if (frames >= kKeepUnusedFrames || (frames >= 2 && now - entry.usedAt >= kKeepUnusedMilliseconds))
            Unload(entry);
    }
    // Over the budget: resampled copies go first (they are quick to make again), then pictures.
    while (mBytes > mBudget) {
        // The longest unused copy. Records without a texture hold no bytes, so dropping them would
        // not bring the total down.
        auto copy = mResampled.end();
        for (auto it = mResampled.begin(); it != mResampled.end(); ++it)
            if (it->second.texture && it->second.lastUsed < mFrame &&
                (copy == mResampled.end() || it->second.lastUsed < copy->second.lastUsed))
                copy = it;
        if (copy != mResampled.end()) {
            dropCopy(copy);
            continue;
        }
        // Reached only when no copy can go; the same choice among the pictures. Each pass frees a
        // texture or leaves the loop, so it ends even if the budget stays exceeded.
        auto picture = mEntries.end();
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
            if (it->second.texture && it->second.lastUsed < mFrame &&
                (picture == mEntries.end() || it->second.lastUsed < picture->second.lastUsed))
                picture = it;
        if (picture == mEntries.end()) break;  // everything left was drawn in this frame
        Unload(picture->second);
    }
    // Advanced last, because the comparisons above take mFrame as the frame just drawn.
    ++mFrame;
    // Uses in the coming frame are stamped with this time, which spares a clock call per lookup.
    mFrameTicks = now;
}

}  // namespace Engine
