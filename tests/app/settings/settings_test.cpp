#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "app/settings.h"
#include "tests/support/test_world.h"

namespace {

TEST(Settings, PackagedFileLoadsAndNamesTheEmbeddedServer) {
    const auto s = App::LoadSettings(std::filesystem::path(ATELIER_RESOURCES_DIR) / "settings.json");
    EXPECT_FALSE(s.cipherKey.empty());
    EXPECT_GT(s.frameRate, 0);
    auto copy = s;
    copy.ResolveEmbedded("http://127.0.0.1:4242");
    EXPECT_EQ(copy.endpoints.game.rfind("http://127.0.0.1:4242", 0), 0u) << copy.endpoints.game;
    EXPECT_EQ(copy.endpoints.version.find("{embedded}"), std::string::npos);
}

TEST(Settings, BadFilesNameTheMemberAtFault) {
    const std::vector<std::pair<std::string, std::string>> cases = {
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
            ADD_FAILURE() << text << " was accepted";
        } catch (const App::SettingsError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("test.json: ", 0), 0u) << e.what();
        }
    }
}

struct Run {
    int status;
    std::string output;
};

Run Atelier(const std::string& arguments) {
    const std::string command = std::string(ATELIER_BINARY_DIR) + "/app/atelier " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string output;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(Executable, RunsFramesHeadlessAndRejectsBadSettingsWithStatusTwo) {
    TestSupport::TempDir dir;
    const auto data = (dir.path() / "data").string();
    auto ok = Atelier("--headless --frames 5 --data-dir " + data);
    EXPECT_EQ(ok.status, 0) << ok.output;

    auto missing = Atelier("--headless --frames 1 --settings " + (dir.path() / "none.json").string());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.output.find("cannot read the settings file"), std::string::npos) << missing.output;

    std::ofstream(dir.path() / "bad.json") << R"({"frame_rate": -1})";
    auto bad = Atelier("--headless --frames 1 --settings " + (dir.path() / "bad.json").string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("frame_rate"), std::string::npos) << bad.output;

    auto version = Atelier("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("atelier ", 0), 0u) << version.output;
}

}  // namespace
