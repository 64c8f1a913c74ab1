#pragma once
// Runs the game (or any command) through the shell and keeps what it printed, its exit status and
// the automation driver's state dumps, one JSON object per "{"line":...}" line of output.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace E2E {

struct GameRun {
    int status = -1;
    std::string output;
    std::vector<nlohmann::json> dumps;
};

// `command` should send its standard error to the pipe too (2>&1) when the test reads it.
inline GameRun RunCommand(const std::string& command) {
    GameRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"line\":", 0) == 0) run.dumps.push_back(nlohmann::json::parse(line, nullptr, false));
    return run;
}

// Writes an automation script, one command a line.
inline void WriteScript(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path);
    for (const auto& line : lines) out << line << "\n";
}

}  // namespace E2E
