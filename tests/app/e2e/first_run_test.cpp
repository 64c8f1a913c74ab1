// What a newcomer sees on a first run: the play script from any folder, and a machine without a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 stands both for a shell that could not be started and for a child that did not
// exit normally, so it never equals a real exit code.
struct ShellRun {
    int status = -1;
    std::string output;
};

// The appended redirection folds stderr into the captured text. In a list such as "cd X &&
// play.sh" it binds to the last command only, so an error from cd itself is not in the output.
ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    // pclose returns a wait status, not an exit code: an exit code of 1 arrives as 256 on Linux,
    // and a death by signal has no exit code.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep spaces and dollar signs away from the shell; the path itself must hold no
// single quote.
std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

const fs::path kGame = fs::path(TestSupport::BinaryDir()) / "app" / "atelier";

TEST(FirstRun, WithoutADisplayTheGameSaysSoAndNamesHeadless) {
    TestSupport::TempDir dir;
    // SDL_VIDEODRIVER goes too, since SDL would take its driver from there whatever displays
    // exist.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    // The off-screen driver's GL libraries leak at exit, which is theirs to fix, not this test's concern.
    const ShellRun window = Shell(noDisplay + "ASAN_OPTIONS=detect_leaks=0 " + Quoted(kGame) +
                                  " --frames 2 --data-dir " + Quoted(dir.path() / "a"));
    EXPECT_EQ(window.status, 0) << window.output;
    EXPECT_NE(window.output.find("no display found"), std::string::npos) << window.output;
    EXPECT_NE(window.output.find("--headless plays without a display"), std::string::npos);

    const ShellRun headless =
        Shell(noDisplay + Quoted(kGame) + " --headless --frames 2 --data-dir " + Quoted(dir.path() / "b"));
    EXPECT_EQ(headless.status, 0) << headless.output;
    EXPECT_EQ(headless.output.find("no display found"), std::string::npos) << "headless needs no display";
}

TEST(FirstRun, PlayScriptTakesRelativePathsFromWhereItWasRun) {
    const fs::path root = fs::path(TestSupport::ResourcesDir()).parent_path();
    TestSupport::TempDir dir;
    // The cd happens in the child shell, so the test process keeps its own folder while "saves"
    // and "shot.png" become relative to the temporary one.
    const ShellRun run = Shell("cd " + Quoted(dir.path()) + " && " + Quoted(root / "scripts" / "play.sh") +
                               " --headless --frames 3 --data-dir saves --screenshot shot.png");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("play: building"), std::string::npos) << "the build is announced, not silent";
    EXPECT_TRUE(fs::exists(dir.path() / "shot.png"));
    EXPECT_TRUE(fs::exists(dir.path() / "saves" / "preferences.dat"));
    EXPECT_FALSE(fs::exists(root / "shot.png")) << "nothing lands inside the checkout";
    EXPECT_FALSE(fs::exists(root / "saves"));
}

}  // namespace
