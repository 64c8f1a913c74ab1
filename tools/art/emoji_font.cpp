#include "tools/art/emoji_font.h"

#include "tools/art/sdl_handles.h"

namespace Art {
namespace {

// The first code point of a UTF-8 text, or 0 when it does not start with a valid sequence.
uint32_t FirstCodePoint(const std::string& s) {
    if (s.empty()) return 0;
    const auto b = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned c = b(0);
    if (c < 0x80) return c;
    if ((c >> 5) == 0x6) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
    if ((c >> 4) == 0xE) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    if ((c >> 3) == 0x1E) return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
    return 0;
}

}  // namespace

// Made once SDL_ttf has started, which it stops again after closing the font.
struct EmojiFont::Impl {
    UniqueFont font;
    ~Impl() {
        font.reset();
        TTF_Quit();
    }
};

EmojiFont::EmojiFont(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
EmojiFont::~EmojiFont() = default;

std::unique_ptr<EmojiFont> EmojiFont::Open(const std::filesystem::path& file, std::string& error) {
    const std::string hint = " (the colour emoji font: install the Debian package " + std::string(kEmojiFontPackage) +
                             ", which scripts/setup.sh does)";
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        error = "no emoji font at \"" + file.string() + "\"" + hint;
        return nullptr;
    }
    if (TTF_Init() != 0) {
        error = std::string("SDL_ttf did not start: ") + TTF_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Any size selects the font's one colour strike.
    impl->font.reset(TTF_OpenFont(file.string().c_str(), 109));
    if (!impl->font) {
        error = "cannot read the emoji font \"" + file.string() + "\": " + TTF_GetError() + hint;
        return nullptr;
    }
    return std::unique_ptr<EmojiFont>(new EmojiFont(std::move(impl)));
}

std::optional<Image> EmojiFont::Render(const std::string& emoji) const {
    const uint32_t first = FirstCodePoint(emoji);
    if (!first || !TTF_GlyphIsProvided32(mImpl->font.get(), first)) return std::nullopt;
    const UniqueSurface rendered(
        TTF_RenderUTF8_Blended(mImpl->font.get(), emoji.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!rendered) return std::nullopt;
    const std::optional<Image> img = ImageOfSurface(rendered.get());
    if (!img) return std::nullopt;
    const Image trimmed = Trimmed(*img);
    // A font without a colour picture for it draws nothing or an empty box: not a picture.
    float cover = 0;
    for (auto& p : trimmed.pixels()) cover += p.a;
    if (cover < trimmed.width() * trimmed.height() * 0.05f || trimmed.width() < 8) return std::nullopt;
    return trimmed;
}

}  // namespace Art
