// Writes the game's sounds as WAV files: four short effects and two seamless music loops.
//   atelier_sound <output folder>          writes them
//   atelier_sound --check <folder>         exit status 1 unless the folder holds exactly them
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sound/synth.h"

using namespace Sound;

namespace {

// A click: a tone gliding down from 1500 to 1100 Hz, with noise over its first 20 ms. The noise
// seed is a fixed number, as in the other sounds, because --check compares whole files byte for
// byte and needs the same samples on every run.
Buffer Tap() {
    Buffer b(0.06);
    AddNote(b, {.start = 0, .length = 0.06, .freq = 1500, .freqEnd = 1100, .gain = 0.5, .attack = 0.001, .decay = 70});
    AddNoise(b, 0, 0.02, 0.25, 200, 7, 0.7);
    return b;
}

Buffer Drop() {
    Buffer b(0.2);
    AddNote(b, {.start = 0,
                .length = 0.2,
                .freq = 640,
                .freqEnd = 220,
                .gain = 0.6,
                .attack = 0.002,
                .decay = 18,
                .overtone = 0.15});
    AddNoise(b, 0, 0.03, 0.15, 120, 11, 0.3);
    return b;
}

Buffer Merge() {
    Buffer b(0.45);
    AddNote(b,
            {.start = 0, .length = 0.3, .freq = NoteHz(84), .gain = 0.4, .attack = 0.003, .decay = 9, .overtone = 0.3});
    // Seven semitones, a fifth, above the first note and 0.08 s later, while that one still
    // sounds. It ends at 0.08 + 0.37 = 0.45 s, exactly the buffer's length.
    AddNote(b, {.start = 0.08,
                .length = 0.37,
                .freq = NoteHz(91),
                .gain = 0.45,
                .attack = 0.003,
                .decay = 7,
                .overtone = 0.3});
    AddNote(b, {.start = 0.0, .length = 0.12, .freq = 300, .freqEnd = 900, .gain = 0.2, .attack = 0.002, .decay = 20});
    AddNoise(b, 0.08, 0.25, 0.06, 14, 23, 0.9);
    return b;
}

Buffer Pack() {
    Buffer b(0.6);
    AddNoise(b, 0, 0.25, 0.12, 6, 31, 0.15);
    // A rising G major chord: G, B, D and the G an octave above the first.
    const int notes[] = {79, 83, 86, 91};
    // Each note starts 0.07 s after the last and is cut to end with the buffer: the fourth starts
    // at 0.27 s and lasts 0.33 s.
    for (int i = 0; i < 4; ++i)
        AddNote(b, {.start = 0.06 + i * 0.07,
                    .length = 0.6 - (0.06 + i * 0.07),
                    .freq = NoteHz(notes[i]),
                    .gain = 0.35,
                    .attack = 0.003,
                    .decay = 8,
                    .overtone = 0.25});
    return b;
}

// The melody should hold chords x beatsPerBar x 2 entries, since the chords alone set the loop's
// length and nothing compares the two. Each chord needs at least one note, lowest first, because
// the bass is taken from it.
struct Song {
    double beat;
    int beatsPerBar;
    std::vector<std::vector<int>> chords;  // one per bar
    std::vector<int> melody;               // one note per half beat, 0 = rest
    // Semitones added to each melody note, so 12 raises the tune by one octave.
    int melodyOctave;
    uint32_t seed;
};

// Lays sustained chords, a bass, the tune and a soft tick into one buffer of whole bars. Notes may
// outlast their slot: a chord rings for 1.1 bars, so the last one reaches past the end of the
// buffer.
Buffer Loop(const Song& song) {
    const double bar = song.beat * song.beatsPerBar;
    Buffer b(bar * double(song.chords.size()));
    for (size_t i = 0; i < song.chords.size(); ++i) {
        const double t = bar * double(i);
        for (int n : song.chords[i])
            AddNote(b,
                    {.start = t,
                     .length = bar * 1.1,
                     .freq = NoteHz(n),
                     .gain = 0.07,
                     .attack = 0.12,
                     .decay = 0.9,
                     .wave = Wave::Triangle},
                    true);
        // The bass plays the chord's first note an octave down on every second beat; in a bar of
        // three that means beats 0 and 2.
        for (int beat = 0; beat < song.beatsPerBar; beat += 2)
            AddNote(b,
                    {.start = t + beat * song.beat,
                     .length = song.beat * 1.8,
                     .freq = NoteHz(song.chords[i][0] - 12),
                     .gain = 0.22,
                     .attack = 0.01,
                     .decay = 2.5},
                    true);
    }
    const double half = song.beat / 2;
    for (size_t i = 0; i < song.melody.size(); ++i) {
        // Without this, a rest would sound as a very low note, 0 plus the octave.
        if (song.melody[i] == 0) continue;
        AddNote(b,
                {.start = half * double(i),
                 .length = half * 2.5,
                 .freq = NoteHz(song.melody[i] + song.melodyOctave),
                 .gain = 0.16,
                 .attack = 0.004,
                 .decay = 5,
                 .overtone = 0.3},
                true);
    }
    // Adding 0.5 rounds to the nearest whole number, so a quotient a hair under 32 does not lose
    // the last tick. Morning gives 8 / 0.25 = 32, Evening 7.5 / 0.3125 = 24.
    const size_t halves = size_t(b.seconds() / half + 0.5);
    for (size_t i = 0; i < halves; ++i)
        AddNoise(b, half * double(i), 0.05, i % 2 ? 0.025 : 0.04, 60, song.seed + uint32_t(i), 0.95);
    return b;
}

Buffer Morning() {
    // 120 beats a minute, four bars of four: C, A minor, F, G; a pentatonic tune above.
    Song s{0.5, 4, {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}}, {}, 12, 101};
    s.melody = {64, 0, 67, 69, 67, 0, 64, 62, 60, 0, 64, 0, 62, 60, 57, 0,
                60, 0, 64, 65, 64, 0, 60, 0,  62, 0, 67, 0, 65, 64, 62, 0};
    return Loop(s);
}

