// A full disk under a running game: told once, play goes on, and the latest state is written once
// there is room again. The disk fills through a file-size limit on the test process itself.
#include "app/scenes/save_failure_notice.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>

#include "common/table/localization_manager.h"
#include "engine/core/preferences.h"
#include "engine/core/world.h"
#include "tests/support/engine_fixture.h"

namespace {

namespace fs = std::filesystem;
using Engine::PlayerPrefs;

// Makes saving fail by lowering the process's file-size limit, then checks what SaveFailureNotice
// shows and when the state reaches the disk. Move stands for a player's action, DiskFull and Room
// switch the failure on and off, and Boxes and FileText read the outcome from the scene and from
// the file. The limit and the signal handler belong to the whole process, so SetUp keeps the old
// ones and TearDown puts them back.
class SaveFailureNoticeTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ::getrlimit(RLIMIT_FSIZE, &mLimit);
        mOldHandler = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    }
    void TearDown() override {
        // Lifted first, so that the rest of the teardown and later tests can write files again.
        Room();
        ::signal(SIGXFSZ, mOldHandler);
        EngineTest::TearDown();
    }
    void DiskFull() {
        struct rlimit small = mLimit;
        // Just the soft limit drops. The hard limit stays as it was, which is what lets Room raise
        // the soft one again without special rights.
        small.rlim_cur = 64;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    void Room() { ::setrlimit(RLIMIT_FSIZE, &mLimit); }

    static std::string FileText() {
        std::ifstream in(PlayerPrefs::file(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The texts of the message boxes showing.
    static std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (Engine::GameObject* root : Engine::World::Get().rootObjects())
            if (auto* box = root->GetComponent<Common::UI::MessageBoxController>();
                box && !root->destroyPending() && box->TextMessage)
                texts.push_back(box->TextMessage->text());
        return texts;
    }
    static void Move(const std::string& board) {
        // The batch stays open until the function returns, so the change and the save fall into
        // one action. The result of Save is dropped because a failed write is expected here and
        // has to show through the notice.
        PlayerPrefs::Batch action;
        PlayerPrefs::SetString("player_data", board);
        (void)PlayerPrefs::Save();
    }

    struct rlimit mLimit {};
    sighandler_t mOldHandler = SIG_DFL;
};

TEST_F(SaveFailureNoticeTest, TheFullDiskIsToldOncePlayGoesOnAndTheLatestStateIsWrittenWhenThereIsRoom) {
    App::SaveFailureNotice::Ensure();
    Move("before the disk filled");
    const std::string old = FileText();
    // An empty file would make the later comparison with the old text say nothing.
    ASSERT_FALSE(old.empty());

    DiskFull();
    Move("first move on a full disk");
    RunFrames(2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Your progress cannot be saved: the disk is full"});
    Move("second move");
    // The interval in frames at 60 per second, plus 5 so that the retry surely falls inside.
    RunFrames(int(App::SaveFailureNotice::kRetrySeconds * 60) + 5);  // a retry that fails again
    EXPECT_EQ(Boxes().size(), 1u) << "told once";
    EXPECT_EQ(FileText(), old) << "the old file stays as it was";
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "second move") << "play goes on in memory";
    // The failed writes must leave the change marked as unsaved, or there would be nothing left to
    // retry.
    EXPECT_TRUE(PlayerPrefs::HasUnsavedChanges());

    Room();
    // No Move is made after Room, so the write can come only from the notice's own retry.
    RunFrames(int(App::SaveFailureNotice::kRetrySeconds * 60) + 5);  // the retry at the interval
    RunFrames(2);
    EXPECT_TRUE(Boxes().empty()) << "the message goes once the state is saved";
    EXPECT_FALSE(PlayerPrefs::HasUnsavedChanges());
    // Reads the file again, so the next check sees what was written and not what was still in
    // memory.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "second move");
}

TEST_F(SaveFailureNoticeTest, TheNextActionTriesAgainAndTheMessageIsInThePlayersLanguage) {
    // Chosen before the first failure, so the box is made with the Chinese text.
    Common::Table::LocalizationManager::GetInstance()->SetLanguage(Engine::SystemLanguage::ChineseSimplified);
    App::SaveFailureNotice::Ensure();
    DiskFull();
    Move("on a full disk");
    RunFrames(2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"无法保存你的进度：磁盘已满"});
    Room();
    Move("the next action");  // before the interval: the action's own write succeeds
    // Two frames are far less than the retry interval, so the box has to go because of the
    // action's save.
    RunFrames(2);
    EXPECT_TRUE(Boxes().empty());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "the next action");
}

TEST_F(SaveFailureNoticeTest, OtherFailuresNameTheirReason) {
    EXPECT_STREQ(App::SaveFailureNotice::ReasonKey("cannot write x.tmp: No space left on device"),
                 "save_failed_disk_full");
    // The text for a write past the file-size limit, which is how DiskFull fails; it has to lead
    // to the same message as a disk without space.
    EXPECT_STREQ(App::SaveFailureNotice::ReasonKey("cannot write x.tmp: File too large"), "save_failed_disk_full");
    EXPECT_STREQ(App::SaveFailureNotice::ReasonKey("cannot write x.tmp: Permission denied"), "save_failed");
}

}  // namespace
