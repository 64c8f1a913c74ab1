#pragma once
// Sound through SDL_mixer: every source owns one mixer channel, every clip is a decoded chunk.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/channel_clock.h"

namespace Engine {

class MixerBackend final : public AudioBackend {
public:
    static constexpr const char* kName = "SDL_mixer";
    // Opens the default audio device, or says why it cannot.
    static Expected<std::unique_ptr<MixerBackend>> Open();
    ~MixerBackend() override;

    std::string description() const;
    std::string name() const override { return kName; }
    Expected<std::shared_ptr<AudioClip>> LoadClip(const std::filesystem::path& file, const std::string& name) override;
    int OpenChannel() override;
    void CloseChannel(int channel) override;
    void Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) override;
    void Stop(int channel) override;
    void Pause(int channel) override;
    void Resume(int channel) override;
    void SetVolume(int channel, float volume) override;
    bool IsPlaying(int channel) const override;
    bool IsPaused(int channel) const override;
    double Position(int channel) const override;

private:
    MixerBackend() = default;
    struct Channel {
        bool open = false;
        ChannelClock clock;
        std::shared_ptr<AudioClip> clip;  // keeps the chunk alive while it plays
    };
    bool Valid(int channel) const;
    std::vector<Channel> mChannels;
    int mFrequency = 0;
    int mDeviceChannels = 0;
    int mFrameBytes = 0;
    std::string mDriver;
};

}  // namespace Engine
