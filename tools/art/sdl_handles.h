#pragma once
// SDL surfaces and SDL_ttf fonts owned by std::unique_ptr. The tool sees only its own folder, so it
// keeps these few deleters itself.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace Art {

struct FreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
struct CloseFont {
    void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

using UniqueSurface = std::unique_ptr<SDL_Surface, FreeSurface>;
using UniqueFont = std::unique_ptr<TTF_Font, CloseFont>;

}  // namespace Art
