#pragma once
// GPU textures made once per picture file and kept for as long as the renderer lives, so drawing
// the same sprite every frame never decodes or uploads it again.
#include <set>
#include <string>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace Engine {

struct Sprite;

class TextureCache {
public:
    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };

    explicit TextureCache(SDL_Renderer* renderer) : mRenderer(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    // The texture of the sprite's picture; null (one error logged per file) when it cannot be read.
    const Entry* Get(const Sprite& sprite);
    const Entry* GetFile(const std::string& file);

    // Pictures decoded and uploaded since the cache was made.
    int texturesCreated() const { return mCreated; }
    size_t size() const { return mEntries.size(); }
    void Clear();

private:
    SDL_Renderer* mRenderer;
    std::unordered_map<std::string, Entry> mEntries;
    std::set<std::string> mFailed;
    int mCreated = 0;
};

}  // namespace Engine
