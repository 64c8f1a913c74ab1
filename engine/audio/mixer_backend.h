#pragma once
// Sound through SDL_mixer: every source owns one mixer channel, every clip is a chunk decoded for
// the device. The device is closed once nothing has played for a moment (its thread would wake the
// machine some 40 times a second to mix silence) and opened again by the next Play. A WAV clip is known
// from its header and decoded when it first plays; a long one (music) lets its samples go again
// once no channel plays it.
#include <memory>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/channel_clock.h"

namespace Engine {

class MixerBackend final : public AudioBackend {
public:
    static constexpr const char* kName = "SDL_mixer";
    // Seconds of quiet before the device closes: a burst of effects keeps it open.
    static constexpr double kDefaultCloseAfter = 2.0;
    // Clips that decode to more than this keep their samples only while they play.
    static constexpr size_t kKeepDecodedBytes = size_t(256) << 10;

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
    void Idle() override;
    double SecondsUntilIdleWork() const override;
    bool deviceOpen() const override { return mDeviceOpen; }

    void SetCloseAfter(double seconds) { mCloseAfter = seconds; }
    // Sample bytes decoded and held by the clips this backend loaded that are still alive.
    size_t decodedBytes() const;

    struct Clip;  // a clip's file and, while it is needed, its chunk

private:
    MixerBackend() = default;
    struct Channel {
        bool open = false;
        ChannelClock clock;
        std::shared_ptr<AudioClip> clip;  // keeps the chunk alive while it plays
        bool loop = false;
        float volume = 1;
    };
    bool Valid(int channel) const;
    bool OpenDevice();
    void CloseDevice();
    bool Sounding(int channel) const;  // playing or paused on the device
    bool AnySounding() const;
    // Lets a long clip's samples go when no channel plays it any more.
    void ReleaseIfUnused(const std::shared_ptr<AudioClip>& clip);

    std::vector<Channel> mChannels;
    std::vector<std::weak_ptr<Clip>> mClips;
    bool mDeviceOpen = false;
    double mQuietSince = -1;  // wall time nothing was last seen sounding; -1 while something does
    double mCloseAfter = kDefaultCloseAfter;
    int mFrequency = 0;
    uint16_t mFormat = 0;
    int mDeviceChannels = 0;
    int mFrameBytes = 0;
    std::string mDriver;
};

}  // namespace Engine
