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
        UniqueTexture texture;
        int width = 0, height = 0;
        bool opaque = false;   // no pixel lets anything through: drawn without blending when untinted
        UniqueSurface pixels;  // the decoded picture, for resampled copies
        uint64_t lastUsed = 0;
        size_t bytes = 0;
    };

    static constexpr size_t kDefaultBudget = size_t(48) << 20;

    explicit TextureCache(SDL_Renderer* renderer, size_t budget = kDefaultBudget)
        : mRenderer(renderer), mBudget(budget) {}
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of the sprite's picture; null (one error logged per file) when it cannot be read.
    const Entry* Get(const Sprite& sprite);
    const Entry* GetFile(const std::string& file);

    // Part of a picture resampled once to exactly `width` x `height`, for pictures drawn at one
    // size frame after frame: on the software renderer a 1:1 copy is several times faster than a
    // scaled one. Null (draw scaled) until that size has been asked for in consecutive frames, so
    // sizes that animate never pile up copies.
    SDL_Texture* GetResampled(const std::string& file, int srcX, int srcY, int srcW, int srcH, int width, int height);
    // Lets go of resampled copies not drawn for a while, then, beyond the budget, of the longest
    // unused copies and pictures (never one drawn in the frame just drawn).
    void EndFrame();

    // Pictures decoded and uploaded since the cache was made.
    int texturesCreated() const { return mCreated; }
    size_t size() const { return mEntries.size(); }
    // Pixel bytes held: textures, decoded pictures and resampled copies; the most kept past a frame.
    size_t bytes() const { return mBytes; }
    size_t budget() const { return mBudget; }
    void Clear();

private:
    SDL_Renderer* mRenderer;
    std::unordered_map<std::string, Entry> mEntries;
    std::set<std::string> mFailed;
    int mCreated = 0;
    struct Resampled {
        UniqueTexture texture;
        uint64_t lastUsed = 0;
        int frames = 0;  // consecutive frames it was asked for
        size_t bytes = 0;
    };
    std::unordered_map<std::string, Resampled> mResampled;
    uint64_t mFrame = 1;
    size_t mBudget;
    size_t mBytes = 0;
};

}  // namespace Engine
