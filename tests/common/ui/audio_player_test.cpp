/*
 * Drives an AudioPlayer on silent audio output by stepping frames with chosen lengths, then
 * inspects its sources, saved preferences, switch messages and log. Source 0 of the player's
 * object carries the music and the sources after it take the effects in turn. The background music
 * forms a chain: StartBGM picks a clip from the pool and schedules itself for when that clip ends.
 * Tests build the player through Make, which also runs the first frame, because the stored
 * switches are read and defaults written at start.
 */
#include <gtest/gtest.h>

#include "common/base/messenger.h"
#include "common/ui/audio_player.h"
#include "common/ui/audio_player_setup.h"
#include "engine/audio/audio.h"
#include "tests/support/engine_fixture.h"

using namespace Common::UI;
using Common::Event::Messenger;
using Engine::AudioClip;
using Engine::AudioSource;

namespace {

// Records the switch messages in audioEvents and musicEvents, so a test can check both how many
// were sent and which values they carried.
class AudioPlayerTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Audio::UseSilent();
        Messenger::AddListener<bool>("AUDIO_SWITCH_CHANGED", Callback<bool>(mAudioEvents));
        Messenger::AddListener<bool>("MUSIC_SWITCH_CHANGED", Callback<bool>(mMusicEvents));
    }
    // The listeners capture this fixture, so they are removed before it is destroyed; one left
    // behind would call into a dead object.
    void TearDown() override {
        Messenger::Cleanup();
        EngineTest::TearDown();
        Engine::Audio::Shutdown();
    }
    // The player with `sources` audio sources on its object, started.
    AudioPlayer* Make(int sources, std::vector<std::string> pool = {}) {
        AudioPlayer* player;
        {
            Engine::BuildScope scope;
            auto* go = Engine::GameObject::Create("AudioPlayer");
            // The sources are added before the player and the pool is filled before the first
            // frame, so everything is in place when the player starts.
            for (int i = 0; i < sources; ++i) go->AddComponent<AudioSource>();
            player = go->AddComponent<AudioPlayer>();
            for (auto& path : pool) player->BackgroundMusics.push_back(AudioClip::Load(path));
        }
        // A frame of zero length starts the player without moving the clock, so times in the tests
        // count from here.
        RunFrames(1, 0);
        return player;
    }
    AudioSource* Source(AudioPlayer* p, int i) { return p->audioSources()[size_t(i)].get(); }
    // A clip's name is the last part of its path: Audio/tap gives tap.
    static std::string ClipOf(AudioSource* s) { return s->clip() ? s->clip()->name() : "<none>"; }
    // A relaunch: the same data folder, a fresh process state.
    void Relaunch() {
        // Destroys the objects, so a player pointer from before is dead and Make must be called
        // again. Reloading the preferences then drops whatever was not saved to disk.
        Engine::World::Get().Reset();
        Engine::PlayerPrefs::Reload();
    }

    std::vector<bool> audioEvents, musicEvents;
    std::function<void(bool)> mAudioEvents = [this](bool on) { audioEvents.push_back(on); };
    std::function<void(bool)> mMusicEvents = [this](bool on) { musicEvents.push_back(on); };
};

TEST_F(AudioPlayerTest, FirstStartWritesBothSwitchesOn) {
    EXPECT_FALSE(Engine::PlayerPrefs::HasKey("audio"));
    auto* player = Make(2);
    EXPECT_TRUE(player->enableAudio());
    EXPECT_TRUE(player->enableMusic());
    Engine::PlayerPrefs::Reload();  // what is on the disk
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("audio", -1), 1);
    EXPECT_EQ(Engine::PlayerPrefs::GetInt("music", -1), 1);
}

