#pragma once
// Text laid out into its box and drawn once into a white texture (tinted when drawn), kept while it
// is shown. Lines break at spaces and between Chinese characters; text that still does not fit its
// box is set smaller (down to half size) rather than cut off.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ui/text.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace Engine {

class FontLibrary;

// The lines of `text` no wider than `maxWidth` pixels in `font` (a single glyph wider than that
// still gets its own line). "\n" always breaks.
std::vector<std::string> WrapText(TTF_Font* font, const std::string& text, int maxWidth);

class TextCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        int pixelSize = 0;  // the size it was set in, after any shrinking
        uint64_t lastUsed = 0;
    };

    TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : mRenderer(renderer), mFonts(fonts) {}
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Null for empty text or when the font cannot be used.
    const Entry* Get(const std::string& text, int pixelSize, int boxWidth, int boxHeight, TextAnchor alignment);
    // Forgets texts not shown for a while, so changing counters do not pile up textures.
    void EndFrame();

    int texturesCreated() const { return mCreated; }
    size_t size() const { return mEntries.size(); }
    void Clear();

private:
    SDL_Renderer* mRenderer;
    FontLibrary& mFonts;
    std::unordered_map<std::string, Entry> mEntries;
    uint64_t mFrame = 0;
    int mCreated = 0;
};

}  // namespace Engine
