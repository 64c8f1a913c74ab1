#include "engine/audio/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <utility>

#include "engine/audio/wav_header.h"
#include "engine/core/log.h"

namespace Engine {

namespace {
struct FreeChunk {
    void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
using UniqueChunk = std::unique_ptr<Mix_Chunk, FreeChunk>;

// The device plays on the wall clock whatever the engine's clock does.
double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The game's sounds are 22050 Hz mono: a device of their own format holds each decoded clip at its
// file's size (not four times it) and mixes a quarter of the samples; SDL converts anything else.
// 512 frames are 23 ms of latency. In a browser page each buffer is a call from the page's main
// thread into the game, 86 a second at 512 frames of the browser's 44.1 kHz even while only the
// music plays: there, fewer and larger ones (46 ms).
#ifdef __EMSCRIPTEN__
constexpr int kChunkFrames = 2048;
#else
constexpr int kChunkFrames = 512;
#endif
constexpr int kRequestedFrequency = 22050, kRequestedChannels = 1;
}  // namespace

struct MixerBackend::Clip {
    std::filesystem::path file;
    UniqueChunk chunk;
    // The device format the chunk was converted to: a device opened again may differ.
    int frequency = 0;
    uint16_t format = 0;
    int channels = 0;
};

Expected<std::unique_ptr<MixerBackend>> MixerBackend::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Unexpected(std::string(SDL_GetError()));
    Mix_Init(MIX_INIT_OGG);  // WAV needs no decoder library; OGG is a bonus
    std::unique_ptr<MixerBackend> backend(new MixerBackend());
    if (Mix_OpenAudio(kRequestedFrequency, MIX_DEFAULT_FORMAT, kRequestedChannels, kChunkFrames) != 0) {
        std::string why = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Unexpected(std::move(why));
    }
    backend->mDeviceOpen = true;
    Mix_QuerySpec(&backend->mFrequency, &backend->mFormat, &backend->mDeviceChannels);
    backend->mFrameBytes = int(SDL_AUDIO_BITSIZE(backend->mFormat) / 8) * backend->mDeviceChannels;
    const char* driver = SDL_GetCurrentAudioDriver();
    backend->mDriver = driver ? driver : "?";
    Mix_AllocateChannels(0);
    backend->mQuietSince = Now();
    return backend;
}

MixerBackend::~MixerBackend() {
    CloseDevice();
    mChannels.clear();
    for (auto& weak : mClips)
        if (auto clip = weak.lock()) clip->chunk.reset();  // a clip that outlives the backend keeps no chunk
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerBackend::description() const {
    return std::string(kName) + " backend, driver " + mDriver + ", " + std::to_string(mFrequency) + " Hz, " +
           std::to_string(mDeviceChannels) + " channels";
}

bool MixerBackend::OpenDevice() {
    if (mDeviceOpen) return true;
    if (Mix_OpenAudio(kRequestedFrequency, MIX_DEFAULT_FORMAT, kRequestedChannels, kChunkFrames) != 0) {
        Log::Warning(std::string("Audio: cannot open the device again: ") + Mix_GetError());
        return false;
    }
    mDeviceOpen = true;
    Mix_QuerySpec(&mFrequency, &mFormat, &mDeviceChannels);
    mFrameBytes = int(SDL_AUDIO_BITSIZE(mFormat) / 8) * mDeviceChannels;
    Mix_AllocateChannels(int(mChannels.size()));
    for (size_t i = 0; i < mChannels.size(); ++i) Mix_Volume(int(i), int(mChannels[i].volume * MIX_MAX_VOLUME + 0.5f));
    return true;
}

void MixerBackend::CloseDevice() {
    if (!mDeviceOpen) return;
    Mix_HaltChannel(-1);
    for (auto& c : mChannels) {
        c.clock.Stop();
        ReleaseIfUnused(std::exchange(c.clip, nullptr));
    }
    Mix_CloseAudio();  // the mixer's channels go with it: no Mix_ call on a channel until it opens again
    mDeviceOpen = false;
}

Expected<std::shared_ptr<AudioClip>> MixerBackend::LoadClip(const std::filesystem::path& file,
                                                            const std::string& name) {
    auto clip = std::make_shared<Clip>();
    clip->file = file;
    if (auto header = ReadWavHeader(file)) {
        std::erase_if(mClips, [](const std::weak_ptr<Clip>& c) { return c.expired(); });
        mClips.push_back(clip);
        return std::make_shared<AudioClip>(name, header->frequency, header->channels, header->frames, clip);
    }
    // Other formats are decoded at once: their length is known only from their samples.
    if (!OpenDevice()) return Unexpected("no audio device to decode " + file.string() + " for");
    clip->chunk.reset(Mix_LoadWAV(file.string().c_str()));
    if (!clip->chunk) return Unexpected(std::string(Mix_GetError()));
    clip->frequency = mFrequency, clip->format = mFormat, clip->channels = mDeviceChannels;
    const long long frames = mFrameBytes > 0 ? (long long)(clip->chunk->alen / Uint32(mFrameBytes)) : 0;
    mClips.push_back(clip);
    return std::make_shared<AudioClip>(name, mFrequency, mDeviceChannels, frames, clip);
}

size_t MixerBackend::decodedBytes() const {
    size_t bytes = 0;
    for (const auto& weak : mClips)
        if (auto clip = weak.lock(); clip && clip->chunk) bytes += clip->chunk->alen;
    return bytes;
}

bool MixerBackend::Valid(int channel) const {
    return channel >= 0 && channel < int(mChannels.size()) && mChannels[size_t(channel)].open;
}

bool MixerBackend::Sounding(int channel) const { return mDeviceOpen && Mix_Playing(channel); }

bool MixerBackend::AnySounding() const {
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i].open && Sounding(int(i))) return true;
    return false;
}