TEST_F(AudioPlayerTest, SwitchesPersistAcrossARelaunchAndOnlyAbsentKeysGetDefaults) {
    Engine::PlayerPrefs::SetInt("music", 0);
    ASSERT_TRUE(Engine::PlayerPrefs::Save());
    auto* player = Make(2);
    EXPECT_TRUE(player->enableAudio());
    EXPECT_FALSE(player->enableMusic()) << "a stored 0 is kept";
    // Both switches are set to the opposite of what the player started with, so after the relaunch
    // neither value can come from the first start.
    player->SetEnableAudio(false);
    player->SetEnableMusic(true);
    Relaunch();
    player = Make(2);
    EXPECT_FALSE(player->enableAudio());
    EXPECT_TRUE(player->enableMusic());
}

// Both switches start on, so the first step changes nothing, the second turns audio off, the third
// turns music off, the fourth repeats and the fifth turns both on. That leaves one false and one
// true for each switch.
TEST_F(AudioPlayerTest, SettersAlwaysSaveAndAnnounceOnlyAChange) {
    auto* player = Make(2);
    struct Step {
        bool audio;
        bool music;
    };
    for (const Step& s :
         {Step{true, true}, Step{false, true}, Step{false, false}, Step{false, false}, Step{true, true}}) {
        player->SetEnableAudio(s.audio);
        player->SetEnableMusic(s.music);
        // Reading from disk again after each step shows that the setters save by themselves, even
        // when the value did not change.
        Engine::PlayerPrefs::Reload();
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("audio", -1), s.audio ? 1 : 0);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("music", -1), s.music ? 1 : 0);
    }
    EXPECT_EQ(audioEvents, (std::vector<bool>{false, true}));
    EXPECT_EQ(musicEvents, (std::vector<bool>{false, true}));
}

TEST_F(AudioPlayerTest, EffectsTakeTheEffectSourcesInTurn) {
    auto* player = Make(4);  // music + three effect sources
    // No frame runs between the calls, so the sources are all still busy when pack comes. The turn
    // decides, not whether a source is free: 1, 2, 3, then 1 again.
    for (const char* name : {"Audio/tap", "Audio/drop", "Audio/merge", "Audio/pack"}) player->PlayAudio(name);
    EXPECT_EQ(ClipOf(Source(player, 0)), "<none>");
    EXPECT_EQ(ClipOf(Source(player, 1)), "pack");  // the fourth wrapped round and cut off "tap"
    EXPECT_EQ(ClipOf(Source(player, 2)), "drop");
    EXPECT_EQ(ClipOf(Source(player, 3)), "merge");
    for (int i = 1; i <= 3; ++i) EXPECT_TRUE(Source(player, i)->isPlaying()) << i;
}

TEST_F(AudioPlayerTest, NoSoundNamesAndTheOffSwitchPlayNothing) {
    auto* player = Make(2);
    player->PlayAudio("-1");
    player->PlayAudio("");
    EXPECT_FALSE(Source(player, 1)->isPlaying());
    // The two names that mean no sound do not use up a turn.
    EXPECT_EQ(player->currentAudioIndex(), 1);
    player->SetEnableAudio(false);
    player->PlayAudio("Audio/merge");
    EXPECT_FALSE(Source(player, 1)->isPlaying());
    player->SetEnableAudio(true);
    player->PlayAudio("Audio/no_such_sound");  // loads nothing: silent, the turn still passes
    EXPECT_FALSE(Source(player, 1)->isPlaying());
    // With two sources, index 2 is one past the end. The wrap back to 1 comes with the next
    // effect, before a source is picked.
    EXPECT_EQ(player->currentAudioIndex(), 2);
}

