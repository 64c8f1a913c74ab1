#pragma once
// A tiny deterministic synthesiser: mono 16-bit PCM built from sines, noise and envelopes.
#include <cstdint>
#include <string>
#include <vector>

namespace Sound {

constexpr int kRate = 22050;

struct Buffer {
    std::vector<float> samples;  // -1..1
    explicit Buffer(double seconds) : samples(size_t(seconds * kRate + 0.5), 0.0f) {}
    double seconds() const { return double(samples.size()) / kRate; }
};

enum class Wave { Sine, Triangle, Square };

struct Note {
    double start = 0;     // seconds
    double length = 0.2;  // seconds until silent
    double freq = 440;    // Hz at the start
    double freqEnd = 0;   // Hz at the end (0: constant)
    double gain = 0.3;
    double attack = 0.005;
    double decay = 8;  // exponential decay rate per second
    Wave wave = Wave::Sine;
    double overtone = 0;  // share of the octave above
};

double NoteHz(int midi);
// Adds a note; samples past the end of the buffer wrap to its start when `wrap` (loops).
void AddNote(Buffer& buffer, const Note& note, bool wrap = false);
// Adds decaying noise (a click or a whoosh), deterministic for a seed.
void AddNoise(Buffer& buffer, double start, double length, double gain, double decay, uint32_t seed,
              double lowpass = 0.5);
// Scales so the loudest sample reaches `peak`, then writes a RIFF/WAVE file.
bool WriteWav(const std::string& file, Buffer buffer, double peak = 0.8);
std::vector<uint8_t> EncodeWav(const Buffer& buffer, double peak);

}  // namespace Sound
