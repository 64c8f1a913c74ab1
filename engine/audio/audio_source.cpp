/*
 * Maps a source's calls onto one channel of the current backend. Play and Awake open the channel
 * through Channel(); the other calls reach the backend only if HasChannel() holds, so they neither
 * start one nor touch a number handed out by an earlier one.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio.h"

namespace Engine {

AudioSource::~AudioSource() { Release(); }

bool AudioSource::HasChannel() const { return mChannel >= 0 && Audio::running() && mGeneration == Audio::generation(); }

int AudioSource::Channel() {
    if (!HasChannel()) {
        // backend() must come before generation(): starting a backend raises the count, say from 1
        // to 2, and a count read earlier would make the new channel look stale at once.
        auto& backend = Audio::backend();
        mChannel = backend.OpenChannel();
        mGeneration = Audio::generation();
        // The source holds the volume, so a newly opened channel has to be given it again.
        backend.SetVolume(mChannel, mVolume);
    }
    return mChannel;
}

void AudioSource::Release() {
    if (HasChannel()) Audio::backend().CloseChannel(mChannel);
    // Forgetting the number makes a second call harmless, as when the destructor follows
    // OnDestroy.
    mChannel = -1;
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == mClip) return;
    if (HasChannel()) Audio::backend().Stop(mChannel);
    mClip = std::move(clip);
}

void AudioSource::SetVolume(float volume) {
    mVolume = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    if (HasChannel()) Audio::backend().SetVolume(mChannel, mVolume);
}

void AudioSource::Play() {
    const int channel = Channel();
    Audio::backend().Play(channel, mClip, mLoop);
}

void AudioSource::Stop() {
    if (HasChannel()) Audio::backend().Stop(mChannel);
}

void AudioSource::Pause() {
    if (HasChannel()) Audio::backend().Pause(mChannel);
}

void AudioSource::UnPause() {
    if (HasChannel()) Audio::backend().Resume(mChannel);
}

bool AudioSource::isPlaying() const { return HasChannel() && Audio::backend().IsPlaying(mChannel); }

bool AudioSource::isPaused() const { return HasChannel() && Audio::backend().IsPaused(mChannel); }

float AudioSource::time() const { return HasChannel() ? float(Audio::backend().Position(mChannel)) : 0.0f; }

void AudioSource::Awake() { Channel(); }

void AudioSource::OnEnable() {
    if (mPlayOnAwake && mClip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Release(); }

}  // namespace Engine