// On a clock from the first call, the clip starts at 0, the call at 0.3 s is dropped and the one
// at 0.6 s plays. The call at 1.0 s is dropped and the one at 1.1 s plays, 0.5 s after the last
// accepted one.
TEST_F(AudioPlayerTest, RateLimitedEffectPlaysAgainOnlyAfterItsTime) {
    auto* player = Make(2);
    auto* fx = Source(player, 1);
    // A long clip shows whether a call restarted it: its position falls back to 0.
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    RunFrames(1, 0.3);
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    EXPECT_NEAR(fx->time(), 0.3f, 1e-4) << "second call within 0.5 s is dropped";
    RunFrames(1, 0.3);
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    EXPECT_NEAR(fx->time(), 0.0f, 1e-4) << "0.6 s after the first it plays again";
    // Other names have their own clocks; a dropped call does not move the clock.
    RunFrames(1, 0.4);
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    EXPECT_NEAR(fx->time(), 0.4f, 1e-4);
    RunFrames(1, 0.1);
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    EXPECT_NEAR(fx->time(), 0.0f, 1e-4);
    // A request while effects are off still counts as the last one.
    player->SetEnableAudio(false);
    RunFrames(1, 0.6);
    // This silent request at 1.7 s sets the clock, so the call at 1.9 s is dropped although the
    // last audible start was at 1.1 s. The clip plays on while effects are off, hence the position
    // of 0.8.
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    player->SetEnableAudio(true);
    RunFrames(1, 0.2);
    player->PlayAudio("Audio/bgm_morning", 0.5f);
    EXPECT_NEAR(fx->time(), 0.8f, 1e-4) << "0.2 s after the silent request: dropped";
}

TEST_F(AudioPlayerTest, TooFewSourcesLogAnErrorAndPlayNothing) {
    // The only source belongs to the music, so both forms of PlayAudio find nothing to play on.
    auto* player = Make(1);
    player->PlayAudio("Audio/tap");
    player->PlayAudio("Audio/tap", 0.1f);
    EXPECT_FALSE(Source(player, 0)->isPlaying());
    EXPECT_TRUE(mLog.Contains("needs a music source and at least one effect source"));
    Relaunch();
    mLog.Clear();
    // Without any source the music calls log and return, and the time query answers -1, the same
    // as for silence.
    auto* none = Make(0, {"Audio/bgm_morning"});
    none->PlayMusic("Audio/bgm_morning");
    none->StartBGM();
    none->StopMusic();
    EXPECT_EQ(none->GetBackAudioCurrentTime(), -1);
    EXPECT_TRUE(mLog.Contains("has no audio source for the music"));
}

TEST_F(AudioPlayerTest, MusicTimeAndTheMusicSwitch) {
    auto* player = Make(2);
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1);
    player->PlayMusic("Audio/bgm_evening");
    RunFrames(1, 1.5);
    EXPECT_NEAR(player->GetBackAudioCurrentTime(), 1.5f, 1e-4);
    player->StopMusic();
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1);
    player->PlayMusic("Audio/bgm_evening");
    player->SetEnableMusic(false);
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1) << "turning music off stops it";
    player->PlayMusic("Audio/bgm_evening");
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1) << "music off plays none";
    player->SetEnableMusic(true);
    // Lets time pass, so that music which had resumed would show a position above 0.
    RunFrames(1, 0.5);
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1) << "turning it on again is silent";
    player->PlayMusic("-1");
    EXPECT_EQ(player->GetBackAudioCurrentTime(), -1);
}

// Replays the draws instead of testing statistics. It relies on StartBGM making one Range(0, 3)
// draw per call, with the upper bound excluded, and on names being in the same order as pool. An
// extra draw in the player would shift the sequence and break the comparison.
TEST_F(AudioPlayerTest, BackgroundMusicPicksUniformlyFromTheWholePool) {
    const std::vector<std::string> pool = {"Audio/tap", "Audio/drop", "Audio/merge"};
    auto* player = Make(2, pool);
    // The same seed gives the same draws the player makes.
    Engine::Random::InitState(20261223);
    std::vector<std::string> expected;
    const char* names[] = {"tap", "drop", "merge"};
    for (int i = 0; i < 30; ++i) expected.push_back(names[Engine::Random::Range(0, 3)]);
    Engine::Random::InitState(20261223);
    std::vector<std::string> chosen;
    for (int i = 0; i < 30; ++i) {
        player->StartBGM();
        chosen.push_back(ClipOf(Source(player, 0)));
    }
    EXPECT_EQ(chosen, expected);
    for (const char* name : names) EXPECT_NE(std::find(chosen.begin(), chosen.end(), name), chosen.end()) << name;
}

