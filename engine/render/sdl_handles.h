#pragma once
// SDL's windows, renderers, textures and surfaces, each owned by a std::unique_ptr that hands it
// back to SDL. A renderer goes before its window and its textures before it: declare the owners in
// that order (window first) and they are destroyed in the right one.
#include <SDL.h>

#include <memory>

namespace Engine {

struct SdlDestroyWindow {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlDestroyRenderer {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct SdlDestroyTexture {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
struct SdlFreeSurface {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};

using UniqueWindow = std::unique_ptr<SDL_Window, SdlDestroyWindow>;
using UniqueRenderer = std::unique_ptr<SDL_Renderer, SdlDestroyRenderer>;
using UniqueTexture = std::unique_ptr<SDL_Texture, SdlDestroyTexture>;
using UniqueSurface = std::unique_ptr<SDL_Surface, SdlFreeSurface>;

}  // namespace Engine
