// The automation driver, run as a real child process on a test scene.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/app/automation/test_scene.h"
#include "tests/support/engine_fixture.h"

namespace {

// Absolute path of this test binary, set by main before any test runs. Drive starts the same
// binary again with --drive, so the driver and the checks live in one executable.
std::string gSelf;

// What one child run left behind. The status stays -1 when the child was ended by a signal, which
// keeps it apart from the exit codes 0, 1 and 2 the tests expect.
struct DriverRun {
    int status = -1;
    std::vector<nlohmann::json> dumps;
    std::vector<std::string> otherLines;
    std::string errors;
};

class ScriptRunner : public ::testing::Test {
protected:
    // Writes the script to a file, runs it in a child and splits what the child printed: JSON
    // objects become dumps, the rest plain lines. Calls within one test share the data folder, so
    // preferences saved by one run are there for the next.
    DriverRun Drive(const std::string& script) {
        const auto file = mDir.path() / "script.txt";
        // The temporary stream closes at the end of the statement, so the script is fully written
        // before the child opens it.
        std::ofstream(file) << script;
        const auto errFile = mDir.path() / "stderr.txt";
        const auto data = mDir.path() / "data";
        const std::string cmd = gSelf + " --drive " + file.string() + " " + data.string() + " 2>" + errFile.string();
        DriverRun run;
        FILE* out = ::popen(cmd.c_str(), "r");
        EXPECT_NE(out, nullptr);
        std::string text;
        char buf[4096];
        // Reads until the child's output ends; pclose closes the pipe, so calling it earlier would
        // cut off a child still writing.
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, out)) > 0;) text.append(buf, n);
        const int status = ::pclose(out);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // A malformed dump makes parse throw, which gtest reports as a failure of the running
            // test.
            if (!line.empty() && line[0] == '{')
                run.dumps.push_back(nlohmann::json::parse(line));
            else
                run.otherLines.push_back(line);
        }
        std::ifstream err(errFile);
        std::stringstream ss;
        ss << err.rdbuf();
        run.errors = ss.str();
        return run;
    }
    TestSupport::TempDir mDir;
};

// The counter goes 0, 1, 2 by two presses, then 12 by the Yes button after the first dump. The
// part after the restart finds 12 only if the count went through the preferences file.
TEST_F(ScriptRunner, DrivesTheSceneAcrossARestartAndDumpsItsState) {
    const DriverRun run = Drive(
        "# counter, board and message box\n"
        "expect Canvas/Counter 0\n"
        "press Canvas/Add\n"
        "press \"Canvas/Add\"\n"
        "expect Canvas/Counter 2\n"
        "tap 3 4\n"
        "drag 0 0 2 0\n"
        "tap-at 60 240\n"
        "press Canvas/Ask\n"
        "dump\n"
        "wait-seconds 0.3\n"
        "press MessageBox/Panel/ButtonYes\n"
        "wait-seconds 0.5\n"
        "restart\n"
        "\n"
        "wait-scene TestScene\n"
        "expect Canvas/Counter 12\n"
        "dump\n");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.dumps.size(), 2u) << run.errors;
    const auto& before = run.dumps[0];
    // Comment lines count too: the dump is the tenth line with the leading "#" line included.
    EXPECT_EQ(before["line"], 10);
    EXPECT_EQ(before["scene"], "TestScene");
    EXPECT_EQ(before["message_box"], "Add ten?");
    // The board takes clicks and drags, so the drag released over it also clicks (at "2,0").
    EXPECT_EQ(before["test"]["taps"], nlohmann::json({"3,4", "2,0", "0,0"}));
    EXPECT_EQ(before["test"]["drags"], nlohmann::json({"0,0>2,0"}));
    EXPECT_EQ(before["preferences"]["count"], 2);

    const auto& after = run.dumps[1];
    EXPECT_NE(after["test"]["pid"], before["test"]["pid"]);  // a new process
    // Taps live in the memory of the process and start empty again, while the count below comes
    // from the file.
    EXPECT_EQ(after["test"]["taps"], nlohmann::json::array());
    EXPECT_TRUE(after["message_box"].is_null());
    EXPECT_EQ(after["preferences"]["count"], 12);
    EXPECT_LT(after["frame"].get<int>(), before["frame"].get<int>());
}

