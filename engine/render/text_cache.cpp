/*
 * Breaks text into lines, draws them in white onto one surface and keeps the resulting texture
 * under a key made of the text, size, box and column. Get answers from the cache when the key
 * matches; otherwise it wraps at shrinking sizes until the block fits or the smallest size is
 * reached, then renders. Each use stamps the entry with the frame number, and EndFrame, to be
 * called once per drawn frame, drops entries by those stamps. A returned entry stays valid until
 * EndFrame or Clear drops it.
 */
#include "engine/render/text_cache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/font_library.h"

namespace Engine {
namespace {

// Counted in EndFrame calls: an entry last used in frame 10 is dropped at the end of frame 310.
constexpr uint64_t kKeepFrames = 300;

// Decodes one UTF-8 sequence at `i` (advancing it); malformed bytes read as themselves.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many continuation bytes follow and which of its bits count. E4 B8 AD
    // gives 4, then 0x138, then 0x4E2D.
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    uint32_t cp = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : extra == 1 ? (b & 0x1F) : b;
    size_t j = i + 1;
    // Stops at the end of the string or at a byte that is not a continuation, so a cut-off
    // sequence leaves the next character intact.
    for (; extra > 0 && j < s.size() && (static_cast<unsigned char>(s[j]) & 0xC0) == 0x80; --extra, ++j)
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    i = j;
    return cp;
}

bool IsWide(uint32_t cp) {
    return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF);
}

// Closing punctuation never starts a line.
bool NoBreakBefore(uint32_t cp) {
    switch (cp) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF01:
        case 0xFF1F:
        case 0xFF1A:
        case 0xFF1B:
        case 0xFF09:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0x201D:
        case 0x2019:
        case 0xFF0E:
            return true;
        default:
            return false;
    }
}

