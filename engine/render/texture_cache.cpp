#include "engine/render/texture_cache.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/core/log.h"
#include "engine/ui/sprite.h"

namespace Engine {

TextureCache::~TextureCache() { Clear(); }

void TextureCache::Clear() {
    for (auto& [file, entry] : mEntries) SDL_DestroyTexture(entry.texture);
    mEntries.clear();
    mFailed.clear();
}

const TextureCache::Entry* TextureCache::Get(const Sprite& sprite) { return GetFile(sprite.file); }

const TextureCache::Entry* TextureCache::GetFile(const std::string& file) {
    if (auto it = mEntries.find(file); it != mEntries.end()) return &it->second;
    if (file.empty() || mFailed.count(file)) return nullptr;
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) {
        Log::Error("render: cannot read the picture " + file + ": " + IMG_GetError());
        mFailed.insert(file);
        return nullptr;
    }
    SDL_Texture* texture = SDL_CreateTextureFromSurface(mRenderer, surface);
    const int w = surface->w, h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) {
        Log::Error("render: cannot make a texture of " + file + ": " + SDL_GetError());
        mFailed.insert(file);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // Scaled pictures look smooth rather than blocky.
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++mCreated;
    return &(mEntries[file] = Entry{texture, w, h});
}

}  // namespace Engine
