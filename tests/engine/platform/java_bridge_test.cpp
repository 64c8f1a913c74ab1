/*
 * Checks that a Java bridge can be installed for a scope, and that the fake bridge answers from a
 * script while logging what it was asked. With no scope open the desktop has no current bridge, so
 * callers must expect null.
 */
#include <gtest/gtest.h>

#include "engine/platform/java_bridge_fake.h"

using namespace Engine;

namespace {

TEST(JavaBridge, DesktopHasNone) { EXPECT_EQ(JavaBridge::Current(), nullptr); }

TEST(JavaBridge, ScopedBridgeInstallsAndRestores) {
    FakeJavaBridge outer, inner;
    {
        ScopedJavaBridge a(&outer);
        {
            // Scopes nest: leaving b brings back outer rather than null, so they must end in the
            // reverse order of their creation.
            ScopedJavaBridge b(&inner);
            EXPECT_EQ(JavaBridge::Current(), &inner);
        }
        EXPECT_EQ(JavaBridge::Current(), &outer);
    }
    EXPECT_EQ(JavaBridge::Current(), nullptr);
}

TEST(FakeJavaBridge, AnswersWhatItWasToldAndRecordsEveryRequest) {
    FakeJavaBridge fake;
    fake.AddStaticObject("a.Player", "activity")
        .Answer("a.Util", "name", "Pixel")
        .Answer("a.Util", "nothing", std::nullopt);
    fake.Throw("a.Util", "boom", "java.lang.SecurityException: denied");

    // Scripting any member makes its class findable; a.Missing was never mentioned, so looking it
    // up yields nothing.
    auto util = fake.FindClass("a.Util");
    auto player = fake.FindClass("a.Player");
    ASSERT_TRUE(util && player);
    EXPECT_FALSE(fake.FindClass("a.Missing"));
    auto activity = fake.GetStaticObjectField(*player, "activity");
    ASSERT_TRUE(activity);
    EXPECT_FALSE(fake.GetStaticObjectField(*player, "other"));

    EXPECT_EQ(fake.CallStaticString(*util, "name", {*activity, std::string("x"), 7}).value, "Pixel");
    EXPECT_EQ(fake.CallStaticString(*util, "nothing", {}).value, std::nullopt);
    const auto boom = fake.CallStaticString(*util, "boom", {});
    EXPECT_TRUE(boom.threw());
    EXPECT_EQ(*boom.exception, "java.lang.SecurityException: denied");
    // A method without a scripted answer behaves like one that throws.
    EXPECT_TRUE(fake.CallStaticVoid(*util, "unknown", {}).threw());
    EXPECT_EQ(fake.CallStaticVoid(*util, "name", {}).value, std::nullopt);  // a void call gives nothing back

    // Lookups that fail are logged too, in call order. An object prints as its class and field, a
    // string in quotes and a number bare.
    const std::vector<std::string> expected = {
        "class a.Util",          "class a.Player",
        "class a.Missing",       "field a.Player.activity",
        "field a.Player.other",  "call a.Util.name(a.Player.activity, \"x\", 7)",
        "call a.Util.nothing()", "call a.Util.boom()",
        "call a.Util.unknown()", "call a.Util.name()",
    };
    EXPECT_EQ(fake.calls(), expected);
}

}  // namespace
