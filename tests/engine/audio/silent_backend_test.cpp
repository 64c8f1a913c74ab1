/*
 * Tests audio playback without a device, where the position of a sound follows the engine's frame
 * clock. The fixture writes two WAV files into a data folder, makes it the resource root and
 * selects the silent backend. Tests then start sources and advance time with RunFrames(count,
 * seconds), so positions can be predicted and no real waiting is needed. Two tests depart from
 * this setup: one points the root at the game's own sounds, the other drops the backend to see
 * which one is chosen by default.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.h"
#include "engine/audio/audio_source.h"
#include "tests/engine/audio/wav_fixture.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

using namespace Engine;

namespace {

class SilentAudioTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Resources::SetRoot(dataDir());
        AudioTest::WriteSineWav(dataDir() / "Audio" / "one_second.wav", 1.0, 8000, 1);
        AudioTest::WriteSineWav(dataDir() / "Audio" / "half_stereo.wav", 0.5, 44100, 2);
        Audio::UseSilent();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Audio::Shutdown();
    }
    // Returns a source that is set up but not started, so tests can check its state before Play.
    AudioSource* MakeSource(std::shared_ptr<AudioClip> clip, bool loop = false) {
        auto* go = GameObject::Create("speaker");
        auto* source = go->AddComponent<AudioSource>();
        source->SetClip(std::move(clip));
        source->SetLoop(loop);
        return source;
    }
};

TEST_F(SilentAudioTest, ClipsReportTheirLengthAndFormat) {
    struct Case {
        const char* path;
        float length;
        int frequency;
        int channels;
    };
    for (const Case& c : {Case{"Audio/one_second", 1.0f, 8000, 1}, Case{"Audio/half_stereo", 0.5f, 44100, 2}}) {
        auto clip = Resources::Load<AudioClip>(c.path);
        ASSERT_TRUE(clip) << c.path;
        // Length counts frames, not single samples: the stereo file has 22050 frames at 44100 per
        // second, which is 0.5 s, although it holds 44100 samples.
        EXPECT_FLOAT_EQ(clip->length(), c.length) << c.path;
        EXPECT_EQ(clip->frequency(), c.frequency) << c.path;
        EXPECT_EQ(clip->channels(), c.channels) << c.path;
    }
    EXPECT_EQ(AudioClip::Load("Audio/one_second")->name(), "one_second");
}

TEST_F(SilentAudioTest, MissingOrDamagedClipGivesNoneAndAnError) {
    // The folder already exists, since SetUp wrote its clips there; ofstream would not create it.
    std::ofstream(dataDir() / "Audio" / "broken.wav") << "not a wave file";
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/nothing_here"), nullptr);
    EXPECT_TRUE(mLog.Contains("Audio clip not found: Audio/nothing_here"));
    EXPECT_EQ(Resources::Load<AudioClip>("Audio/broken"), nullptr);
    EXPECT_TRUE(mLog.Contains("Audio clip Audio/broken could not be read"));
    // A path that climbs out of the resource root must yield no clip.
    EXPECT_EQ(Resources::Load<AudioClip>("../outside"), nullptr);
}

TEST_F(SilentAudioTest, PlayingStateAndPositionFollowTheClock) {
    auto* once = MakeSource(AudioClip::Load("Audio/one_second"));
    auto* looped = MakeSource(AudioClip::Load("Audio/one_second"), true);
    EXPECT_FALSE(once->isPlaying());
    EXPECT_EQ(once->time(), 0.0f);
    once->Play();
    looped->Play();
    struct Step {
        double advance;
        bool oncePlaying;
        float onceTime;
        float loopTime;
    };
    // The steps add up to 0.25, 0.75, 1.25 and 2.25 s. At 1.25 the one-second clip has ended, so
    // the single source is stopped and back at 0, while the looping one has wrapped to 0.25. The
    // last step is one full round and leaves it at 0.25 again.
    for (const Step& s : {Step{0.25, true, 0.25f, 0.25f}, Step{0.5, true, 0.75f, 0.75f}, Step{0.5, false, 0.0f, 0.25f},
                          Step{1.0, false, 0.0f, 0.25f}}) {
        RunFrames(1, s.advance);
        EXPECT_EQ(once->isPlaying(), s.oncePlaying) << Time::realtimeSinceStartup();
        EXPECT_NEAR(once->time(), s.onceTime, 1e-4) << Time::realtimeSinceStartup();
        EXPECT_TRUE(looped->isPlaying());
        EXPECT_NEAR(looped->time(), s.loopTime, 1e-4) << Time::realtimeSinceStartup();
    }
}

TEST_F(SilentAudioTest, PauseHoldsThePositionAndStopRewinds) {
    auto* source = MakeSource(AudioClip::Load("Audio/one_second"));
    source->Play();
    RunFrames(1, 0.3);
    source->Pause();
    // Five seconds is longer than the clip, so a position that kept running while paused would not
    // stay at 0.3. After UnPause the next 0.2 s continue from there to 0.5.
    RunFrames(1, 5.0);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    EXPECT_NEAR(source->time(), 0.3f, 1e-4);
    source->UnPause();
    RunFrames(1, 0.2);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.5f, 1e-4);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(SilentAudioTest, PlayRestartsAndANewClipCutsOff) {
    auto* source = MakeSource(AudioClip::Load("Audio/one_second"));
    source->Play();
    RunFrames(1, 0.6);
    // Play on a source that is already playing starts over from 0 instead of continuing at 0.6.
    source->Play();
    EXPECT_NEAR(source->time(), 0.0f, 1e-4);
    EXPECT_TRUE(source->isPlaying());
    source->SetClip(AudioClip::Load("Audio/half_stereo"));
    EXPECT_FALSE(source->isPlaying());
    source->SetClip(nullptr);
    // Without a clip, Play leaves the source stopped.
    source->Play();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(SilentAudioTest, DisablingOrDestroyingTheObjectStopsItsSound) {
    auto* a = MakeSource(AudioClip::Load("Audio/one_second"), true);
    auto* b = MakeSource(AudioClip::Load("Audio/one_second"), true);
    EXPECT_NE(a->channel(), b->channel());
    a->Play();
    b->Play();
    a->gameObject()->SetActive(false);
    EXPECT_FALSE(a->isPlaying());
    // The channel number is read before the object goes, because b must not be used after
    // DestroyImmediate.
    const int freed = b->channel();
    DestroyImmediate(b->gameObject());
    // The freed channel is handed out again, silent.
    auto* c = MakeSource(AudioClip::Load("Audio/one_second"));
    c->Play();
    EXPECT_EQ(c->channel(), freed);
    c->Stop();
    EXPECT_FALSE(Audio::backend().IsPlaying(freed));
}

TEST_F(SilentAudioTest, GameSoundsAreReadable) {
    // Replaces the generated clips with the game's resources. The bounds are loose on purpose of
    // the table: effects stay within a second, music lasts 5 to 20 s.
    Resources::SetRoot(TestSupport::ResourcesDir());
    struct Case {
        const char* path;
        float minLength;
        float maxLength;
    };
    for (const Case& c : {Case{"Audio/tap", 0.02f, 0.3f}, Case{"Audio/drop", 0.05f, 0.5f},
                          Case{"Audio/merge", 0.1f, 1.0f}, Case{"Audio/pack", 0.1f, 1.0f},
                          Case{"Audio/bgm_morning", 5.0f, 20.0f}, Case{"Audio/bgm_evening", 5.0f, 20.0f}}) {
        auto clip = AudioClip::Load(c.path);
        ASSERT_TRUE(clip) << c.path;
        EXPECT_GE(clip->length(), c.minLength) << c.path;
        EXPECT_LE(clip->length(), c.maxLength) << c.path;
    }
}

TEST_F(SilentAudioTest, HeadlessDefaultIsSilentAndSaysSo) {
    // Order matters: SetUp has already selected a backend, so it is dropped before headless mode
    // is set, and the log is cleared so that the message found must come from the backend() call
    // below.
    Audio::Shutdown();
    Application::SetHeadless(true);
    mLog.Clear();
    EXPECT_EQ(Audio::backend().name(), "silent");
    EXPECT_TRUE(mLog.Contains("Audio: silent backend"));
    // Headless mode is switched off again so that it does not reach later tests.
    Application::SetHeadless(false);
}

}  // namespace
