/*
 * Imitates playback with clocks alone. LoadClip measures a WAV file and discards its samples, Play
 * starts the channel's ChannelClock with that length, and the queries work out from the current
 * time whether the clip is still running. No event marks the end of a clip; it is noticed when a
 * query asks.
 */
#include "engine/audio/silent_backend.h"

#include <SDL.h>

#include "engine/core/time.h"

namespace Engine {

namespace {
double Now() { return Time::realtimeSinceStartupAsDouble(); }
}  // namespace

Expected<std::shared_ptr<AudioClip>> SilentBackend::LoadClip(const std::filesystem::path& file,
                                                             const std::string& name) {
    SDL_AudioSpec wav{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(file.string().c_str(), &wav, &buffer, &length)) return Unexpected(std::string(SDL_GetError()));
    SDL_FreeWAV(buffer);  // only the length is kept
    const int frameBytes = int(SDL_AUDIO_BITSIZE(wav.format) / 8) * wav.channels;
    if (frameBytes <= 0 || wav.freq <= 0) return Unexpected("unsupported sample format");
    // A 16-bit mono file at 44100 Hz has 2 bytes per frame, so 88200 bytes make 44100 frames, one
    // second.
    return std::make_shared<AudioClip>(name, wav.freq, wav.channels, (long long)(length / Uint32(frameBytes)), nullptr);
}

SilentBackend::Channel* SilentBackend::At(int channel) {
    // Null stands for a number out of range or a closed channel; callers then do nothing or report
    // a stopped channel.
    if (channel < 0 || channel >= int(mChannels.size()) || !mChannels[size_t(channel)].open) return nullptr;
    return &mChannels[size_t(channel)];
}

const SilentBackend::Channel* SilentBackend::At(int channel) const {
    return const_cast<SilentBackend*>(this)->At(channel);
}

int SilentBackend::OpenChannel() {
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (!mChannels[i].open) {
            mChannels[i] = Channel{true, {}};
            return int(i);
        }
    mChannels.push_back(Channel{true, {}});
    return int(mChannels.size() - 1);
}

void SilentBackend::CloseChannel(int channel) {
    if (auto* c = At(channel)) *c = Channel{};
}

void SilentBackend::Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) {
    auto* c = At(channel);
    if (!c) return;
    // A looping clip of length 0 would never count as finished, so it must not start the clock.
    if (!clip || clip->lengthAsDouble() <= 0) {
        c->clock.Stop();
        return;
    }
    c->clock.Start(Now(), clip->lengthAsDouble(), loop);
}

void SilentBackend::Stop(int channel) {
    if (auto* c = At(channel)) c->clock.Stop();
}

void SilentBackend::Pause(int channel) {
    if (auto* c = At(channel)) c->clock.Pause(Now());
}

void SilentBackend::Resume(int channel) {
    if (auto* c = At(channel)) c->clock.Resume(Now());
}

bool SilentBackend::IsPlaying(int channel) const {
    const auto* c = At(channel);
    return c && c->clock.running() && !c->clock.paused() && !c->clock.finished(Now());
}

bool SilentBackend::IsPaused(int channel) const {
    const auto* c = At(channel);
    return c && c->clock.paused() && !c->clock.finished(Now());
}

double SilentBackend::Position(int channel) const {
    const auto* c = At(channel);
    // Past the end the clock holds at the clip's length, so a finished clip is answered with 0
    // here, as the mixer backend does.
    if (!c || c->clock.finished(Now())) return 0.0;
    return c->clock.position(Now());
}

}  // namespace Engine
