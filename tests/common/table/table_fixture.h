#pragma once
// Tables written as real resource files into a fresh resource root.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/engine_fixture.h"

class TableFileTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Resources::SetRoot(mRoot.path());
    }
    // Writes resources/<path>.txt under the test's root.
    void WriteTable(const std::string& path, const std::string& text) {
        const auto file = mRoot.path() / (path + ".txt");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    TestSupport::TempDir mRoot;
};
