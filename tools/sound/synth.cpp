/*
 * Notes and noise bursts are summed sample by sample into one shared float buffer, so sounds
 * overlap freely and the sum may go beyond 1. Encoding then finds the loudest sample and scales
 * the whole mix by it, which is why everything must be added before the WAV bytes are made. Gains
 * therefore set only the balance between sounds, not the final level.
 */
#include "tools/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace Sound {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Phase counts cycles, not radians, and only its fraction matters, so it may grow without limit.
// The triangle runs from -1 at 0 to 1 at 0.5 and back.
double WaveAt(Wave wave, double phase) {
    const double p = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Triangle:
            return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
        case Wave::Square:
            return p < 0.5 ? 0.6 : -0.6;
    }
    return 0;
}

// Low byte first, as WAV requires, whatever the host's byte order.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v & 0xff));
    out.push_back(uint8_t((v >> 8) & 0xff));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
}  // namespace

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

void AddNote(Buffer& buffer, const Note& note, bool wrap) {
    const size_t n = buffer.samples.size();
    const size_t first = size_t(note.start * kRate);
    const size_t count = size_t(note.length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kRate;
        const double k = note.length > 0 ? t / note.length : 0;
        const double freq = note.freqEnd > 0 ? note.freq + (note.freqEnd - note.freq) * k : note.freq;
        // Summing phase step by step keeps the wave continuous while the frequency glides.
        phase += freq / kRate;
        // With a zero attack the first branch is never taken, so nothing divides by zero.
        double env = t < note.attack ? t / note.attack : std::exp(-note.decay * (t - note.attack));
        env *= std::min(1.0, (note.length - t) * 200.0);  // a short fade so nothing clicks at the end
        double v = WaveAt(note.wave, phase);
        if (note.overtone > 0) v = v * (1 - note.overtone) + WaveAt(Wave::Sine, phase * 2) * note.overtone;
        size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        buffer.samples[at] += float(v * env * note.gain);
    }
}

void AddNoise(Buffer& buffer, double start, double length, double gain, double decay, uint32_t seed, double lowpass) {
    // Seed 0 is replaced by 1, so both give the same noise.
    uint32_t state = seed ? seed : 1;
    double smooth = 0;
    const size_t first = size_t(start * kRate);
    const size_t count = size_t(length * kRate);
    for (size_t i = 0; i < count && first + i < buffer.samples.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits map to -1 up to just below 1.
        const double white = double(state >> 8) / double(1u << 24) * 2 - 1;
        // One-pole low-pass: 1 leaves the noise unfiltered, smaller values dull it.
        smooth += (white - smooth) * lowpass;
        const double t = double(i) / kRate;
        // 1 ms in and 5 ms out, so a burst never starts or ends with a click.
        const double env = std::exp(-decay * t) * std::min(1.0, t * 1000.0) * std::min(1.0, (length - t) * 200.0);
        buffer.samples[first + i] += float(smooth * env * gain);
    }
}

std::vector<uint8_t> EncodeWav(const Buffer& buffer, double peak) {
    float loudest = 0;
    for (float s : buffer.samples) loudest = std::max(loudest, std::fabs(s));
    // Silence keeps scale 0 and avoids a division by zero. With loudest 0.5 and peak 0.8 the scale
    // is 1.6, so that sample is stored as 26214.
    const double scale = loudest > 0 ? peak / loudest : 0;
    const uint32_t dataBytes = uint32_t(buffer.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    for (char c : std::string("RIFF")) out.push_back(uint8_t(c));
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    Put32(out, 36 + dataBytes);
    for (char c : std::string("WAVEfmt ")) out.push_back(uint8_t(c));
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kRate);
    // Bytes per second, at 2 bytes per mono sample.
    Put32(out, kRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    for (char c : std::string("data")) out.push_back(uint8_t(c));
    Put32(out, dataBytes);
    for (float s : buffer.samples) {
        const long v = std::lround(std::clamp(double(s) * scale, -1.0, 1.0) * 32767.0);
        Put16(out, uint32_t(uint16_t(int16_t(v))));
    }
    return out;
}

bool WriteWav(const std::string& file, Buffer buffer, double peak) {
    const auto bytes = EncodeWav(buffer, peak);
    // If the open fails, the write does nothing and the result is false.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace Sound
