#pragma once
// Fixture for tests that touch the engine: a fresh persistent-data folder, the packaged resources,
// quiet standard error, and a fresh engine context (a stepped clock at time zero, an empty world
// and preferences store), torn down after the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/engine.h"

namespace TestSupport {

// A fresh, empty folder under the system's temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Captures every engine log entry while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    struct Entry {
        Engine::LogLevel level;
        std::string text;
    };
    const std::vector<Entry>& entries() const { return mEntries; }
    std::vector<std::string> errors() const;
    std::vector<std::string> infos() const;
    bool Contains(const std::string& fragment) const;
    void Clear() { mEntries.clear(); }

private:
    int mId;
    std::vector<Entry> mEntries;
};

// Every test of the binary starts on a fresh engine context (the test runner's main installs it).
void StartEveryTestWithAFreshContext();

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `n` frames of the stepped clock (each `step` seconds).
    void RunFrames(int n, double step = 1.0 / 60.0);
    const std::filesystem::path& dataDir() const { return mDir.path(); }

    TempDir mDir;
    LogCapture mLog;
};

}  // namespace TestSupport
