// Replays the checked-in fuzz corpus of the table parser.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "fuzz/table_parser_fuzz.h"

TEST(TableParserCorpus, EveryInputKeepsTheParserInvariants) {
    Engine::Log::SetEcho(false);
    const auto dir = std::filesystem::path(ATELIER_RESOURCES_DIR).parent_path() / "fuzz/corpus/table_parser";
    int replayed = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string data = ss.str();
        EXPECT_TRUE(Fuzz::TableParser(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << dir;
}
