/*
 * Plays clips through SDL_mixer and keeps, for each mixer channel, a record at the same index in
 * mChannels. Open sets up the device and is the only way to get an instance; LoadClip makes the
 * chunks that Play hands to the mixer. SDL_mixer tells whether a channel is busy or paused, while
 * the record's clock supplies the position, so Play, Pause, Resume and Stop update both.
 */
#include "engine/audio/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>

#include "engine/core/log.h"

namespace Engine {

namespace {
struct FreeChunk {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};

// The device plays on the wall clock whatever the engine's clock does.
double Now() {
    using namespace std::chrono;
    // A steady clock does not jump when the system time is set, which would shift the positions.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

Expected<std::unique_ptr<MixerBackend>> MixerBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Unexpected(std::string(SDL_GetError()));
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; OGG is a bonus
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Unexpected(std::move(why));
    }
    std::unique_ptr<MixerBackend> backend(new MixerBackend());
    Uint16 format = 0;
    Mix_QuerySpec(&backend->mFrequency, &format, &backend->mDeviceChannels);
    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes per frame; LoadClip divides by this.
    backend->mFrameBytes = int(SDL_AUDIO_BITSIZE(format) / 8) * backend->mDeviceChannels;
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->mDriver = driver ? driver : "?";
    // SDL_mixer starts with channels of its own; dropping them keeps its count equal to
    // mChannels.size().
    Mix_AllocateChannels(0);
    return backend;
}

MixerBackend::~MixerBackend() {
    // Playback stops before the records let go of their clips, as the mixer reads a chunk's
    // samples while it plays.
    Mix_HaltChannel(-1);
    mChannels.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerBackend::description() const {
    return std::string(kName) + " backend, driver " + mDriver + ", " + std::to_string(mFrequency) + " Hz, " +
           std::to_string(mDeviceChannels) + " channels";
}

Expected<std::shared_ptr<AudioClip>> MixerBackend::LoadClip(const std::filesystem::path& file,
                                                            const std::string& name) {
    std::unique_ptr<Mix_Chunk, FreeChunk> chunk(Mix_LoadWAV(file.string().c_str()));
    if (!chunk) return Unexpected(std::string(Mix_GetError()));
    // Chunks come converted to the device's format, so their length follows from the device's.
    const long long frames = mFrameBytes > 0 ? (long long)(chunk->alen / Uint32(mFrameBytes)) : 0;
    // At 4 bytes per frame a chunk of 176400 bytes has 44100 frames, one second at 44100 Hz. The
    // shared pointer keeps the FreeChunk deleter although its type is void.
    return std::make_shared<AudioClip>(name, mFrequency, mDeviceChannels, frames,
                                       std::shared_ptr<void>(std::move(chunk)));
}

bool MixerBackend::Valid(int channel) const {
    return channel >= 0 && channel < int(mChannels.size()) && mChannels[size_t(channel)].open;
}

int MixerBackend::OpenChannel() {
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (!mChannels[i].open) {
            mChannels[i] = Channel{true, {}, nullptr};
            // The mixer keeps a channel's volume after a halt, so a reused slot would otherwise
            // inherit its last owner's.
            Mix_Volume(int(i), MIX_MAX_VOLUME);
            return int(i);
        }
    mChannels.push_back(Channel{true, {}, nullptr});
    Mix_AllocateChannels(int(mChannels.size()));
    const int channel = int(mChannels.size() - 1);
    Mix_Volume(channel, MIX_MAX_VOLUME);
    return channel;
}

void MixerBackend::CloseChannel(int channel) {
    if (!Valid(channel)) return;
    Mix_HaltChannel(channel);
    mChannels[size_t(channel)] = Channel{};
}

void MixerBackend::Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!Valid(channel)) return;
    auto& c = mChannels[size_t(channel)];
    // The halt comes first because resetting c.clip may free the chunk being played.
    Mix_HaltChannel(channel);
    c.clock.Stop();
    c.clip.reset();
    if (!clip) return;
    auto* chunk = static_cast<Mix_Chunk*>(clip->backendData().get());
    if (!chunk) {
        Log::Error("Audio: clip " + clip->name() + " was not loaded by the mixer");
        return;
    }
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        Log::Error(std::string("Audio: cannot play ") + clip->name() + ": " + Mix_GetError());
        return;
    }
    c.clip = clip;
    c.clock.Start(Now(), clip->lengthAsDouble(), loop);
}

void MixerBackend::Stop(int channel) {
    if (!Valid(channel)) return;
    Mix_HaltChannel(channel);
    mChannels[size_t(channel)].clock.Stop();
    mChannels[size_t(channel)].clip.reset();
}

void MixerBackend::Pause(int channel) {
    // A paused channel still counts as playing for Mix_Playing; one that has ended does not, and
    // its clock is left alone.
    if (!Valid(channel) || !Mix_Playing(channel)) return;
    Mix_Pause(channel);
    mChannels[size_t(channel)].clock.Pause(Now());
}

void MixerBackend::Resume(int channel) {
    if (!Valid(channel)) return;
    Mix_Resume(channel);
    mChannels[size_t(channel)].clock.Resume(Now());
}

void MixerBackend::SetVolume(int channel, float volume) {
    if (!Valid(channel)) return;
    const float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    // Adding 0.5 rounds to the nearest step: 0.7 * 128 + 0.5 = 90.1 gives 90.
    Mix_Volume(channel, int(v * MIX_MAX_VOLUME + 0.5f));
}

bool MixerBackend::IsPlaying(int channel) const {
    return Valid(channel) && Mix_Playing(channel) && !Mix_Paused(channel);
}

bool MixerBackend::IsPaused(int channel) const { return Valid(channel) && Mix_Playing(channel) && Mix_Paused(channel); }

double MixerBackend::Position(int channel) const {
    // Nothing stops the clock when a clip ends by itself, so the mixer is asked first and an ended
    // clip reports 0.
    if (!Valid(channel) || !Mix_Playing(channel)) return 0.0;
    return mChannels[size_t(channel)].clock.position(Now());
}

}  // namespace Engine
