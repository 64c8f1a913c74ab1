#pragma once
// The game's music and sound effects, and the player's two switches for them ("audio" and
// "music" in the preferences store, 1 on, 0 off). The first audio source of its object plays the
// music, the others play effects in turn so several can overlap.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/base/singleton.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"

namespace Common::UI {

class AudioPlayer : public Common::Base::MonoSingleton<AudioPlayer> {
public:
    static constexpr const char* kAudioKey = "audio";
    static constexpr const char* kMusicKey = "music";

    std::vector<std::shared_ptr<Engine::AudioClip>> BackgroundMusics;
    static constexpr int32_t kMusicPlayerIndex = 0;
    static constexpr int32_t kAudioPlayerStartIndex = 1;

    // A random clip of the pool on the music source, and the next one when it ends.
    void StartBGM();
    // A sound by resource path on the next effect source; "-1" and "" mean none.
    void PlayAudio(const std::string& name);
    // As PlayAudio, unless the same sound was asked for less than `uniqueTime` real seconds ago.
    void PlayAudio(const std::string& name, float uniqueTime);
    void PlayMusic(const std::string& name);
    void StopMusic();
    // Seconds into the music while it plays, otherwise -1.
    float GetBackAudioCurrentTime() const;

    bool enableAudio() const { return mAudioEnable; }
    void SetEnableAudio(bool enable);
    bool enableMusic() const { return mMusicEnable; }
    void SetEnableMusic(bool enable);

    const std::vector<Engine::Handle<Engine::AudioSource>>& audioSources() const { return mAudioSources; }
    int32_t currentAudioIndex() const { return mCurrentAudioIndex; }

    void Start() override;

protected:
    void OnSingletonAwake() override;

private:
    Engine::AudioSource* MusicSource() const;

    std::vector<Engine::Handle<Engine::AudioSource>> mAudioSources;
    bool mAudioEnable = true;
    bool mMusicEnable = true;
    int32_t mCurrentAudioIndex = 1;
    std::map<std::string, float> mPlayingAudios;
};

}  // namespace Common::UI
