/*
 * Checks the settings reader twice over: by calling the parser directly, and by running the built
 * game through a shell. The direct tests feed JSON text to the parser and look at the values, the
 * warnings or the SettingsError that come back. The executable test writes settings files into a
 * temporary folder and reads the exit status and the merged output. Between them they fix one
 * distinction: a bad value or an unreadable file stops the game with status 2, while an unknown
 * member only produces a warning.
 */
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "app/settings.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/test_paths.h"

namespace {

TEST(Settings, PackagedFileLoadsAndNamesTheEmbeddedServer) {
    const auto s = App::LoadSettings(std::filesystem::path(TestSupport::ResourcesDir()) / "settings.json");
    EXPECT_FALSE(s.cipherKey.empty());
    EXPECT_GT(s.frameRate, 0);
    // Resolving rewrites the endpoints in place, so it is done on a copy.
    auto copy = s;
    copy.ResolveEmbedded("http://127.0.0.1:4242");
    EXPECT_EQ(copy.endpoints.game.rfind("http://127.0.0.1:4242", 0), 0u) << copy.endpoints.game;
    EXPECT_EQ(copy.endpoints.version.find("{embedded}"), std::string::npos);
}

// A complete set of the endpoints required when is_test is off, without outer braces, so that a
// case built on it fails for its own fault and not for a missing endpoint.
const std::string kEndpoints =
    R"("endpoints": {"game": "http://h/game", "version": "http://h/v", "config": "http://h/c", "notice_image": "x"})";

TEST(Settings, BadFilesNameTheMemberAtFault) {
    // Cases without kEndpoints also pin the order of checks: a wrong type or a zero window width
    // is reported although the endpoints are missing too. 4294967297 is 2^32 + 1, which would pass
    // as a width of 1 if it were cut to 32 bits. 12345 has the right type for a channel, so it is
    // refused by value, unlike 2.5.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}", "nested deeper than 64"},
        {R"({"frame_rate": 1e999})", "number overflow"},
        {R"({"frame_rate": 8e21})", "\"frame_rate\" has the wrong type"},
        {R"({"channel": 2.5})", "\"channel\" has the wrong type"},
        {R"({"window": {"width": 4294967297}})", "\"window.width\" has the wrong type"},
        {"{" + kEndpoints + R"(, "frame_rate": 100000})", "\"frame_rate\" must be between 1 and 1000"},
        {"{" + kEndpoints + R"(, "request_timeout_seconds": 0})", "\"request_timeout_seconds\" must be between"},
        {"{" + kEndpoints + R"(, "channel": 12345})", "\"channel\" 12345 is not a known"},
        {"{" + kEndpoints + R"(, "publish_type": 7})", "\"publish_type\" must be between 0 and 1"},
        {R"({"endpoints": {"game": "http://h/game"}})", "\"endpoints.version\" is missing"},
        {"{}", "\"endpoints.game\" is missing"},
        {"{" + kEndpoints + R"(, "is_test": true})", "\"endpoints.test\" is missing"},
        {"{", "not valid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"frame_rate": "fast"})", "\"frame_rate\" has the wrong type"},
        {R"({"endpoints": {"game": 3}})", "\"endpoints.game\" has the wrong type"},
        {R"({"keys": "secret"})", "\"keys\" must be an object"},
        {R"({"window": {"width": 0}})", "window size must be positive"},
    };
    for (auto& [text, message] : cases) {
        try {
            App::ParseSettings(text, "test.json");
            // Records the failure and goes on, so one accepted input does not hide the cases after
            // it. An exception of another type is not caught here and fails the test at once.
            ADD_FAILURE() << text << " was accepted";
        } catch (const App::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            // The name passed to the parser must open the message, so the player can tell which
            // file is at fault.
            EXPECT_EQ(std::string(e.what()).rfind("test.json: ", 0), 0u) << e.what();
        }
    }
}

TEST(Settings, UnknownMembersAreNamedAndTheRestIsRead) {
    const auto s = App::ParseSettings(
        "{" + kEndpoints + R"(, "frame_rat": 30, "window": {"widht": 9}, "dev_server": {"redeem": 1, "idel": 0}})",
        "test.json");
    // The misspelt "frame_rat" does not reach the field: 60 is the default, not the 30 in the
    // text.
    EXPECT_EQ(s.frameRate, 60);
    // Compares the full list, so an extra warning fails as well. The order is alphabetical by
    // dotted path, not the order of the text, where "frame_rat" comes before "dev_server". The
    // correctly spelt "redeem" gives no warning.
    EXPECT_EQ(s.warnings, (std::vector<std::string>{"test.json: unknown member \"dev_server.idel\" ignored",
                                                    "test.json: unknown member \"frame_rat\" ignored",
                                                    "test.json: unknown member \"window.widht\" ignored"}));
    EXPECT_TRUE(
        App::LoadSettings(std::filesystem::path(TestSupport::ResourcesDir()) / "settings.json").warnings.empty());
}

struct Run {
    int status;
    std::string output;
};

// Arguments go to the shell as written, without quoting, so the paths put into them must not
// contain spaces or other shell characters.
Run Atelier(const std::string& arguments) {
    const std::string command = std::string(TestSupport::BinaryDir()) + "/app/atelier " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    // A child ended by a signal yields -1, which cannot be mistaken for the status 2 of refused
    // settings.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Executable, RunsFramesHeadlessAndRejectsBadSettingsWithStatusTwo) {
    TestSupport::TempDir dir;
    const auto data = (dir.path() / "data").string();
    // The --frames limit makes the game end by itself; without it the read loop would wait for as
    // long as the game ran.
    auto ok = Atelier("--headless --frames 5 --data-dir " + data);
    EXPECT_EQ(ok.status, 0) << ok.output;

    auto missing = Atelier("--headless --frames 1 --settings " + (dir.path() / "none.json").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("cannot read the settings file"), std::string::npos) << missing.output;

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the game opens it.
    std::ofstream(dir.path() / "bad.json") << R"({"frame_rate": -1})";
    auto bad = Atelier("--headless --frames 1 --settings " + (dir.path() / "bad.json").string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("frame_rate"), std::string::npos) << bad.output;

    auto folder = Atelier("--headless --frames 1 --settings " + dir.path().string());
    EXPECT_EQ(folder.status, 2);
    EXPECT_NE(folder.output.find("is a folder, not a settings file"), std::string::npos) << folder.output;

    std::ifstream packaged(std::filesystem::path(TestSupport::ResourcesDir()) / "settings.json");
    std::string text((std::istreambuf_iterator<char>(packaged)), std::istreambuf_iterator<char>());
    // Turns "{..." into "{"fram_rate": 30,...". The trailing comma is valid JSON only because the
    // packaged object has further members after it.
    text.insert(text.find('{') + 1, "\"fram_rate\": 30,");
    std::ofstream(dir.path() / "typo.json") << text;
    auto typo =
        Atelier("--headless --frames 2 --data-dir " + data + " --settings " + (dir.path() / "typo.json").string());
    // Status 0 shows that a misspelt member is a warning and not a refusal, unlike the three runs
    // above.
    EXPECT_EQ(typo.status, 0) << typo.output;
    EXPECT_NE(typo.output.find("unknown member \"fram_rate\" ignored"), std::string::npos) << typo.output;

    auto version = Atelier("--version");
    EXPECT_EQ(version.status, 0);
    // Only the start is compared, so a change of version number does not break the test.
    EXPECT_EQ(version.output.rfind("atelier ", 0), 0u) << version.output;
}

}  // namespace
