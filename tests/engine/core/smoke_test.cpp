/*
 * Checks that a fresh engine world starts without root objects.
 */
#include "tests/support/test_world.h"
class Smoke : public TestSupport::EngineTest {};
TEST_F(Smoke, Builds) { EXPECT_EQ(Engine::World::Get().rootObjects().size(), 0u); }
