// The test runner of every test binary without a main of its own.
#include <gtest/gtest.h>

#include "tests/support/engine_fixture.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestSupport::StartEveryTestWithAFreshContext();
    return RUN_ALL_TESTS();
}
