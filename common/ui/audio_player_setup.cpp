/*
 * Builds the audio player's object: the sources first, then the player, then its music pool.
 */
#include "common/ui/audio_player_setup.h"

#include <algorithm>

#include "engine/core/world.h"

namespace Common::UI {

AudioPlayer* CreateAudioPlayer(int effectSources, const std::vector<std::string>& music) {
    Engine::BuildScope scope;
    auto* go = Engine::GameObject::Create("AudioPlayer");
    // One music source plus at least one for effects: 4 gives five sources, 0 still gives two.
    for (int i = 0; i < 1 + std::max(1, effectSources); ++i) go->AddComponent<Engine::AudioSource>();
    auto* player = go->AddComponent<AudioPlayer>();
    for (const auto& path : music)
        if (auto clip = Engine::AudioClip::Load(path)) player->BackgroundMusics.push_back(std::move(clip));
    return player;
}

}  // namespace Common::UI
