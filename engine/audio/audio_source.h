#pragma once
// A sound emitter on a scene object: one backend channel, one clip at a time. Disabling or
// destroying the source stops it.
#include <memory>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"

namespace Engine {

class AudioSource : public Behaviour {
public:
    ~AudioSource() override;

    const std::shared_ptr<AudioClip>& clip() const { return mClip; }
    // A different clip stops what plays; none leaves the source silent.
    void SetClip(std::shared_ptr<AudioClip> clip);
    bool loop() const { return mLoop; }
    void SetLoop(bool loop) { mLoop = loop; }
    float volume() const { return mVolume; }
    void SetVolume(float volume);
    bool playOnAwake() const { return mPlayOnAwake; }
    void SetPlayOnAwake(bool on) { mPlayOnAwake = on; }

    // Starts the clip from its beginning (cutting off what played); silent without a clip.
    void Play();
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    bool isPaused() const;
    // Seconds into the clip while it plays or is paused; 0 when stopped.
    float time() const;
    int channel() const { return mChannel; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    // The channel on the running backend (opened again if the backend changed).
    int Channel();
    bool HasChannel() const;
    void Release();

    std::shared_ptr<AudioClip> mClip;
    bool mLoop = false;
    bool mPlayOnAwake = false;
    float mVolume = 1;
    int mChannel = -1;
    unsigned mGeneration = 0;
};

}  // namespace Engine
