/*
 * Checks the result type that holds either a value or an error text. A small digit parser feeds
 * the first test; the others build results directly, to cover a value of the same type as the
 * error, a value that can only be moved, and the void form.
 */
#include "engine/core/expected.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

Engine::Expected<int> ParseDigit(char c) {
    if (c < '0' || c > '9') return Engine::Unexpected(std::string("not a digit: ") + c);
    return c - '0';
}

TEST(Expected, HoldsTheValueOrTheError) {
    auto seven = ParseDigit('7');
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, 7);
    EXPECT_EQ(seven.value_or(-1), 7);

    auto letter = ParseDigit('x');
    ASSERT_FALSE(letter);
    EXPECT_EQ(letter.error(), "not a digit: x");
    EXPECT_EQ(letter.value_or(-1), -1);
    EXPECT_THROW((void)letter.value(), Engine::BadExpectedAccess);
}

TEST(Expected, KeepsValueAndErrorApartWhenTheyShareAType) {
    Engine::Expected<std::string> text = std::string("contents");
    // Unexpected is what marks this text as the error, since the value type is a string too.
    Engine::Expected<std::string> failed = Engine::Unexpected("disk full");
    EXPECT_TRUE(text.has_value());
    EXPECT_EQ(*text, "contents");
    EXPECT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), "disk full");
}

TEST(Expected, MovesOnlyValuesOut) {
    Engine::Expected<std::unique_ptr<int>> owned = std::make_unique<int>(5);
    // The result is cast to an rvalue because a unique_ptr cannot be copied out of it.
    std::unique_ptr<int> taken = std::move(owned).value();
    EXPECT_EQ(*taken, 5);
}

TEST(Expected, VoidResultSaysOnlyWhetherItWorked) {
    Engine::Expected<void> done;
    Engine::Expected<void> refused = Engine::Unexpected("prefs.dat: Permission denied");
    EXPECT_TRUE(done);
    EXPECT_NO_THROW(done.value());
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), "prefs.dat: Permission denied");
    EXPECT_THROW(refused.value(), Engine::BadExpectedAccess);
}

}  // namespace
