#include "engine/core/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Nested(int depth, const std::string& inner = "1") {
    return std::string(size_t(depth), '[') + inner + std::string(size_t(depth), ']');
}

TEST(JsonReader, RefusesDeepNestingBeforeBuildingATree) {
    // Deep enough to overflow the stack when an order-keeping tree is built or copied.
    const std::string hostile = "{\"x\":" + Nested(100000) + ",\"cmd\":\"a\",\"y\":1}";
    EXPECT_TRUE(Engine::ParseJsonOrDiscarded<nlohmann::ordered_json>(hostile).is_discarded());
    EXPECT_TRUE(Engine::ParseJsonOrDiscarded(hostile).is_discarded());
    EXPECT_THROW(Engine::ParseJson<nlohmann::ordered_json>(hostile), nlohmann::ordered_json::parse_error);
    try {
        Engine::ParseJson(Nested(65));
        FAIL() << "65 levels were read";
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_EQ(e.byte, 65u);  // the bracket that went one level too deep
        EXPECT_NE(std::string(e.what()).find("nested deeper than 64"), std::string::npos) << e.what();
    }
}

TEST(JsonReader, ReadsEverythingWithinTheBound) {
    EXPECT_EQ(Engine::ParseJson(Nested(64)).dump(), Nested(64));
    // Brackets inside texts, also after an escaped quote, are not nesting.
    const std::string text = R"({"a":")" + std::string(200, '[') + R"(\"{{{{","b":[{"c":"\\"}]})";
    const auto value = Engine::ParseJsonOrDiscarded<nlohmann::ordered_json>(text);
    ASSERT_FALSE(value.is_discarded());
    EXPECT_EQ(value["b"][0]["c"], "\\");
    EXPECT_EQ(value["a"].get<std::string>().size(), 205u);
    // Plain syntax errors stay what they were.
    EXPECT_TRUE(Engine::ParseJsonOrDiscarded("{\"a\":").is_discarded());
    EXPECT_THROW(Engine::ParseJson("]]]]"), nlohmann::json::parse_error);
    // A number beyond every type is unparsable text too, not another kind of error.
    EXPECT_THROW(Engine::ParseJson<nlohmann::ordered_json>(R"({"wardrobe":[10E10002]})"),
                 nlohmann::ordered_json::parse_error);
    EXPECT_TRUE(Engine::ParseJsonOrDiscarded("[1e999]").is_discarded());
}

}  // namespace
