// SDL_mixer against SDL's disk audio driver: a real device that writes what it plays to a file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <thread>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer_backend.h"
#include "tests/engine/audio/wav_fixture.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;

namespace {

class MixerAudioTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(dataDir());
        AudioTest::WriteSineWav(dataDir() / "Audio" / "beep.wav", 0.3, 22050, 1, 660);
        mDiskFile = dataDir() / "device.raw";
        // SDL picks its driver from the environment when audio is opened, so both variables must
        // be set before UseMixer.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", mDiskFile.c_str(), 1);
        // Skipping in SetUp also keeps the test body from running; TearDown still runs and clears
        // the variables.
        if (const auto mixer = Audio::UseMixer(); !mixer) GTEST_SKIP() << "no SDL disk audio device: " << mixer.error();
    }
    // The engine's own teardown goes first, while the mixer is still up. The variables are removed
    // so that later tests in the process do not pick the disk driver.
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Shutdown();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    // Waits (wall time, bounded) until the source has stopped by itself.
    static bool WaitUntilSilent(const AudioSource* source) {
        // The time limit turns a sound that does not end into a false result, not a test that
        // hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (source->isPlaying() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return !source->isPlaying();
    }
    AudioSource* MakeSource() { return GameObject::Create("speaker")->AddComponent<AudioSource>(); }
    // The cast is unchecked, so this may be called only while the mixer is the backend in use, not
    // after UseSilent.
    static MixerBackend& Mixer() { return static_cast<MixerBackend&>(Audio::backend()); }
    // SDL's audio threads of this process: the one that mixes for an open device (it names itself
    // once it runs, so only their absence after a close is certain).
    static int AudioThreads() {
        int n = 0;
        std::error_code ec;
        // Without a readable /proc the error code leaves the loop empty and the count at 0.
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
            std::ifstream comm(task.path() / "comm");
            std::string name;
            std::getline(comm, name);
            if (name.rfind("SDLAudio", 0) == 0) ++n;
        }
        return n;
    }
    // Reads the file as 16-bit samples, low byte first, and wants one whose size passes 1000: the
    // bytes E9 03 make 1001 and count as sound, E8 03 make 1000 and do not. An odd last byte is
    // left out, and a missing file reads as no sound.
    bool DeviceFileHasSound() const {
        std::ifstream in(mDiskFile, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t i = 0; i + 1 < bytes.size(); i += 2)
            if (std::abs(int16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8))) > 1000) return true;
        return false;
    }
    std::filesystem::path mDiskFile;
};

TEST_F(MixerAudioTest, LogsTheBackendAndReadsClipLength) {
    EXPECT_EQ(Audio::backendName(), "SDL_mixer");
    EXPECT_TRUE(mLog.Contains("Audio: SDL_mixer backend, driver disk"));
    auto clip = AudioClip::Load("Audio/beep");
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 0.3f, 0.001f);  // resampled to the device's rate, same duration
}

TEST_F(MixerAudioTest, PlaysToTheEndThenReportsStopped) {
    auto* source = MakeSource();
    source->SetClip(AudioClip::Load("Audio/beep"));
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GE(source->time(), 0.0f);
    EXPECT_LE(source->time(), 0.3f);
    ASSERT_TRUE(WaitUntilSilent(source));
    EXPECT_EQ(source->time(), 0.0f);
    Audio::Shutdown();  // flushes the device file
    EXPECT_TRUE(DeviceFileHasSound()) << "the device file holds only silence";
}

TEST_F(MixerAudioTest, QuietDeviceClosesAndOpensAgainToPlay) {
    // With no waiting time, the first Idle that finds nothing playing closes the device.
    Mixer().SetCloseAfter(0);
    auto* source = MakeSource();
    source->SetClip(AudioClip::Load("Audio/beep"));
    source->Play();
    Mixer().Idle();  // something plays: the device stays
    EXPECT_TRUE(Mixer().deviceOpen());
    ASSERT_TRUE(WaitUntilSilent(source));
    Mixer().Idle();
    EXPECT_FALSE(Mixer().deviceOpen());
    EXPECT_EQ(AudioThreads(), 0) << "a closed device leaves no thread to wake the machine";
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);

    // The next sound opens the device again, and it is heard: the device writes a new file.
    std::filesystem::remove(mDiskFile);
    // The old file has just been removed, so sound found at the end can only come from this second
    // playing.
    source->Play();
    EXPECT_TRUE(Mixer().deviceOpen());
    EXPECT_TRUE(source->isPlaying());
    ASSERT_TRUE(WaitUntilSilent(source));
    Audio::Shutdown();
    EXPECT_TRUE(DeviceFileHasSound()) << "the reopened device played silence";
}

