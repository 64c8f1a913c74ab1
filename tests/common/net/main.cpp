// Test runner, or (with --child) a game process for the crash tests to kill.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/net/child_process.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return NetTest::RunChild(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
