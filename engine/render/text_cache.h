#pragma once
// Text laid out into its box and drawn once into a white texture (tinted when drawn), kept while it
// is shown and while the cache stays within its byte budget. Lines break at spaces and between Chinese characters; text that still does not fit its
// box is set smaller (down to half size) rather than cut off.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/sdl_handles.h"
#include "engine/ui/text.h"

using TTF_Font = struct _TTF_Font;

namespace Engine {

class FontLibrary;

// The lines of `text` no wider than `maxWidth` pixels in `font` (a single glyph wider than that
// still gets its own line). "\n" always breaks.
std::vector<std::string> WrapText(TTF_Font* font, const std::string& text, int maxWidth);

class TextCache {
public:
    struct Entry {
        UniqueTexture texture;
        int width = 0, height = 0;
        int pixelSize = 0;  // the size it was set in, after any shrinking
        uint64_t lastUsed = 0;
    };

    static constexpr size_t kDefaultBudget = size_t(16) << 20;

    TextCache(SDL_Renderer* renderer, FontLibrary& fonts, size_t budget = kDefaultBudget)
        : mRenderer(renderer), mFonts(fonts), mBudget(budget) {}
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null for empty text or when the font cannot be used.
    const Entry* Get(const std::string& text, int pixelSize, int boxWidth, int boxHeight, TextAnchor alignment);
    // Forgets texts not shown for a while, so changing counters do not pile up textures, and the
    // longest unused ones beyond the budget (never one shown in the frame just drawn).
    void EndFrame();

    int texturesCreated() const { return mCreated; }
    size_t size() const { return mEntries.size(); }
    // Pixel bytes held (4 per pixel), and the most it keeps past a frame.
    size_t bytes() const { return mBytes; }
    size_t budget() const { return mBudget; }
    void Clear();

private:
    SDL_Renderer* mRenderer;
    FontLibrary& mFonts;
    std::unordered_map<std::string, Entry> mEntries;
    uint64_t mFrame = 0;
    int mCreated = 0;
    size_t mBudget;
    size_t mBytes = 0;
};

}  // namespace Engine
