// Test runner, or (with --child) a game process for the crash tests to kill.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/common/net/child_process.h"
#include "tests/support/engine_fixture.h"

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return NetTest::RunChild(argc - 2, argv + 2);
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::StartEveryTestWithAFreshContext();
    return RUN_ALL_TESTS();
}
