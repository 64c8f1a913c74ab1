#pragma once
// Replays a checked-in fuzz corpus (fuzz/corpus/<name>) through a fuzz target's check, so every
// test run keeps what the fuzzers once found.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "tests/support/test_paths.h"

namespace TestSupport {

template <class Check>
void ReplayFuzzCorpus(const char* name, Check check) {
    Engine::Log::SetEcho(false);
    const auto dir = std::filesystem::path(TestSupport::ResourcesDir()).parent_path() / "fuzz/corpus" / name;
    int replayed = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string data = ss.str();
        EXPECT_TRUE(check(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << dir;
}

}  // namespace TestSupport
