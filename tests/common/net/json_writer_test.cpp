/*
 * Checks the exact text that JsonWriter::Write makes from nlohmann values: strings escaped to
 * plain ASCII, no spaces between tokens, and members in the order the value itself holds them.
 * Some checks also parse the output again, to show that nothing is lost on the way.
 */
#include "common/net/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Common::Net::JsonWriter;
using nlohmann::ordered_json;

TEST(JsonWriterTest, StringsAreEscapedToPlainAscii) {
    // Invalid UTF-8 gives one U+FFFD per bad byte: the cut E4 B8 gives two, the encoded surrogate
    // ED A0 80 gives three. The string with a zero byte needs its length passed, or it would end
    // at "nul".
    const std::pair<std::string, std::string> cases[] = {
        {"", R"("")"},
        {"plain text ~!", R"("plain text ~!")"},
        {"quote \" backslash \\ slash /", R"("quote \" backslash \\ slash /")"},
        {"\n\t\r\f\b", R"("\n\t\r\f\b")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1F\x7F", R"("\u0001\u001F\u007F")"},
        {"é", R"("\u00E9")"},
        {"中文", R"("\u4E2D\u6587")"},
        {"\xEF\xBB\xBF", R"("\uFEFF")"},
        {"😀", R"("\uD83D\uDE00")"},  // beyond U+FFFF: the surrogate pair
        {"\xF4\x8F\xBF\xBF", R"("\uDBFF\uDFFF")"},
        {"bad \xFF byte", R"("bad \uFFFD byte")"},
        {"cut \xE4\xB8", R"("cut \uFFFD\uFFFD")"},
        {"overlong \xC0\xAF", R"("overlong \uFFFD\uFFFD")"},
        {"surrogate \xED\xA0\x80", R"("surrogate \uFFFD\uFFFD\uFFFD")"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string written = JsonWriter::Write(ordered_json(text));
        EXPECT_EQ(written, expected) << text;
        for (unsigned char c : written) EXPECT_TRUE(c >= 0x20 && c <= 0x7E) << text;
    }
}

TEST(JsonWriterTest, ValidTextReadsBackUnchanged) {
    // All of these are valid UTF-8; a bad byte would come back as U+FFFD and could not match.
    for (const std::string text : {"a\"b\\c", "\n\t\x01\x7F", "é中文😀", "\xEF\xBB\xBF"})
        EXPECT_EQ(ordered_json::parse(JsonWriter::Write(ordered_json(text))).get<std::string>(), text);
}

TEST(JsonWriterTest, CompactWithMembersInInsertionOrder) {
    ordered_json record;
    record["zeta"] = 1;
    record["alpha"] = -5;
    // This is 2^64 - 1, the largest uint64_t: too big for a signed 64-bit integer, and a double
    // would round it.
    record["big"] = uint64_t(18446744073709551615ull);
    record["user_id"] = nullptr;
    record["ok"] = true;
    record["no"] = false;
    record["ratio"] = 0.5;
    record["list"] = ordered_json::array({1, "two", ordered_json::object(), ordered_json::array()});
    record["nested"]["b"] = "x";
    record["nested"]["a"] = "y";
    EXPECT_EQ(JsonWriter::Write(record),
              R"({"zeta":1,"alpha":-5,"big":18446744073709551615,"user_id":null,"ok":true,"no":false,)"
              R"("ratio":0.5,"list":[1,"two",{},[]],"nested":{"b":"x","a":"y"}})");
    EXPECT_EQ(JsonWriter::Write(ordered_json::parse(JsonWriter::Write(record))), JsonWriter::Write(record));
}

TEST(JsonWriterTest, KeysAreEscapedLikeValues) {
    ordered_json record;
    record["k\"é"] = "v";
    EXPECT_EQ(JsonWriter::Write(record), R"({"k\"\u00E9":"v"})");
    EXPECT_EQ(JsonWriter::Write(nlohmann::json{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");  // a plain json sorts
}

}  // namespace