void MixerBackend::ReleaseIfUnused(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return;
    auto* data = static_cast<Clip*>(clip->backendData().get());
    if (!data || !data->chunk || data->chunk->alen <= kKeepDecodedBytes) return;
    for (size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i].clip == clip && Sounding(int(i))) return;
    data->chunk.reset();
}

int MixerBackend::OpenChannel() {
    size_t index = 0;
    while (index < mChannels.size() && mChannels[index].open) ++index;
    if (index == mChannels.size()) {
        mChannels.emplace_back();
        if (mDeviceOpen) Mix_AllocateChannels(int(mChannels.size()));
    }
    mChannels[index] = Channel{true, {}, nullptr, false, 1};
    if (mDeviceOpen) Mix_Volume(int(index), MIX_MAX_VOLUME);
    return int(index);
}

void MixerBackend::CloseChannel(int channel) {
    if (!Valid(channel)) return;
    if (mDeviceOpen) Mix_HaltChannel(channel);
    auto clip = std::exchange(mChannels[size_t(channel)].clip, nullptr);
    mChannels[size_t(channel)] = Channel{};
    ReleaseIfUnused(clip);
}

void MixerBackend::Play(int channel, const std::shared_ptr<AudioClip>& clip, bool loop) {
    if (!Valid(channel)) return;
    auto& c = mChannels[size_t(channel)];
    if (mDeviceOpen) Mix_HaltChannel(channel);
    c.clock.Stop();
    ReleaseIfUnused(std::exchange(c.clip, nullptr));
    if (!clip) return;
    auto* data = static_cast<Clip*>(clip->backendData().get());
    if (!data) {
        Log::Error("Audio: clip " + clip->name() + " was not loaded by the mixer");
        return;
    }
    if (!OpenDevice()) return;
    mQuietSince = -1;
    if (data->chunk && (data->frequency != mFrequency || data->format != mFormat || data->channels != mDeviceChannels))
        data->chunk.reset();  // decoded for a device that was opened differently
    if (!data->chunk) {
        data->chunk.reset(Mix_LoadWAV(data->file.string().c_str()));
        if (!data->chunk) {
            Log::Error("Audio: cannot decode " + clip->name() + ": " + Mix_GetError());
            return;
        }
        data->frequency = mFrequency, data->format = mFormat, data->channels = mDeviceChannels;
    }
    if (Mix_PlayChannel(channel, data->chunk.get(), loop ? -1 : 0) < 0) {
        Log::Error(std::string("Audio: cannot play ") + clip->name() + ": " + Mix_GetError());
        return;
    }
    c.clip = clip;
    c.loop = loop;
    c.clock.Start(Now(), clip->lengthAsDouble(), loop);
}

void MixerBackend::Stop(int channel) {
    if (!Valid(channel)) return;
    auto& c = mChannels[size_t(channel)];
    if (mDeviceOpen) Mix_HaltChannel(channel);
    c.clock.Stop();
    ReleaseIfUnused(std::exchange(c.clip, nullptr));
}

void MixerBackend::Pause(int channel) {
    if (!Valid(channel) || !Sounding(channel)) return;
    Mix_Pause(channel);
    mChannels[size_t(channel)].clock.Pause(Now());
}

void MixerBackend::Resume(int channel) {
    if (!Valid(channel) || !mDeviceOpen) return;
    Mix_Resume(channel);
    mChannels[size_t(channel)].clock.Resume(Now());
}

void MixerBackend::SetVolume(int channel, float volume) {
    if (!Valid(channel)) return;
    const float v = volume < 0 ? 0 : (volume > 1 ? 1 : volume);
    mChannels[size_t(channel)].volume = v;
    if (mDeviceOpen) Mix_Volume(channel, int(v * MIX_MAX_VOLUME + 0.5f));
}

bool MixerBackend::IsPlaying(int channel) const { return Valid(channel) && Sounding(channel) && !Mix_Paused(channel); }

bool MixerBackend::IsPaused(int channel) const { return Valid(channel) && Sounding(channel) && Mix_Paused(channel); }

double MixerBackend::Position(int channel) const {
    if (!Valid(channel) || !Sounding(channel)) return 0.0;
    return mChannels[size_t(channel)].clock.position(Now());
}

void MixerBackend::Idle() {
    if (!mDeviceOpen) return;
    // A paused channel counts as sounding: closing would lose where it stands.
    if (AnySounding()) {
        mQuietSince = -1;
        return;
    }
    const double now = Now();
    if (mQuietSince < 0) {
        mQuietSince = now;
        for (auto& c : mChannels) ReleaseIfUnused(c.clip);  // finished by themselves
    }
    if (now - mQuietSince >= mCloseAfter) CloseDevice();
}

double MixerBackend::SecondsUntilIdleWork() const {
    constexpr double kNever = std::numeric_limits<double>::infinity();
    if (!mDeviceOpen) return kNever;
    const double now = Now();
    if (mQuietSince >= 0) return std::max(0.0, mQuietSince + mCloseAfter - now);
    // Something sounds: look again about when the last clip that ends by itself should end (the
    // device runs a little behind the clock).
    double end = 0;
    for (size_t i = 0; i < mChannels.size(); ++i) {
        const auto& c = mChannels[i];
        if (!c.open || !Sounding(int(i))) continue;
        if (!c.clip || c.loop || c.clock.paused()) return kNever;
        end = std::max(end, c.clip->lengthAsDouble() - c.clock.elapsed(now));
    }
    return std::max(end, 0.05);
}

}  // namespace Engine