TEST_F(MixerAudioTest, DeviceStaysOpenWhileALoopPlaysOrWithinItsQuietMoment) {
    auto* source = MakeSource();
    source->SetClip(AudioClip::Load("Audio/beep"));
    source->SetLoop(true);
    source->Play();
    // Set to 0 so that the playing loop is all that can hold the device open in the next Idle.
    Mixer().SetCloseAfter(0);
    Mixer().Idle();
    EXPECT_TRUE(Mixer().deviceOpen());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(Audio::SecondsUntilDue(), std::numeric_limits<double>::infinity()) << "a loop never ends by itself";

    Mixer().SetCloseAfter(60);
    source->Stop();
    Mixer().Idle();
    EXPECT_TRUE(Mixer().deviceOpen());
    // What falls due next is the closing of the quiet device, 60 seconds on; the lower bound
    // leaves ten seconds for a slow run.
    EXPECT_GT(Audio::SecondsUntilDue(), 50.0);
    EXPECT_LE(Audio::SecondsUntilDue(), 60.0);
}

TEST_F(MixerAudioTest, LongClipKeepsItsSamplesOnlyWhilePlaying) {
    AudioTest::WriteSineWav(dataDir() / "Audio" / "song.wav", 8, 22050, 1);
    auto song = AudioClip::Load("Audio/song");
    auto beep = AudioClip::Load("Audio/beep");
    ASSERT_TRUE(song && beep);
    EXPECT_NEAR(song->length(), 8.0f, 0.001f);
    EXPECT_EQ(Mixer().decodedBytes(), 0u) << "nothing is decoded before it plays";

    auto* music = MakeSource();
    auto* effect = MakeSource();
    effect->SetClip(beep);
    effect->Play();
    // Taken while the beep alone is decoded, as the base that the song's bytes are measured
    // against.
    const size_t beepBytes = Mixer().decodedBytes();
    EXPECT_GT(beepBytes, 0u);
    music->SetClip(song);
    music->Play();
    // The song alone has to take more than kKeepDecodedBytes, or dropping its samples on Stop
    // would not be put to the test.
    EXPECT_GT(Mixer().decodedBytes(), beepBytes + MixerBackend::kKeepDecodedBytes);
    music->Stop();
    EXPECT_EQ(Mixer().decodedBytes(), beepBytes) << "a short effect stays decoded, the song does not";
    music->Play();  // decoded again
    EXPECT_TRUE(music->isPlaying());
    EXPECT_GT(Mixer().decodedBytes(), beepBytes + MixerBackend::kKeepDecodedBytes);
}

TEST_F(MixerAudioTest, SameObservableStateAsTheSilentBackend) {
    // One script, both backends: the state a caller sees must not depend on the backend.
    auto script = [this](const char* backend) {
        std::vector<std::string> seen;
        auto* source = MakeSource();
        auto* other = MakeSource();
        auto clip = AudioClip::Load("Audio/beep");
        // Notes whether the time is 0, not its value, as the two backends run on different clocks
        // and would not match to the digit.
        auto note = [&](const char* what) {
            seen.push_back(std::string(what) + (source->isPlaying() ? " playing" : " stopped") +
                           (source->time() == 0.0f ? " at 0" : " past 0") +
                           (other->isPlaying() ? " other playing" : " other stopped"));
        };
        // Both clocks move on: the stepped one for the silent backend, the wall for the device.
        auto wait = [&] {
            RunFrames(1, 0.05);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        note("fresh");
        source->SetClip(clip);
        source->SetLoop(true);
        source->Play();
        wait();
        note("play");
        other->SetClip(clip);
        // This one plays once for 0.3 seconds and a single wait of 0.05 follows, so it should
        // still be playing at the next two notes.
        other->Play();
        source->Pause();
        wait();
        note("pause");
        source->UnPause();
        source->Stop();
        note("stop");
        other->SetClip(nullptr);
        note("clip removed");
        SCOPED_TRACE(backend);
        return seen;
    };
    // The mixer has to go first, since UseSilent then replaces it for the second run.
    const auto mixer = script("mixer");
    Audio::UseSilent();
    const auto silent = script("silent");
    EXPECT_EQ(mixer, silent);
    // The first and last notes are spelled out too, so that two backends wrong in the same way
    // there do not pass.
    EXPECT_EQ(mixer.front(), "fresh stopped at 0 other stopped");
    EXPECT_EQ(mixer.back(), "clip removed stopped at 0 other stopped");
}

}  // namespace
