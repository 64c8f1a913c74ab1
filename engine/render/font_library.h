#pragma once
// The one font of the game, WenQuanYi Micro Hei (Latin and Chinese in one face), opened once per
// pixel size. ATELIER_FONT names another file; a few other CJK faces serve when it is missing.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

using TTF_Font = struct _TTF_Font;

namespace Engine {

class FontLibrary {
public:
    static constexpr const char* kFontName = "WenQuanYi Micro Hei";
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    static constexpr const char* kFontPackage = "fonts-wqy-microhei";

    // ATELIER_FONT (when set), the WenQuanYi file, then other CJK faces Debian ships.
    static std::vector<std::filesystem::path> DefaultCandidates();
    // The first candidate that is a readable file; throws FontNotFoundError naming the font otherwise.
    static std::filesystem::path Locate(const std::vector<std::filesystem::path>& candidates);

    // Finds the file now (throws FontNotFoundError) and starts SDL_ttf.
    explicit FontLibrary(const std::vector<std::filesystem::path>& candidates = DefaultCandidates());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    const std::filesystem::path& file() const { return mFile; }
    // The face at a pixel size (clamped to 4..512); null, with one error logged, if it will not open.
    TTF_Font* Get(int pixelSize);

private:
    struct CloseFont {
        void operator()(TTF_Font* font) const;
    };
    std::filesystem::path mFile;
    std::map<int, std::unique_ptr<TTF_Font, CloseFont>> mFonts;  // null where the size would not open
};

}  // namespace Engine
