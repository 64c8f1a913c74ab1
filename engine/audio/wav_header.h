#pragma once
// The format and length of a PCM WAV file read from its header alone, so a long clip can be known
// (its length schedules the next track) without decoding its samples.
#include <filesystem>

#include "engine/core/expected.h"

namespace Engine {

struct WavHeader {
    int frequency = 0;
    int channels = 0;
    int bitsPerSample = 0;
    long long frames = 0;
};

// The header of `file`, or why it is not a whole PCM WAV file (other formats, a damaged header, a
// data chunk longer than the file).
Expected<WavHeader> ReadWavHeader(const std::filesystem::path& file);

}  // namespace Engine
