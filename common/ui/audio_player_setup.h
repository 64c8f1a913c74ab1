#pragma once
// The game's audio player as the start scene holds it: its own object (kept across scenes), one
// music source, several effect sources so effects overlap, and the two background loops.
#include <string>
#include <vector>

#include "common/ui/audio_player.h"

namespace Common::UI {

// Resource paths of the game's sounds (resources/Audio, made by tools/sound).
struct GameSounds {
    static constexpr const char* kTap = "Audio/tap";
    static constexpr const char* kDrop = "Audio/drop";
    static constexpr const char* kMerge = "Audio/merge";
    static constexpr const char* kPack = "Audio/pack";
    static constexpr const char* kMorningLoop = "Audio/bgm_morning";
    static constexpr const char* kEveningLoop = "Audio/bgm_evening";
};

// Builds the player (Awake and Start follow as for any scene object). Music starts only when the
// caller asks: StartBGM once the player has started.
AudioPlayer* CreateAudioPlayer(int effectSources = 4, const std::vector<std::string>& music = {
                                                          GameSounds::kMorningLoop, GameSounds::kEveningLoop});

}  // namespace Common::UI
