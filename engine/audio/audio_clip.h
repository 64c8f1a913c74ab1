#pragma once
// A decoded sound. Loaded by resource path ("Audio/merge" is resources/Audio/merge.wav) through
// Resources::Load<AudioClip>; the running backend decides what it keeps of the samples.
#include <memory>
#include <string>

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, int frequency, int channels, long long frames, std::shared_ptr<void> backendData)
        : mName(std::move(name)),
          mFrequency(frequency),
          mChannels(channels),
          mFrames(frames),
          mBackendData(std::move(backendData)) {}

    const std::string& name() const { return mName; }
    // Seconds of sound.
    float length() const { return mFrequency > 0 ? float(double(mFrames) / mFrequency) : 0.0f; }
    double lengthAsDouble() const { return mFrequency > 0 ? double(mFrames) / mFrequency : 0.0; }
    int frequency() const { return mFrequency; }
    int channels() const { return mChannels; }
    long long samples() const { return mFrames; }  // frames: one sample per channel each
    // What the backend that loaded the clip needs to play it (a mixer chunk); may be empty.
    const std::shared_ptr<void>& backendData() const { return mBackendData; }

    // The clip behind a resource path, or none (with an error in the log).
    static std::shared_ptr<AudioClip> Load(const std::string& path);

private:
    std::string mName;
    int mFrequency;
    int mChannels;
    long long mFrames;
    std::shared_ptr<void> mBackendData;
};

}  // namespace Engine
