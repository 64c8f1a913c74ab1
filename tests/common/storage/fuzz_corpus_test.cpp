// Replays the checked-in fuzz corpora of the encrypted file reader and of Base64.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "fuzz/base64_fuzz.h"
#include "fuzz/encrypted_file_fuzz.h"

namespace {
template <class Body>
void Replay(const char* name, Body body) {
    Engine::Log::SetEcho(false);
    const auto dir = std::filesystem::path(ATELIER_RESOURCES_DIR).parent_path() / "fuzz/corpus" / name;
    int replayed = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        const std::string data = ss.str();
        EXPECT_TRUE(body(reinterpret_cast<const uint8_t*>(data.data()), data.size())) << entry.path();
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no corpus in " << dir;
}
}  // namespace

TEST(FuzzCorpus, EncryptedFileInputsReadBackConsistently) { Replay("encrypted_file", Fuzz::EncryptedFile); }
TEST(FuzzCorpus, Base64InputsRoundTrip) { Replay("base64", Fuzz::Base64); }
