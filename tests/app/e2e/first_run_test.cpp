// What a newcomer sees on a first run: the play script from any folder, and a machine without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// What a shell command left behind. A status of -1 stands for no exit code at all: the pipe never
// opened or the command ended on a signal. A test that expects 0 or 1 fails on it.
struct ShellRun {
    int status = -1;
    std::string output;
};

// Runs one command line and blocks until it ends. The appended redirect binds to the last command
// of the line, which is the one under test in both kinds of call here.
ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    // Reading to the end comes first: closing the pipe early could stop a command that is still
    // printing.
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep spaces and dollar signs in a path from the shell. The path must not hold a
// single quote itself.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

const fs::path kGame = fs::path(TestSupport::BinaryDir()) / "app" / "atelier";

TEST(FirstRun, WithoutADisplayTheGameSaysWhatItFoundAndNamesHeadless) {
    TestSupport::TempDir dir;
    // Takes away whatever display the machine running the test has. The trailing space matters,
    // since assignments and the program are appended to this env call; env unsets first and
    // assigns afterwards, so the second case gets its DISPLAY back.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    // A display number no Xvfb of this machine's tests reaches: they count up from :0.
    const struct {
        std::string env, said;
    } cases[] = {
        {"", "DISPLAY and WAYLAND_DISPLAY are unset"},
        {"DISPLAY=:9977 ", "DISPLAY=:9977 cannot be opened"},
    };
    // Gives each case its own data folder, 0 and then 1, so the second run is a first run too.
    int run = 0;
    for (const auto& c : cases) {
        // The off-screen driver's GL libraries leak at exit, which is theirs to fix, not this test's concern.
        const ShellRun window = Shell(noDisplay + c.env + "ASAN_OPTIONS=detect_leaks=0 " + Quoted(kGame) +
                                      " --frames 2 --data-dir " + Quoted(dir.path() / std::to_string(run++)));
        // Finding no display is not a failure: the game still plays its two frames and exits with
        // 0.
        EXPECT_EQ(window.status, 0) << window.output;
        EXPECT_NE(window.output.find("no display found (" + c.said + ")"), std::string::npos) << window.output;
        EXPECT_NE(window.output.find("--headless plays without a display"), std::string::npos);
    }

    // The leak setting is left out here, as it is meant for the window runs alone.
    const ShellRun headless =
        Shell(noDisplay + Quoted(kGame) + " --headless --frames 2 --data-dir " + Quoted(dir.path() / "headless"));
    EXPECT_EQ(headless.status, 0) << headless.output;
    EXPECT_EQ(headless.output.find("no display found"), std::string::npos) << "headless needs no display";
}

// play.sh in a small copy of the checkout whose setup and build steps only print what a build prints,
// starting the game this build made: the script's own work is tested without building from a test.
class PlayScript : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root() / "scripts");
        fs::create_directories(root() / "build" / "dev" / "app");
        fs::create_directories(here());
        // The real script is copied, not stubbed. Play runs it by its path, so the copy needs the
        // execute bit the original has.
        fs::copy_file(fs::path(TestSupport::SourceDir()) / "scripts" / "play.sh", root() / "scripts" / "play.sh");
        Script("setup.sh", "exit 0");
        // The link target has to be absolute, because a relative one would be looked up from the
        // link's own folder.
        fs::create_symlink(kGame, root() / "build" / "dev" / "app" / "atelier");
    }
    // Writes an executable stub, replacing one of the same name. The unnamed stream closes at the
    // end of its statement, so the text is on file before the mode is set and the stub is run.
    void Script(const std::string& name, const std::string& body) {
        const fs::path file = root() / "scripts" / name;
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    // The cd happens in the shell that popen starts, so the test's own working folder stays as it
    // is.
    ShellRun Play(const std::string& args) {
        return Shell("cd " + Quoted(here()) + " && " + Quoted(root() / "scripts" / "play.sh") + " " + args);
    }
    fs::path root() const { return mDir.path() / "checkout"; }
    fs::path here() const { return mDir.path() / "elsewhere"; }

    TestSupport::TempDir mDir;
};

TEST_F(PlayScript, ShowsTheBuildsProgressAndTakesRelativePathsFromWhereItWasRun) {
    // The stub exits with 3 unless its first argument is dev, so a build asked for under another
    // name would not pass as a good one.
    Script("build.sh",
           "[ \"$1\" = dev ] || exit 3\n"
           "echo '[1/2] Building CXX object app/main.cpp.o'\n"
           "echo '[2/2] Linking CXX executable app/atelier'");
    const ShellRun run = Play("--headless --frames 3 --data-dir saves --screenshot shot.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("play: building [2/2]"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Linking CXX"), std::string::npos) << "the build's own lines go to its log";
    EXPECT_TRUE(fs::exists(here() / "shot.png"));
    EXPECT_TRUE(fs::exists(here() / "saves" / "preferences.dat"));
    EXPECT_FALSE(fs::exists(root() / "shot.png")) << "nothing lands inside the checkout";
    EXPECT_FALSE(fs::exists(root() / "saves"));
}

TEST_F(PlayScript, AFailedBuildShowsItsLastLinesAndStartsNoGame) {
    Script("build.sh",
           "echo '[1/2] Building CXX object app/main.cpp.o'\n"
           "echo 'app/main.cpp:3:1: error: expected unqualified-id'\n"
           "exit 1");
    const ShellRun run = Play("--headless --frames 3 --data-dir saves");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("app/main.cpp:3:1: error: expected unqualified-id"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("play: the build failed"), std::string::npos) << run.output;
    // The test above finds preferences in this folder after a start, so its absence shows that the
    // game never ran.
    EXPECT_FALSE(fs::exists(here() / "saves")) << "the game did not start";
}

}  // namespace
