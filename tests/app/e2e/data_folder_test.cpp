// The data folder as the real executable leaves it: the player's alone whatever the umask, and a
// folder or accounts database the game cannot use named on the start screen.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// The script lies beside the data folder and not in it, so a walk through that folder meets what
// the game wrote there and no file of the test's.
class DataFolder : public ::testing::Test {
protected:
    // The game's output and exit status for a script of `lines` on `data`.
    std::pair<int, std::string> Play(const fs::path& data, const std::vector<std::string>& lines,
                                     std::vector<std::string> flags = {}) {
        const fs::path script = mDir.path() / "script.txt";
        {
            std::ofstream out(script, std::ios::trunc);
            for (const auto& l : lines) out << l << "\n";
        }
        std::vector<std::string> args = {"--headless", "--data-dir", data.string(), "--script", script.string()};
        args.insert(args.end(), flags.begin(), flags.end());
        TestSupport::ChildProcess game(std::string(TestSupport::BinaryDir()) + "/app/atelier", args,
                                       {.quietStderr = true});
        std::string output;
        for (const auto& line : game.ReadLines(SIZE_MAX)) output += line + "\n";
        const int status = game.Wait();
        // An end by signal becomes -1, which no normal exit status (0 to 255) can be.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
    }

    TestSupport::TempDir mDir;
};

TEST_F(DataFolder, EverythingInItIsTheUsersAloneWhateverTheUmask) {
    const fs::path data = mDir.path() / "new" / "data";
    // The child inherits the umask, and with 0 nothing is masked: the modes found are those the
    // game asked for. It is restored right after the run, before the ASSERT that could leave the
    // test early.
    const mode_t old = ::umask(0);
    const auto [status, output] =
        Play(data, {"wait-scene MainScene", "tap 2 4", "tap 2 4", "wait-frames 30", "restart", "wait-scene MainScene"});
    ::umask(old);
    ASSERT_EQ(status, 0) << output;
    std::vector<std::string> seen;
    for (auto it = fs::recursive_directory_iterator(data); it != fs::recursive_directory_iterator(); ++it) {
        struct stat st {};
        // lstat does not follow links, so a link is judged by its own mode and not by its
        // target's.
        ASSERT_EQ(::lstat(it->path().c_str(), &st), 0);
        const unsigned mode = st.st_mode & 0777;
        EXPECT_EQ(mode, S_ISDIR(st.st_mode) ? 0700u : 0600u) << it->path();
        seen.push_back(it->path().filename().string());
    }
    // The loop above would pass on an empty folder, so the expected names must have been met.
    for (const char* name :
         {"preferences.dat", "NET_WORK.txt", "device_id", "dev_server_port", "dev_server.db", "bundles"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
    // The recursive walk yields what is below the folder but not the folder itself.
    struct stat st {};
    ASSERT_EQ(::stat(data.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(DataFolder, AnAccountsDatabaseThatCannotBeOpenedIsNamedNotANetworkError) {
    for (const auto& [flags, text] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{}, "The game's own server cannot open its accounts database"},
             {{"--language", "ChineseSimplified"}, "游戏内置服务器无法打开账户数据库"}}) {
        SCOPED_TRACE(text);
        // The number of flags, 0 or 2, names the folder, so the two languages use "data0" and
        // "data2" and share nothing.
        const fs::path data = mDir.path() / ("data" + std::to_string(flags.size()));
        // A folder with something in it stands where the database file belongs, so it can neither
        // be opened as a file nor removed by a plain delete. The last check of the loop makes sure
        // the game left it there.
        fs::create_directories(data / "dev_server.db" / "in the way");
        const auto [status, output] =
            Play(data, {"wait-seconds 1.5", "expect StartCanvas/LoginText " + text, "dump"}, flags);
        EXPECT_EQ(status, 0) << output;
        EXPECT_TRUE(fs::is_directory(data / "dev_server.db" / "in the way"));
    }
}

TEST_F(DataFolder, AFolderThatCannotBeWrittenIsNamedAndTheGameStillStarts) {
    // No folder can be made below a plain file, not even by root, whom permission bits would not
    // stop.
    std::ofstream(mDir.path() / "a file") << "not a folder";
    const auto [status, output] =
        Play(mDir.path() / "a file" / "data",
             {"wait-seconds 1.5", "expect StartCanvas/LoginText The game cannot write to its data folder", "dump"});
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("\"scene\":\"StartScene\""), std::string::npos) << output;
}

}  // namespace
