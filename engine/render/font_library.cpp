/*
 * Picks one font file when constructed, then opens it on demand at the pixel sizes asked for. Get
 * hands out pointers the map owns, so they must not be closed by callers or used after the library
 * is gone.
 */
#include "engine/render/font_library.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "engine/core/log.h"
#include "engine/render/render_error.h"

namespace Engine {

std::vector<std::filesystem::path> FontLibrary::DefaultCandidates() {
    std::vector<std::filesystem::path> out;
    // Put first so that the override wins; an unset or empty variable adds nothing.
    if (const char* env = std::getenv("ATELIER_FONT"); env && *env) out.emplace_back(env);
    out.emplace_back(kFontFile);
    out.emplace_back("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");
    out.emplace_back("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
    out.emplace_back("/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf");
    return out;
}

std::filesystem::path FontLibrary::Locate(const std::vector<std::filesystem::path>& candidates) {
    for (auto& file : candidates) {
        std::error_code ec;
        // The error code keeps a bad path from throwing, and opening the file also rules out one
        // without read permission.
        if (std::filesystem::is_regular_file(file, ec) && std::ifstream(file, std::ios::binary)) return file;
    }
    std::string tried;
    for (auto& file : candidates) tried += (tried.empty() ? "" : ", ") + file.string();
    throw FontNotFoundError(std::string("font not found: ") + kFontName + " (looked for " +
                            (tried.empty() ? "nothing" : tried) + "); install the package " + kFontPackage +
                            " or point ATELIER_FONT at a font with Chinese glyphs");
}

// The file is located before SDL_ttf starts, so a missing font throws with nothing to shut down.
FontLibrary::FontLibrary(const std::vector<std::filesystem::path>& candidates) : mFile(Locate(candidates)) {
    if (TTF_Init() != 0) throw RenderError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    if (const char* env = std::getenv("ATELIER_FONT"); env && *env && mFile != std::filesystem::path(env))
        Log::Warning(std::string("render: ATELIER_FONT names ") + env + ", which is not a readable file; using " +
                     mFile.string());
}

void FontLibrary::CloseFont::operator()(TTF_Font* font) const { TTF_CloseFont(font); }

FontLibrary::~FontLibrary() {
    mFonts.clear();  // while SDL_ttf still runs: its end closes the font engine under them
    TTF_Quit();
}

TTF_Font* FontLibrary::Get(int pixelSize) {
    // Clamped before the lookup, so sizes 2 and 4 share one entry.
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto it = mFonts.find(pixelSize);
    if (it != mFonts.end()) return it->second.get();
    // The entry is made before opening, so a failed size stays null and later calls return it
    // without retrying or logging again.
    auto& font = mFonts[pixelSize];
    font.reset(TTF_OpenFont(mFile.string().c_str(), pixelSize));
    if (!font) Log::Error("render: cannot open the font " + mFile.string() + ": " + TTF_GetError());
    return font.get();
}

}  // namespace Engine