// Status 2 means a line could not be carried out, 1 that it ran and what it waited for or expected
// did not hold. No case may change the saved counter, as they all share one data folder and one of
// them expects it to show 0.
TEST_F(ScriptRunner, BadLinesStopTheRunWithTheirLineNumber) {
    const struct {
        const char* script;
        int status;
        const char* message;
    } cases[] = {
        {"wait-frames 1\njump 3\ndump\n", 2, "script.txt:2: unknown command \"jump\""},
        {"press Canvas/Nope\ndump\n", 2, "script.txt:1: no object at Canvas/Nope"},
        {"expect Canvas/Counter 5\ndump\n", 1, "script.txt:1: expected Canvas/Counter to show \"5\", it shows \"0\""},
        {"tap-at 10\n", 2, "script.txt:1: tap-at takes 2 arguments"},
        {"tap 9 9\n", 2, "script.txt:1: no board cell (9, 9)"},
        {"wait-frames x\n", 2, "script.txt:1: \"x\" is not a whole number"},
        {"press Canvas/Ask\npress Canvas/Add\n", 2, "script.txt:2: Canvas/Add is covered by MessageBox/Mask"},
        {"press Canvas/List/Content/Row4\n", 2, "script.txt:1: Canvas/List/Content/Row4 is clipped by Canvas/List"},
        {"press Canvas/Away\n", 2, "script.txt:1: Canvas/Away is off screen"},
        {"scroll Canvas/Add 0 100\n", 2, "script.txt:1: Canvas/Add does not scroll"},
        {"wait-scene MainScene 0\ndump\n", 1,
         "script.txt:1: the scene is still \"TestScene\", not \"MainScene\", after 0 s"},
        {"wait-scene\n", 2, "script.txt:1: wait-scene takes a scene name and at most seconds"},
    };
    for (auto& c : cases) {
        const DriverRun run = Drive(c.script);
        EXPECT_EQ(run.status, c.status) << c.script;
        EXPECT_NE(run.errors.find(c.message), std::string::npos) << c.script << "\n" << run.errors;
        EXPECT_TRUE(run.dumps.empty()) << c.script;
    }
}

// The view shows 180 of the content's 360 units. At the start that is rows 0 to 2; scrolled by 150
// it is the stretch from 150 to 330, which holds rows 3 and 4 whole and leaves row 1 (60 to 120)
// outside.
TEST_F(ScriptRunner, ScriptsScrollToWhatTheyPress) {
    const DriverRun run = Drive(
        "press Canvas/List/Content/Row1\n"
        "scroll Canvas/List 0 150\n"
        "press Canvas/List/Content/Row4\n"
        "press Canvas/List/Content/Row3\n"
        "dump\n"
        "press Canvas/List/Content/Row1\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errors.find("script.txt:6: Canvas/List/Content/Row1 is clipped by Canvas/List"), std::string::npos)
        << run.errors;
    ASSERT_EQ(run.dumps.size(), 1u) << run.errors;
    // Scrolling started on a row and tapped nothing.
    EXPECT_EQ(run.dumps[0]["test"]["taps"], nlohmann::json({"row1", "row4", "row3"}));
}

// Status 0 and the dump on the next line show that the script goes on past the screenshot.
TEST_F(ScriptRunner, AMissingScreenshotIsALineNotAFailure) {
    const DriverRun run = Drive("screenshot " + (mDir.path() / "shot.png").string() + "\ndump\n");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.dumps.size(), 1u);
}

}  // namespace

// The --drive check comes before gtest is set up, so a child runs the script and no tests. Its
// argv[0] is already absolute, which lets a restart launch it again from there.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--drive") return AutomationTest::Drive(argv[0], argv[2], argv[3]);
    gSelf = std::filesystem::absolute(argv[0]).string();
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::StartEveryTestWithAFreshContext();
    return RUN_ALL_TESTS();
}
