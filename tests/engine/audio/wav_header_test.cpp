/*
 * Checks what ReadWavHeader reports for a WAV file: its format and frame count, or a reason in
 * words when the file is damaged. The tests write their files into the fixture's data folder, and
 * the damaged ones, apart from the empty one, are made from the bytes of a good file.
 */
#include "engine/audio/wav_header.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/engine/audio/wav_fixture.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class WavHeaderTest : public TestSupport::EngineTest {};

TEST_F(WavHeaderTest, ReadsFormatAndLengthWithoutTheSamples) {
    const auto file = dataDir() / "tone.wav";
    AudioTest::WriteSineWav(file, 1.5, 22050, 2);
    const auto header = ReadWavHeader(file);
    ASSERT_TRUE(header) << header.error();
    EXPECT_EQ(header->frequency, 22050);
    EXPECT_EQ(header->channels, 2);
    EXPECT_EQ(header->bitsPerSample, 16);
    // 1.5 seconds at 22050 Hz make 33075 frames; a frame holds one sample for each channel, so
    // stereo does not double the count.
    EXPECT_EQ(header->frames, 33075);
}

TEST_F(WavHeaderTest, DamagedFilesSayWhy) {
    const auto good = dataDir() / "good.wav";
    AudioTest::WriteSineWav(good, 0.1, 8000, 1);
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cuts follow the layout of a plain PCM header: the first 36 bytes end just before the
    // data chunk, and the format tag starts at byte 20, where 3 stands for float samples.
    const struct {
        const char* name;
        std::string content;
        const char* error;
    } cases[] = {
        {"empty", "", "not a WAV file"},
        {"ogg", "OggS" + bytes.substr(4), "not a WAV file"},
        {"cut", bytes.substr(0, bytes.size() - 10), "WAV samples cut short"},
        {"no data", bytes.substr(0, 36), "WAV file without samples"},
        {"float", bytes.substr(0, 20) + '\3' + bytes.substr(21), "not PCM samples"},
    };
    for (const auto& c : cases) {
        const auto file = dataDir() / (std::string(c.name) + ".wav");
        std::ofstream(file, std::ios::binary) << c.content;
        const auto header = ReadWavHeader(file);
        ASSERT_FALSE(header) << c.name;
        EXPECT_EQ(header.error(), c.error) << c.name;
    }
    EXPECT_FALSE(ReadWavHeader(dataDir() / "missing.wav"));
}

}  // namespace
