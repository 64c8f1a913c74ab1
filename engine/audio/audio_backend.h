#pragma once
// What a sound output must offer. One channel per audio source; a channel plays one clip at a time.
// Every backend reports the same observable state: whether a channel plays and where it is.
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/expected.h"

namespace Engine {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // "SDL_mixer" or "silent".
    virtual std::string name() const = 0;
    // A clip from a WAV (or, where the backend decodes it, OGG) file, or why it cannot be read.
    virtual Expected<std::shared_ptr<AudioClip>> LoadClip(const std::filesystem::path& file,
                                                          const std::string& name) = 0;

    virtual int OpenChannel() = 0;
    virtual void CloseChannel(int channel) = 0;

    // Starts `clip` from its beginning, cutting off what the channel played.
    virtual void Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) = 0;
    virtual void Stop(int channel) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;
    virtual void SetVolume(int channel, float volume) = 0;  // 0..1

    virtual bool IsPlaying(int channel) const = 0;
    virtual bool IsPaused(int channel) const = 0;
    // Seconds into the clip; 0 when the channel is stopped.
    virtual double Position(int channel) const = 0;

    // Once a frame: a backend with a device may close it while nothing plays, so that its thread
    // stops waking the machine; the next Play opens it again.
    virtual void Idle() {}
    // Real seconds until Idle() has something to do; infinity when it has nothing.
    virtual double SecondsUntilIdleWork() const { return std::numeric_limits<double>::infinity(); }
    // Whether a sound device is open (and its thread running).
    virtual bool deviceOpen() const { return false; }
};

}  // namespace Engine
