/*
 * Runs the PlayerPrefs store and the device id against real files in the fixture's data folder and
 * compares what the API returns with what lies on disk. The usual path is to set values, Save and
 * then Reload, so that later reads come from the file and not from memory. Where a process has to
 * die, lose its rights or run out of space, a forked child does the work and the parent judges it
 * by its exit status, a pipe or the file it left. Errors are read from the fixture's log, which
 * has to be cleared between cases that count them.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "engine/core/durable_file.h"
#include "tests/support/engine_fixture.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The helpers go to the disk directly, past the store, so a test can hold raw bytes against what
// PlayerPrefs says about them.
class Preferences : public TestSupport::EngineTest {
protected:
    fs::path file() const { return dataDir() / "preferences.dat"; }

    // A file that cannot be opened gives the same empty string as an empty file, so a test that
    // cares about the difference has to ask fs::exists first.
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // The stream is a temporary: it is flushed and closed at the end of the statement, so a Reload
    // on the next line sees the whole text.
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // Matches by prefix, since the rest of the name varies. The directory order is unspecified, so
    // callers check the count before they take element 0.
    std::vector<fs::path> SetAsideFiles() const {
        std::vector<fs::path> out;
        for (auto& entry : fs::directory_iterator(dataDir()))
            if (entry.path().filename().string().starts_with("preferences.dat.damaged-")) out.push_back(entry.path());
        return out;
    }
};

TEST_F(Preferences, SavedValuesSurviveAReloadAndOnlyTheUserCanReadThem) {
    // Multi-byte UTF-8, double quotes and a line break in one value, so that a slip in escaping or
    // a line-based reader shows up.
    PlayerPrefs::SetString("token", "secret \xe4\xbd\xa0\xe5\xa5\xbd \"quoted\"\n");
    // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int and
    // its negation would have a wider type.
    PlayerPrefs::SetInt("energy", -2147483647 - 1);
    PlayerPrefs::SetInt("music", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("token"), "secret \xe4\xbd\xa0\xe5\xa5\xbd \"quoted\"\n");
    EXPECT_EQ(PlayerPrefs::GetInt("energy"), -2147483647 - 1);
    EXPECT_EQ(PlayerPrefs::GetInt("missing", 7), 7);
    EXPECT_FALSE(PlayerPrefs::HasKey("missing"));

    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    // The mask drops the file type bits and leaves the nine permission bits: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Preferences, AnyTextRoundTripsAndBrokenUtf8NeverMakesTheFileUnreadable) {
    // The third text needs its explicit length: 3 letters, the NUL and 6 more letters make 10.
    // Built from the pointer alone it would end at "nul".
    const std::vector<std::string> texts = {"",
                                            "\"\\/",
                                            std::string("nul\0inside", 10),
                                            "\x01\x1f\x7f\t\r\n",
                                            "\xf0\x9f\x91\x97 dress",
                                            "{\"json\":[1,2]}"};
    for (size_t i = 0; i < texts.size(); ++i) PlayerPrefs::SetString("text" + std::to_string(i), texts[i]);
    // The byte ff never occurs in UTF-8, and the value stops two bytes into a three-byte
    // character, so both the key and the value are broken.
    PlayerPrefs::SetString("broken \xff key", "half \xe4\xbd");
    ASSERT_TRUE(PlayerPrefs::Save());
    PlayerPrefs::Reload();
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(PlayerPrefs::GetString("text" + std::to_string(i)), texts[i]) << i;
    // Counted rather than looked up, because the replaced bytes change the key: six good texts and
    // the broken one make 7.
    EXPECT_EQ(PlayerPrefs::Snapshot().size(), texts.size() + 1) << "the broken entry is kept, its bad bytes replaced";
    EXPECT_TRUE(mLog.errors().empty());
}

TEST_F(Preferences, UnsavedChangesAreLostOnReloadLikeACrashedProcess) {
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save());
    // Changed in memory only. Without a Save the 2 must not reach the file, so Reload brings back
    // the 1.
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(Preferences, DamagedFileIsSetAsideReportedAndTheGameStartsEmpty) {
    PlayerPrefs::SetString("player_data", "[1,2,3]");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string good = Read(file());
    // Each case is made from the same good bytes or from foreign text, and each must end the same
    // way: empty store, one file set aside, one error.
    const std::vector<std::pair<const char*, std::string>> damage = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"one byte flipped",
         [&] {
             std::string s = good;
             // Flips a single bit in the middle and keeps the length, so a check of the size alone
             // would not notice it.
             s[good.size() / 2] ^= 0x20;
             return s;
         }()},
        {"not ours", "<html>hello</html>"},
        {"empty", ""},
    };
    for (auto& [what, text] : damage) {
        SCOPED_TRACE(what);
        // Leftovers of the previous case go first, and the log is cleared below, so that the
        // counts of exactly one belong to this case.
        for (auto& old : SetAsideFiles()) fs::remove(old);
        Write(file(), text);
        mLog.Clear();
        PlayerPrefs::Reload();
        EXPECT_FALSE(PlayerPrefs::HasKey("player_data"));
        auto aside = SetAsideFiles();
        // An ASSERT, because the next lines index element 0.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Read(aside[0]), text) << "the damaged bytes are kept as they were";
        ASSERT_EQ(mLog.errors().size(), 1u);
        EXPECT_NE(mLog.errors()[0].find(aside[0].string()), std::string::npos) << mLog.errors()[0];
        // The store must be usable straight after the damage: a new value can be set and saved.
        // The next round overwrites that file again.
        PlayerPrefs::SetInt("fresh", 1);
        EXPECT_TRUE(PlayerPrefs::Save());
    }
}

// A child writes and flushes in a loop; SIGKILL at random moments must leave the old or the new
// content on disk, never a torn file.
// The player's save as a process that may not read it finds it: nothing is read, nothing replaces
// it, and the next process that can read it finds it unchanged.
TEST_F(Preferences, FileThatCannotBeReadIsNeverReplaced) {
    PlayerPrefs::SetString("player_data", "35 items");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string saved = Read(file());
    ::chmod(dataDir().c_str(), 0777);  // the folder itself would let anyone replace the file
    // The child starts with a copy of the parent's loaded store, so it has to Reload to meet the
    // file it cannot read. What it changes in memory stays its own; only the exit code comes back.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // Failed expectations in the child would not reach the parent, so its findings are folded into
    // the exit code. Leaving by _exit also skips the fixture's teardown, which is the parent's to
    // run.
    if (child == 0) {
        // Root reads a file whatever its mode, so as root the child gives up its rights instead.
        // The group goes first, since after setuid it may no longer change it. Exit code 3 tells a
        // failed switch from a failed check, which is 1.
        if (::geteuid() == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);  // nobody
        } else {
            ::chmod(file().c_str(), 0);
        }
        PlayerPrefs::Reload();
        const bool empty = PlayerPrefs::GetString("player_data").empty();
        PlayerPrefs::SetString("player_data", "the initial board");
        // Must be false: writing here would put the initial board over a save that merely could
        // not be read.
        const bool wrote = PlayerPrefs::Save().has_value();
        const bool named = DurableFile::IsUnreadable(file());
        ::_exit(empty && !wrote && named ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(file().c_str(), 0600);
    // WEXITSTATUS means something only for a child that ended by exiting, hence the check before
    // it.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(file()), saved);
    EXPECT_TRUE(SetAsideFiles().empty());
    // The parent's own memory still holds the value from before the fork, so only a Reload proves
    // that the file can be read again.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "35 items");

    // A folder in the file's place: left there, and the store runs without it.
    fs::remove(file());
    // The reason differs from the case above, but the rule is the same: what stands at the path is
    // neither removed nor set aside, and Save fails.
    fs::create_directory(file());
    PlayerPrefs::Reload();
    PlayerPrefs::SetString("player_data", "new");
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_TRUE(fs::is_directory(file()));
    const auto unreadable = DurableFile::UnreadableFiles();
    ASSERT_FALSE(unreadable.empty());
    // Each entry carries the reason as its second part; the newest entry is at the back.
    EXPECT_EQ(unreadable.back().second, "is a folder");
    EXPECT_TRUE(mLog.Contains("preferences.dat cannot be read (is a folder)"));
    fs::remove(file());
    std::ofstream(file(), std::ios::binary) << saved;
    // This Reload also lifts the block on writing: Save failed while the folder was in the way and
    // succeeds below.
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("player_data"), "35 items");  // readable again: picked up
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(Preferences, KilledWriterLeavesOldOrNewContentNeverTorn) {
    constexpr int kKeys = 40;
    // The fixed seed repeats the same delays in each run, though where a kill lands still depends
    // on the scheduler.
    std::mt19937 rng(1234);
    // Stays -1 until a file has been seen. From then on the file must exist after every kill and
    // its generation may not fall.
    int lastSeen = -1;
    for (int kill = 0; kill < 100; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Continues from the generation on disk. The copy of the store inherited from the
            // parent knows nothing of what earlier children wrote.
            PlayerPrefs::Reload();
            int generation = PlayerPrefs::GetInt("generation", 0);
            for (;;) {
                ++generation;
                PlayerPrefs::SetInt("generation", generation);
                // Every value is derived from the generation, so one from another flush gives
                // itself away. Generation 27 gives 27 % 26 = 1, that is 200 times 'b' followed by
                // "27".
                for (int k = 0; k < kKeys; ++k)
                    PlayerPrefs::SetString("key" + std::to_string(k),
                                           std::string(200, char('a' + generation % 26)) + std::to_string(generation));
                (void)PlayerPrefs::Save();
            }
        }
        // Waits 0.2 to 6 ms, so a kill can fall before the child's first flush or in the middle of
        // a later one.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<>(200, 6000)(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // The child's loop has no end, so any other way of dying means that it broke by itself.
        ASSERT_TRUE(WIFSIGNALED(status));

        if (!fs::exists(file())) {
            ASSERT_EQ(lastSeen, -1) << "the file vanished after a kill";
            continue;
        }
        // Parses the raw bytes without touching the parent's store. Reload would set a torn file
        // aside and start empty, which would hide it here.
        const auto parsed = PlayerPrefs::Parse(Read(file()));
        ASSERT_TRUE(parsed) << "torn file after kill " << kill << ": " << parsed.error();
        const auto& values = *parsed;
        const int generation = std::get<int32_t>(values.at("generation"));
        // Equal is allowed: a child killed before its first flush completes leaves the generation
        // it found.
        EXPECT_GE(generation, lastSeen);
        for (int k = 0; k < kKeys; ++k)
            ASSERT_EQ(std::get<std::string>(values.at("key" + std::to_string(k))),
                      std::string(200, char('a' + generation % 26)) + std::to_string(generation))
                << "mixed generations";
        lastSeen = generation;
    }
    // Without this the test would pass even if each child died before writing anything.
    EXPECT_GT(lastSeen, 0) << "the writer never finished a single flush";
    // A child that met a torn file in its Reload would have set it aside, so such a file counts as
    // a failure too.
    for (auto& entry : fs::directory_iterator(dataDir()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("preferences.dat.damaged-"));
}

TEST_F(Preferences, ABatchWritesOnceAtItsOutermostEndAndNestedBatchesJoinIt) {
    int hookRuns = 0;
    // The hook refers to a local counter, so it has to be taken out again before the test returns.
    DurableFile::SetAfterWriteHook([&] { ++hookRuns; });
    // The counter runs on across tests of one process, so only differences from this value are
    // compared.
    const uint64_t before = DurableFile::WriteCount();
    std::vector<std::string> atEnd;
    {
        PlayerPrefs::Batch action;
        PlayerPrefs::SetString("player_data", "cell emptied");
        // Succeeds although nothing is written yet: inside a batch a Save only marks that a write
        // is due at the end.
        ASSERT_TRUE(PlayerPrefs::Save());
        {
            PlayerPrefs::Batch inner;
            PlayerPrefs::SetString("player_data", "element placed");
            ASSERT_TRUE(PlayerPrefs::Save());
            // Registered in the inner batch but run at the end of the outer one, before the write.
            // What it sets and saves therefore goes into that same single write.
            PlayerPrefs::AtBatchEnd("cloud", [&] {
                atEnd.push_back("cloud");
                PlayerPrefs::SetString("save_rev", "7");
                (void)PlayerPrefs::Save();
            });
        }
        // The same name is already registered, so this one is dropped and the first callback
        // stays.
        PlayerPrefs::AtBatchEnd("cloud", [&] { atEnd.push_back("twice"); });
        EXPECT_TRUE(PlayerPrefs::InBatch());
        EXPECT_EQ(DurableFile::WriteCount(), before);
        EXPECT_FALSE(fs::exists(file()));
        EXPECT_TRUE(atEnd.empty());
    }
    EXPECT_FALSE(PlayerPrefs::InBatch());
    // Two Saves in the batches and one in the callback come to one write.
    EXPECT_EQ(DurableFile::WriteCount(), before + 1);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(atEnd, std::vector<std::string>{"cloud"});
    const auto saved = PlayerPrefs::Parse(Read(file()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::get<std::string>(saved->at("player_data")), "element placed");
    EXPECT_EQ(std::get<std::string>(saved->at("save_rev")), "7");

    // Outside a batch each save writes at once, and a batch that changed nothing writes nothing.
    PlayerPrefs::SetInt("music", 0);
    ASSERT_TRUE(PlayerPrefs::Save());
    { PlayerPrefs::Batch idle; }
    // One write for the music setting, none for the idle batch.
    EXPECT_EQ(DurableFile::WriteCount(), before + 2);
    EXPECT_EQ(hookRuns, 2);
    DurableFile::SetAfterWriteHook({});
}

TEST_F(Preferences, AKillAtTheWriteOfABatchLeavesTheStateBeforeIt) {
    PlayerPrefs::SetString("board", "generator on (1, 1)");
    ASSERT_TRUE(PlayerPrefs::Save());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Set in the child only, so the parent's store is unaffected. The first write from here on
        // kills the process.
        DurableFile::KillAtWrite(1);
        {
            PlayerPrefs::Batch move;
            // The half-done state of a move, with the piece on no cell. Saved inside the batch, it
            // must never be what the disk shows.
            PlayerPrefs::SetString("board", "");
            (void)PlayerPrefs::Save();
            PlayerPrefs::SetString("board", "generator on (2, 1)");
            (void)PlayerPrefs::Save();
        }
        ::_exit(0);  // the batch's write never returns
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Had the batch ended without a write, the child would have exited with 0 and this would fail.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("board"), "generator on (1, 1)");
}

TEST_F(Preferences, AFullDiskIsToldOnceKeepsTheOldFileAndTheLatestStateIsWrittenWhenSpaceReturns) {
    PlayerPrefs::SetString("board", "before the disk filled");
    ASSERT_TRUE(PlayerPrefs::Save());
    const std::string old = Read(file());
    // A child under a file-size limit: every write past a few bytes fails as on a full disk.
    int fds[2];
    // The child's report comes back as one line of words through this pipe, since its memory is
    // lost to the parent.
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> heard;
        // Called with the error text when saving starts to fail and with an empty text when it
        // works again.
        PlayerPrefs::SetSaveStateListener([&](const std::string& error) { heard.push_back(error); });
        // With SIGXFSZ ignored, a write past 16 bytes returns an error instead of killing the
        // child. Only the soft limit is lowered; the hard one stays unlimited so that the limit
        // can be raised again below.
        struct rlimit small {
            16, RLIM_INFINITY
        };
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string report;
        // Three failing batches, but the listener must hear of it once. The last move is the one
        // that has to survive.
        for (int move = 1; move <= 3; ++move) {
            PlayerPrefs::Batch action;
            PlayerPrefs::SetString("board", "move " + std::to_string(move));
            (void)PlayerPrefs::Save();
        }
        report += PlayerPrefs::HasUnsavedChanges() ? "unsaved " : "saved ";
        report += std::to_string(heard.size()) + " ";
        report += (Read(file()) == old) ? "old-kept " : "old-changed ";
        report += PlayerPrefs::RetryUnsaved() ? "retry-ok " : "retry-failed ";
        struct rlimit room {
            RLIM_INFINITY, RLIM_INFINITY
        };
        ::setrlimit(RLIMIT_FSIZE, &room);
        report += PlayerPrefs::RetryUnsaved() ? "retry-ok " : "retry-failed ";
        report += PlayerPrefs::HasUnsavedChanges() ? "unsaved " : "saved ";
        report += std::to_string(heard.size()) + (heard.size() == 2 && heard[1].empty() ? " cleared" : " kept");
        if (!heard.empty()) report += "|" + heard[0];
        (void)!::write(fds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string report;
    char buf[512];
    // Ends when read returns 0, which takes all write ends closed: the parent's own just above and
    // the child's at its exit.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) report.append(buf, size_t(n));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    const std::string summary = report.substr(0, report.find('|'));
    // Under the limit: unsaved, told once, old file intact, retry fails. With room again: the
    // retry works, nothing is left unsaved, and the second call carries the empty text.
    EXPECT_EQ(summary, "unsaved 1 old-kept retry-failed retry-ok saved 2 cleared");
    EXPECT_NE(report.find("File too large"), std::string::npos) << report;
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetString("board"), "move 3");
    // The += appends to the file name without a separator, giving preferences.dat.tmp. The failed
    // attempts must not leave it behind.
    EXPECT_FALSE(fs::exists(fs::path(file()) += ".tmp"));
}

TEST_F(Preferences, TheFolderAndTheFileAreTheUsersAloneWhateverTheUmask) {
    // With a umask of 0 nothing is filtered, so the modes found below are the ones the code itself
    // asked for.
    const mode_t old = ::umask(0);
    PlayerPrefs::SetFile(dataDir() / "new" / "deeper" / "preferences.dat");
    PlayerPrefs::SetString("token", "t");
    const bool saved = bool(PlayerPrefs::Save());
    ::umask(old);
    // Checked only after the umask is back: a failing ASSERT returns at once and would leave the
    // process-wide umask at 0.
    ASSERT_TRUE(saved);
    struct stat st {};
    for (const fs::path& folder : {dataDir() / "new", dataDir() / "new" / "deeper"}) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    ASSERT_EQ(::stat((dataDir() / "new" / "deeper" / "preferences.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A folder an older run left open to everyone is closed; a shared one (sticky, as /tmp) and the
    // folders above are left alone.
    const fs::path open = dataDir() / "open", shared = dataDir() / "shared";
    fs::create_directories(open / "data");
    fs::create_directories(shared);
    ::chmod(open.c_str(), 0777);
    ::chmod((open / "data").c_str(), 0777);
    ::chmod(shared.c_str(), 01777);
    ASSERT_TRUE(DurableFile::CreateFolders(open / "data"));
    ASSERT_TRUE(DurableFile::CreateFolders(shared));
    const std::pair<fs::path, unsigned> modes[] = {{open / "data", 0700u}, {open, 0777u}, {shared, 01777u}};
    // The wider mask 07777 keeps the sticky bit in view, which is what marks the shared folder.
    for (const auto& [folder, mode] : modes) {
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << folder;
    }
}

}  // namespace

namespace {

class DeviceId : public TestSupport::EngineTest {};

TEST_F(DeviceId, KeptAcrossRunsAndADamagedOneIsReplacedWithTheOldKeptAside) {
    const fs::path file = dataDir() / "device_id";
    const std::string first = SystemInfo::deviceUniqueIdentifier();
    ASSERT_EQ(first.size(), 32u);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(fs::exists(fs::path(file).concat(".tmp")));

    Context::Reset();  // the next run
    // The data path is set again after each Reset and before the id is asked for, so the id comes
    // from the file in this folder.
    Application::SetPersistentDataPath(dataDir());
    EXPECT_EQ(SystemInfo::deviceUniqueIdentifier(), first);

    // The line break is not part of the id: the log message and the getline below show the text
    // without it.
    std::ofstream(file, std::ios::trunc) << "not-an-id\n";
    Context::Reset();
    Application::SetPersistentDataPath(dataDir());
    const std::string replaced = SystemInfo::deviceUniqueIdentifier();
    EXPECT_EQ(replaced.size(), 32u);
    EXPECT_NE(replaced, first);
    EXPECT_TRUE(mLog.Contains("device_id \"not-an-id\" is not a device id; replaced by " + replaced));
    int kept = 0;
    for (auto& entry : fs::directory_iterator(dataDir()))
        if (entry.path().filename().string().starts_with("device_id.damaged-")) {
            std::ifstream in(entry.path());
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line, "not-an-id");
            ++kept;
        }
    // The run with a good id in the file must not set anything aside, so only the damaged one is
    // found.
    EXPECT_EQ(kept, 1);
}

}  // namespace
