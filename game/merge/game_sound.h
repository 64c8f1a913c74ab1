#pragma once
// Board actions are heard through the scene's audio player; without one (tests, tools) they are silent.
#include "common/ui/audio_player.h"
#include "common/ui/audio_player_setup.h"

inline void PlayGameSound(const char* path) {
    if (auto* player = Common::UI::AudioPlayer::GetInstance()) player->PlayAudio(path);
}
