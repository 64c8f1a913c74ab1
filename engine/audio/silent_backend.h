#pragma once
// No sound, same state: a channel plays for its clip's length (or until stopped when looping),
// timed by the engine's real-time clock, so headless runs and tests see what a player would hear.
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/channel_clock.h"

namespace Engine {

class SilentBackend final : public AudioBackend {
public:
    static constexpr const char* kName = "silent";
    std::string name() const override { return kName; }
    Expected<std::shared_ptr<AudioClip>> LoadClip(const std::filesystem::path& file, const std::string& name) override;
    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) override;
    void Stop(int channel) override;
    void Pause(int channel) override;
    void Resume(int channel) override;
    void SetVolume(int, float) override {}
    bool IsPlaying(int channel) const override;
    bool IsPaused(int channel) const override;
    double Position(int channel) const override;

private:
    struct Channel {
        bool open = false;
        ChannelClock clock;
    };
    Channel* At(int channel);
    const Channel* At(int channel) const;
    std::vector<Channel> mChannels;
};

}  // namespace Engine