Buffer Evening() {
    // 96 beats a minute in three: F, D minor, B flat, C; slower and lower.
    Song s{0.625, 3, {{53, 57, 60}, {50, 53, 57}, {46, 50, 53}, {48, 52, 55}}, {}, 12, 202};
    s.melody = {65, 0, 69, 0, 72, 70, 69, 0, 65, 0, 62, 0, 65, 67, 69, 0, 67, 65, 64, 0, 67, 0, 0, 0};
    return Loop(s);
}

}  // namespace

// Returns 2 for wrong arguments, 1 when a file cannot be written or a check finds a difference,
// and 0 otherwise.
int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    if (argc != 2 && !check) {
        std::fprintf(stderr, "usage: atelier_sound [--check] <folder>\n");
        return 2;
    }
    const std::filesystem::path out = argv[check ? 2 : 1];
    std::error_code ec;
    // An error here is not reported on its own; if the folder is unusable, the first write fails
    // and ends the run.
    if (!check) std::filesystem::create_directories(out, ec);
    struct Item {
        const char* name;
        Buffer buffer;
        double peak;
    };
    // Writing and checking both take the peak from this table, so the two modes encode a sound
    // alike. The music peaks lower than the effects.
    const Item items[] = {{"tap", Tap(), 0.7},   {"drop", Drop(), 0.8},           {"merge", Merge(), 0.8},
                          {"pack", Pack(), 0.8}, {"bgm_morning", Morning(), 0.6}, {"bgm_evening", Evening(), 0.6}};
    int stale = 0;
    for (const auto& item : items) {
        const auto file = (out / (std::string(item.name) + ".wav")).string();
        if (check) {
            std::ifstream in(file, std::ios::binary);
            // The extra parentheses keep this from being parsed as a function declaration. A
            // missing file reads as empty and so counts as different.
            const std::vector<uint8_t> have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (have != EncodeWav(item.buffer, item.peak)) {
                std::fprintf(stderr, "%s differs from what the generator makes; run the sound_assets target\n",
                             file.c_str());
                ++stale;
            }
            // Checking goes on after a mismatch so that every stale file is named in one run,
            // whereas writing stops at the first failure.
            continue;
        }
        if (!WriteWav(file, item.buffer, item.peak)) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
        std::printf("%s %.2f s\n", file.c_str(), item.buffer.seconds());
    }
    if (check) std::printf("%d passed, %d failed\n", int(std::size(items)) - stale, stale);
    return stale ? 1 : 0;
}
