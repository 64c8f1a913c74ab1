/*
 * Checks the conversion between numbers and text: which texts parse, which are refused, and that
 * formatting gives a short text that parses back to the same value. Parsing returns an optional,
 * empty when the text is not taken whole or does not fit the type. The last test repeats the
 * basics under a locale with a decimal comma, which must change nothing.
 */
#include "engine/core/float_text.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

namespace {

using Engine::FormatShortest;
using Engine::ParseDouble;
using Engine::ParseFloat;

TEST(FloatText, ParsesTheWholeTextOfADecimalNumber) {
    struct Case {
        const char* text;
        double value;
    };
    for (const Case& c : {Case{"0", 0.0}, Case{"-0", -0.0}, Case{"1.5", 1.5}, Case{"-2.25", -2.25}, Case{".5", 0.5},
                          Case{"5.", 5.0}, Case{"2e3", 2000.0}, Case{"2E-3", 0.002}, Case{"1e+2", 100.0},
                          Case{"0.1", 0.1}, Case{"007", 7.0}, Case{"4.9e-324", 4.9e-324}}) {
        SCOPED_TRACE(c.text);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(ParseDouble(c.text).has_value());
        EXPECT_EQ(*ParseDouble(c.text), c.value);
        // 0.0 == -0.0 holds, so the sign of "-0" needs its own check.
        EXPECT_EQ(std::signbit(*ParseDouble(c.text)), std::signbit(c.value));
    }
}

TEST(FloatText, RefusesWhatFromCharsWouldNotTakeWhole) {
    // Many of these begin with a valid number, such as "1e", "1.2.3" or "0x10", and are refused
    // for the characters left over. The last three are well formed but out of range: "1e-999" is
    // refused rather than read as zero.
    for (const char* text : {"",     "-",   ".",   "+1",  " 1", "1 ",      "1e",     "1e+",   "e5",     "1.2.3",
                             "0x10", "1,5", "--1", "abc", "in", "infinit", "nan(1)", "1e999", "-1e999", "1e-999"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDouble(text).has_value());
        EXPECT_FALSE(ParseFloat(text).has_value());
    }
    // Beyond a float, within a double.
    EXPECT_FALSE(ParseFloat("1e39").has_value());
    EXPECT_EQ(ParseDouble("1e39"), 1e39);
}

TEST(FloatText, ReadsInfinityAndNanInAnyCase) {
    EXPECT_EQ(ParseDouble("inf"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseDouble("-Infinity"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(ParseFloat("INF"), std::numeric_limits<float>::infinity());
    ASSERT_TRUE(ParseDouble("NaN").has_value());
    EXPECT_TRUE(std::isnan(*ParseDouble("nan")));
}

// Floats just above 1 are 2^-23 apart, so the midpoint is 1.000000059604644775390625. The text
// lies a hair above it and must round up to 1.00000012. A double drops the final digits and leaves
// an exact tie, which rounds to even and gives 1.0.
TEST(FloatText, ParsesAFloatWithoutRoundingTwice) {
    // Rounded to double first, this text would land halfway between two floats and round again.
    EXPECT_EQ(ParseFloat("1.00000005960464477539062500001"), 1.00000012f);
    EXPECT_EQ(ParseFloat("0.1"), 0.1f);
}

TEST(FloatText, FormatsTheShortestTextThatReadsBack) {
    EXPECT_EQ(FormatShortest(0.1), "0.1");
    // The float needs its own shortest form: widened to double first, 0.1f would print as
    // 0.10000000149011612.
    EXPECT_EQ(FormatShortest(0.1f), "0.1");
    EXPECT_EQ(FormatShortest(2500.0f), "2500");
    EXPECT_EQ(FormatShortest(-1.5), "-1.5");
    EXPECT_EQ(FormatShortest(1e20), "1e+20");
    EXPECT_EQ(FormatShortest(std::numeric_limits<double>::infinity()), "inf");
    EXPECT_EQ(FormatShortest(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(FormatShortest(std::nan("")), "nan");
    // Includes the smallest subnormal and the largest finite double, where a digit too few would
    // read back as another value or out of range.
    for (double v : {1.0 / 3, 123456.789, 5e-324, 1.7976931348623157e308, -0.0}) {
        const std::string text = FormatShortest(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseDouble(text), v);
    }
    // 16777217 is 2^24 + 1, which a float cannot hold, so the literal is already 16777216 and that
    // is what must read back.
    for (float v : {1.0f / 3, 3.4028235e38f, 1e-45f, 16777217.0f}) {
        const std::string text = FormatShortest(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseFloat(text), v);
    }
}

TEST(FloatText, UsesAPointUnderALocaleWithADecimalComma) {
    // A private locale folder: the machine may have no locale but C installed.
    const auto folder = std::filesystem::temp_directory_path() / ("atelier-float-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string build = "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' 2>/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0) << "localedef (Debian package locales) could not build de_DE.UTF-8";
    // Copied into a string because a later setlocale call may overwrite the buffer it returned.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ::setenv("LOCPATH", folder.c_str(), 1);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Proves the comma locale is really in force; under the C locale the checks below would pass
    // without testing anything.
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_EQ(ParseDouble("1.5"), 1.5);
    EXPECT_EQ(ParseFloat("-0.25"), -0.25f);
    EXPECT_FALSE(ParseDouble("1,5").has_value());
    EXPECT_EQ(FormatShortest(1.5), "1.5");
    // The locale belongs to the whole process, so later tests would inherit the comma.
    std::setlocale(LC_NUMERIC, before.c_str());
    ::unsetenv("LOCPATH");
    std::filesystem::remove_all(folder);
}

}  // namespace
