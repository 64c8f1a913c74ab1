#pragma once
// GPU textures made once per picture file and kept while the cache stays within its byte budget,
// so drawing the same sprite every frame never decodes or uploads it again.
#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/render/sdl_handles.h"

namespace Engine {

struct Sprite;

class TextureCache {
public:
    struct Entry {
        UniqueTexture texture;  // none while only resampled copies of the picture are drawn
        int width = 0, height = 0;
        bool opaque = false;  // no pixel lets anything through: drawn without blending when untinted
        // The decoded picture, for resampled copies, where the texture cannot be read back (every
        // renderer but SDL's software one, whose textures are surfaces themselves).
        UniqueSurface pixels;
        uint64_t lastUsed = 0;  // the frame the texture was last asked for
        uint64_t usedAt = 0;    // and when that frame began (SDL ticks)
        size_t bytes = 0;
    };

    static constexpr size_t kDefaultBudget = size_t(48) << 20;
    // A picture's full-size texture not asked for in this many frames (or for this long, over two
    // frames or more) is let go, its size kept:
    // a picture left behind by a scene, or one drawn only through a resampled copy.
    static constexpr uint64_t kKeepUnusedFrames = 120;
    static constexpr uint64_t kKeepUnusedMilliseconds = 2000;
    // A readable texture this large goes as soon as a resampled copy of it is made.
    static constexpr size_t kKeepBesideCopyBytes = size_t(256) << 10;

    explicit TextureCache(SDL_Renderer* renderer, size_t budget = kDefaultBudget);
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of the sprite's picture (read again if it was let go); null (one error logged per
    // file) when it cannot be read.
    const Entry* Get(const Sprite& sprite);
    const Entry* GetFile(const std::string& file);
    // The picture's size and opacity, its texture perhaps let go: enough to place a resampled copy.
    const Entry* Measure(const std::string& file);

    // Part of a picture resampled once to exactly `width` x `height`, for pictures drawn at one
    // size frame after frame: on the software renderer a 1:1 copy is several times faster than a
    // scaled one. Until that size has been asked for in consecutive frames (so sizes that animate
    // never pile up copies) the copy of the same part nearest in size, within a factor of two, to
    // draw scaled; null (draw the picture scaled) when there is none.
    SDL_Texture* GetResampled(const std::string& file, int srcX, int srcY, int srcW, int srcH, int width, int height);
    // Lets go of resampled copies and textures not drawn for a while, then, beyond the budget, of
    // the longest unused copies and pictures (never one drawn in the frame just drawn).
    void EndFrame();

    // Pictures decoded and uploaded since the cache was made.
    int texturesCreated() const { return mCreated; }
    // Pictures whose texture is held.
    size_t size() const;
    // Pixel bytes held: textures, decoded pictures and resampled copies; the most kept past a frame.
    size_t bytes() const { return mBytes; }
    size_t budget() const { return mBudget; }
    void Clear();
    // Lets every texture and resampled copy go (a new scene); sizes stay known.
    void UnloadAll();
    // Whether the renderer's streaming textures keep their pixels readable (SDL's software renderer).
    static bool ReadableTextures(SDL_Renderer* renderer);

private:
    Entry* Load(const std::string& file, Entry* into);
    void Unload(Entry& entry);

    SDL_Renderer* mRenderer;
    std::unordered_map<std::string, Entry> mEntries;
    std::set<std::string> mFailed;
    int mCreated = 0;
    struct Resampled {
        UniqueTexture texture;
        uint64_t lastUsed = 0;
        int frames = 0;  // consecutive frames it was asked for
        size_t bytes = 0;
        int width = 0, height = 0;
    };
    SDL_Texture* Nearest(const std::string& part, int width, int height);
    std::unordered_map<std::string, Resampled> mResampled;
    uint64_t mFrame = 1;
    uint64_t mFrameTicks = 0;
    size_t mBudget;
    size_t mBytes = 0;
};

}  // namespace Engine
