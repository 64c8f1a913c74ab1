#pragma once
// Pictures from a colour emoji font, through SDL2_ttf. The colour glyphs come in one fixed strike
// (136 x 128 for Noto Color Emoji) whatever size is asked for; callers scale the result.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "tools/art/raster.h"

namespace Art {

// The Debian package that installs the font the build expects.
inline constexpr const char* kEmojiFontPackage = "fonts-noto-color-emoji";

class EmojiFont {
public:
    // None when the file is missing or unreadable; `error` then says so and names the package.
    static std::unique_ptr<EmojiFont> Open(const std::filesystem::path& file, std::string& error);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    // The picture of one emoji (a code point, optionally with its variation selector), trimmed to
    // what it covers; none when the font has no picture for it.
    std::optional<Image> Render(const std::string& emoji) const;

private:
    struct Impl;
    explicit EmojiFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Art
