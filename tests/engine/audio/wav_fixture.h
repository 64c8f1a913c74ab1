/*
 * Builds a complete WAV file in memory and writes it in one go. WriteSineWav lays down the header
 * and then the samples, passing each number through Put, and creates the target folder if needed.
 */
#pragma once
// Writes small PCM WAV files for the audio tests.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace AudioTest {

// Appends the low bytes of v, lowest first: 0x1234 with two bytes gives 34 12.
inline void Put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t((v >> (8 * i)) & 0xff));
}

// A sine of `hz` for `seconds`, 16-bit, `channels` interleaved.
inline void WriteSineWav(const std::filesystem::path& file, double seconds, int rate, int channels, double hz = 440) {
    const uint32_t frames = uint32_t(std::lround(seconds * rate));
    const uint32_t dataBytes = frames * uint32_t(channels) * 2;
    std::vector<uint8_t> out;
    for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
    // The size excludes the first 8 bytes, leaving 36 of header plus the samples; 0.3 s of mono at
    // 22050 is 6615 frames, so 13230 + 36 = 13266.
    Put(out, 36 + dataBytes, 4);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate * channels * 2), 4);
    Put(out, uint32_t(channels * 2), 2);
    Put(out, 16, 2);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    Put(out, dataBytes, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        // Peaks at 12000, inside the 16-bit limit of 32767.
        const auto v = int16_t(std::lround(std::sin(2 * 3.14159265358979 * hz * i / rate) * 12000));
        for (int c = 0; c < channels; ++c) Put(out, uint16_t(v), 2);
    }
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
}

}  // namespace AudioTest