// The first call would start the next track at 8 s. The restart at 4 s moves that to 12 s, so at
// 8.5 s the clip must stand at 4.5 s; a surviving first timer would have set it back.
TEST_F(AudioPlayerTest, NextTrackStartsWhenTheClipEndsAndOnlyOneChainRuns) {
    auto* player = Make(2, {"Audio/bgm_morning"});  // 8 s
    player->StartBGM();
    RunFrames(1, 4.0);
    player->StartBGM();  // restarts; the first call's pending next track must go
    RunFrames(1, 4.5);
    EXPECT_NEAR(player->GetBackAudioCurrentTime(), 4.5f, 1e-3) << "no second chain cut in at 8 s";
    RunFrames(1, 3.6);  // 12.1 s: the second call's next track is due (at 12 s) and begins
    EXPECT_NEAR(player->GetBackAudioCurrentTime(), 0.0f, 1e-3);
    RunFrames(1, 0.5);
    EXPECT_NEAR(player->GetBackAudioCurrentTime(), 0.5f, 1e-3);
    // The track that began by itself has scheduled its successor in turn.
    EXPECT_TRUE(player->IsInvoking("StartBGM"));
}

TEST_F(AudioPlayerTest, MusicOffOrAnEmptyPoolSchedulesNothing) {
    auto* empty = Make(2);
    empty->StartBGM();
    EXPECT_FALSE(empty->IsInvoking("StartBGM"));
    EXPECT_EQ(empty->GetBackAudioCurrentTime(), -1);
    Relaunch();
    auto* off = Make(2, {"Audio/bgm_morning"});
    // StartBGM returns before scheduling when music is off, so switching music on later does not
    // revive the chain; StartBGM has to be called again.
    off->SetEnableMusic(false);
    off->StartBGM();
    EXPECT_FALSE(off->IsInvoking("StartBGM"));
    EXPECT_EQ(off->GetBackAudioCurrentTime(), -1);
}

// The wait for the next track comes from the length of the clip. A missing clip has none, so
// scheduling after it would repeat at once and without end.
TEST_F(AudioPlayerTest, AMissingTrackStopsTheChainInsteadOfSpinning) {
    auto* player = Make(2, {"Audio/not_there"});
    player->StartBGM();
    EXPECT_FALSE(player->IsInvoking("StartBGM"));
    EXPECT_TRUE(mLog.Contains("has no sound"));
}

TEST_F(AudioPlayerTest, GamePlayerCarriesMusicAndEffectSourcesAndSurvivesSceneChanges) {
    auto* player = Common::UI::CreateAudioPlayer();
    RunFrames(1, 0);
    // One music source and four for effects.
    ASSERT_EQ(player->audioSources().size(), 5u);
    ASSERT_EQ(player->BackgroundMusics.size(), 2u);
    player->StartBGM();
    const std::string music = ClipOf(Source(player, 0));
    // The pick is random, so either track of the pool is right.
    EXPECT_TRUE(music == "bgm_morning" || music == "bgm_evening") << music;
    player->PlayAudio(Common::UI::GameSounds::kMerge);
    player->PlayAudio(Common::UI::GameSounds::kDrop);
    EXPECT_EQ(ClipOf(Source(player, 1)), "merge");
    EXPECT_EQ(ClipOf(Source(player, 2)), "drop");
    Engine::World::Get().DestroySceneObjects();
    EXPECT_EQ(AudioPlayer::GetInstance(), player);
    // No time has passed since the start, so a position of 0 is valid here; -1 would mean that the
    // music had stopped.
    EXPECT_GT(player->GetBackAudioCurrentTime(), -1);
}

}  // namespace