int Width(TTF_Font* font, const std::string& s) {
    int w = 0, h = 0;
    if (s.empty() || TTF_SizeUTF8(font, s.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Break units: a word with the spaces after it, or one wide character (with any closing
// punctuation that follows it).
std::vector<std::string> Tokens(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    // True while cur holds one wide character and its closing punctuation; the next ordinary
    // character must then start a new token. With W for a wide character and P for closing
    // punctuation, "ab WPx" becomes "ab ", "WP" and "x".
    bool curWide = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const uint32_t cp = NextCodepoint(text, i);
        const std::string ch = text.substr(start, i - start);
        if (cp == ' ') {
            cur += ch;
            out.push_back(cur), cur.clear(), curWide = false;
        } else if (IsWide(cp) && !NoBreakBefore(cp)) {
            if (!cur.empty()) out.push_back(cur);
            cur = ch, curWide = true;
        } else {
            if (curWide && !NoBreakBefore(cp)) out.push_back(cur), cur.clear();
            cur += ch;
            curWide = curWide && NoBreakBefore(cp);
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string TrimRight(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace

std::vector<std::string> WrapText(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t from = 0;
    // The bound includes text.size(), so empty text gives one empty line, and "a" followed by a
    // newline gives "a" and an empty line.
    while (from <= text.size()) {
        size_t nl = text.find('\n', from);
        if (nl == std::string::npos) nl = text.size();
        std::string line;
        for (auto& token : Tokens(text.substr(from, nl - from))) {
            // Measured without trailing spaces, so a space after the last word never pushes that
            // word to the next line.
            if (line.empty() || Width(font, TrimRight(line + token)) <= maxWidth) {
                line += token;
                continue;
            }
            lines.push_back(TrimRight(line));
            line = token;
        }
        // A word longer than the box is split between characters.
        while (Width(font, TrimRight(line)) > maxWidth) {
            size_t cut = 0, i = 0;
            while (i < line.size()) {
                size_t next = i;
                NextCodepoint(line, next);
                // The first character is accepted at any width, so each cut takes at least one and
                // the loop makes progress.
                if (cut > 0 && Width(font, line.substr(0, next)) > maxWidth) break;
                cut = i = next;
            }
            if (cut == 0 || cut >= line.size()) break;
            lines.push_back(line.substr(0, cut));
            line = line.substr(cut);
        }
        lines.push_back(TrimRight(line));
        from = nl + 1;
    }
    return lines;
}

void TextCache::Clear() {
    mEntries.clear();
    mBytes = 0;
}

void TextCache::EndFrame() {
    auto drop = [&](auto it) {
        // Must match what Get added for the entry, or mBytes drifts and the budget loop below
        // evicts too much or too little.
        mBytes -= size_t(it->second.width) * size_t(it->second.height) * 4;
        return mEntries.erase(it);
    };
    for (auto it = mEntries.begin(); it != mEntries.end();)
        it = mFrame - it->second.lastUsed >= kKeepFrames ? drop(it) : std::next(it);
    while (mBytes > mBudget) {
        auto oldest = mEntries.end();
        for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
            if (it->second.lastUsed < mFrame &&
                (oldest == mEntries.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == mEntries.end()) break;  // everything left was shown in this frame
        drop(oldest);
    }
    // Advanced last: entries used in the frame just drawn still carry mFrame above, which is what
    // spares them.
    ++mFrame;
}

const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize, int boxWidth, int boxHeight,
                                       TextAnchor alignment) {
    if (text.empty() || pixelSize <= 0) return nullptr;
    // Values 1, 4 and 7 give column 1, so anchors in the same column share a texture; the vertical
    // part is not used here.
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    std::string key = text;
    key += '\x1f' + std::to_string(pixelSize) + ',' + std::to_string(boxWidth) + ',' + std::to_string(boxHeight) + ',' +
           std::to_string(column);
    if (auto it = mEntries.find(key); it != mEntries.end()) {
        it->second.lastUsed = mFrame;
        return &it->second;
    }

    const int maxWidth = std::max(boxWidth, 1);
    // Half the asked size but not under 6: 20 may shrink to 10, and 10 to 6. A size already at 6
    // or less is tried once and kept.
    const int smallest = std::max(6, pixelSize / 2);
    TTF_Font* font = nullptr;
    std::vector<std::string> lines;
    int size = pixelSize;
    for (;;) {
        font = mFonts.Get(size);
        if (!font) return nullptr;
        lines = WrapText(font, text, maxWidth);
        int widest = 0;
        for (auto& l : lines) widest = std::max(widest, Width(font, l));
        const int height = static_cast<int>(lines.size()) * TTF_FontLineSkip(font);
        if ((height <= boxHeight && widest <= maxWidth) || size <= smallest) break;
        // Rounding down makes the size drop on each pass, so the loop ends: 20, 18, 16, 14, 12,
        // 10.
        size = std::max(smallest, static_cast<int>(std::floor(size * 0.9)));
    }

    const int skip = TTF_FontLineSkip(font);
    std::vector<UniqueSurface> rendered;
    int width = 1;
    for (auto& l : lines) {
        // An empty line, or one that fails to render, keeps a null slot, so the index still gives
        // the row of the lines after it.
        UniqueSurface s(l.empty() ? nullptr : TTF_RenderUTF8_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255}));
        if (s) width = std::max(width, s->w);
        rendered.push_back(std::move(s));
    }
    const int height = std::max(1, skip * static_cast<int>(lines.size()));
    const UniqueSurface block(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!block) {
        Log::Error(std::string("render: cannot make a text surface: ") + SDL_GetError());
        return nullptr;
    }
    // White under zero alpha: linear filtering at glyph edges would otherwise mix in black.
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 255, 255, 255, 0));
    for (size_t i = 0; i < rendered.size(); ++i) {
        SDL_Surface* s = rendered[i].get();
        if (!s) continue;
        // White glyphs onto transparent white: blending keeps the coverage even where a tall line
        // reaches into the next one.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        SDL_Rect at{column == 0   ? 0
                    : column == 1 ? (width - s->w) / 2
                                  : width - s->w,
                    static_cast<int>(i) * skip, s->w, s->h};
        SDL_BlitSurface(s, nullptr, block.get(), &at);
    }
    UniqueTexture texture(SDL_CreateTextureFromSurface(mRenderer, block.get()));
    if (!texture) {
        Log::Error(std::string("render: cannot make a text texture: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeLinear);
    ++mCreated;
    mBytes += size_t(width) * size_t(height) * 4;
    return &(mEntries[key] = Entry{std::move(texture), width, height, size, mFrame});
}

}  // namespace Engine
