/*
 * Checks what the static PlatformInterface answers on desktop, iOS and Android. The platform is
 * set first, then ResetForTests drops the adapter in use, so that the next call picks one for the
 * new platform; on Android, Init must also find the Java classes before queries go out. A fake
 * Java bridge supplies the answers and records the calls. The tests cover the full host, hosts
 * with a piece missing, Java exceptions and the split of the SIM operator code.
 */
#include <gtest/gtest.h>

#include "common/platform/platform_interface.h"
#include "engine/platform/java_bridge_fake.h"
#include "tests/support/engine_fixture.h"

using namespace Common::Platform;
using Engine::FakeJavaBridge;

namespace {

constexpr const char* kUtil = "net.quorvik.quorkit.AndroidUtils";
// The fake records an activity argument under this "class.field" text, so the expected calls are
// built from it.
const std::string kActivity = std::string(Engine::kJavaPlayerClass) + "." + Engine::kJavaPlayerActivityField;

class PlatformInterfaceTest : public TestSupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        PlatformInterface::ResetForTests();
    }
    void TearDown() override {
        Engine::Application::SetPlatform(Engine::RuntimePlatform::LinuxPlayer);
        // Comes after the platform is put back, so that no Android adapter is left for the next
        // test.
        PlatformInterface::ResetForTests();
        EngineTest::TearDown();
    }
    void OnAndroid() {
        Engine::Application::SetPlatform(Engine::RuntimePlatform::Android);
        PlatformInterface::ResetForTests();
    }
    // A host that has the utility class and the activity, every query answered.
    static void FullHost(FakeJavaBridge& fake, std::optional<std::string> simOperator = "46001") {
        fake.AddStaticObject(Engine::kJavaPlayerClass, Engine::kJavaPlayerActivityField);
        // Eight Java methods serve the nine queries of AllAnswers, because GetMCC and GetMNC both
        // read getSimOperator. An empty optional there means that Java returns null.
        fake.Answer(kUtil, "getIMEI", "860000000000001")
            .Answer(kUtil, "getMacAddress", "02:00:00:00:00:00")
            .Answer(kUtil, "getDeviceUserName", "ana")
            .Answer(kUtil, "getLocale", "en")
            .Answer(kUtil, "getCountry", "GB")
            .Answer(kUtil, "getOSVersion", "13")
            .Answer(kUtil, "getDeviceModel", "Pixel 7")
            .Answer(kUtil, "getSimOperator", std::move(simOperator));
    }
    static std::vector<std::string> AllAnswers() {
        // The order is part of the tests: expected answers are matched by position, and a braced
        // list is evaluated from left to right, so the Java calls are also made in this order.
        return {PlatformInterface::GetIMEI(),
                PlatformInterface::GetMacAddress(),
                PlatformInterface::GetDeviceUserName(),
                PlatformInterface::GetLocale(),
                PlatformInterface::GetCountry(),
                PlatformInterface::GetOSVersion(),
                PlatformInterface::GetDeviceModel(),
                PlatformInterface::GetMCC(),
                PlatformInterface::GetMNC()};
    }
};

TEST_F(PlatformInterfaceTest, DesktopAndIosAnswerTheDefaults) {
    const std::vector<std::string> defaults = {"IMEI", "Mac", "PC", "Zh", "cn", "win10", "win", "MMC", "MNC"};
    for (auto platform : {Engine::RuntimePlatform::LinuxPlayer, Engine::RuntimePlatform::IPhonePlayer}) {
        Engine::Application::SetPlatform(platform);
        PlatformInterface::ResetForTests();
        PlatformInterface::Init();
        EXPECT_EQ(AllAnswers(), defaults);
    }
    // The loop ends on the iPhone platform, so the adapter in use must now be the iOS one; for
    // another type the cast would give null.
    EXPECT_NE(dynamic_cast<PlatformInterfaceIos*>(&PlatformInterface::adapter()), nullptr);
}

TEST_F(PlatformInterfaceTest, AndroidBeforeInitAnswersEmptyWithoutAskingJava) {
    FakeJavaBridge fake;
    FullHost(fake);
    Engine::ScopedJavaBridge scope(&fake);
    OnAndroid();
    // Android without Init gives nine empty strings, not the desktop defaults, even though this
    // host could answer everything.
    EXPECT_EQ(AllAnswers(), std::vector<std::string>(9, ""));
    EXPECT_TRUE(fake.calls().empty());
}

TEST_F(PlatformInterfaceTest, AndroidAsksTheUtilityClassInOrder) {
    FakeJavaBridge fake;
    FullHost(fake);
    Engine::ScopedJavaBridge scope(&fake);
    OnAndroid();
    PlatformInterface::Init();
    EXPECT_TRUE(mLog.Contains("L1[Android]["));
    EXPECT_TRUE(mLog.Contains("]:Android Interface initialized"));
    EXPECT_EQ(AllAnswers(), (std::vector<std::string>{"860000000000001", "02:00:00:00:00:00", "ana", "en", "GB", "13",
                                                      "Pixel 7", "460", "01"}));
    // Queries that need the activity get it as their one argument; the others are called with
    // none.
    const std::string a = "(" + kActivity + ")";
    // The first three entries come from Init, the rest from the queries. getSimOperator stands
    // there twice because its result is not kept between GetMCC and GetMNC.
    const std::vector<std::string> expected = {
        std::string("class ") + kUtil,
        std::string("class ") + Engine::kJavaPlayerClass,
        "field " + kActivity,
        std::string("call ") + kUtil + ".getIMEI" + a,
        std::string("call ") + kUtil + ".getMacAddress" + a,
        std::string("call ") + kUtil + ".getDeviceUserName()",
        std::string("call ") + kUtil + ".getLocale()",
        std::string("call ") + kUtil + ".getCountry()",
        std::string("call ") + kUtil + ".getOSVersion()",
        std::string("call ") + kUtil + ".getDeviceModel()",
        std::string("call ") + kUtil + ".getSimOperator" + a,
        std::string("call ") + kUtil + ".getSimOperator" + a,
    };
    EXPECT_EQ(fake.calls(), expected);
}

TEST_F(PlatformInterfaceTest, SimOperatorSplitsIntoCountryAndNetworkCodes) {
    struct Case {
        std::optional<std::string> simOperator;
        const char* mcc;
        const char* mnc;
    };
    // The first three characters are the country code and the rest is the network code: "310260"
    // gives 310 and 260, and "23407" gives 234 and 07, with the zero kept since both are text.
    // Exactly three leave the network code empty. Fewer than three, or null, give the defaults MMC
    // and MNC.
    const Case cases[] = {
        {"46001", "460", "01"}, {"310260", "310", "260"},     {"460", "460", ""},     {"20", "MMC", "MNC"},
        {"", "MMC", "MNC"},     {std::nullopt, "MMC", "MNC"}, {"23407", "234", "07"},
    };
    for (const auto& c : cases) {
        FakeJavaBridge fake;
        FullHost(fake, c.simOperator);
        Engine::ScopedJavaBridge scope(&fake);
        // Needed in each round, so that no adapter set up with the previous round's fake is used
        // again.
        OnAndroid();
        PlatformInterface::Init();
        EXPECT_EQ(PlatformInterface::GetMCC(), c.mcc) << c.simOperator.value_or("<null>");
        EXPECT_EQ(PlatformInterface::GetMNC(), c.mnc) << c.simOperator.value_or("<null>");
    }
}

TEST_F(PlatformInterfaceTest, BrokenHostAnswersEmptyAndSaysSo) {
    struct Case {
        const char* name;
        bool utilClass;
        bool activity;
        bool bridge;
    };
    for (const Case& c : {Case{"no bridge", true, true, false}, Case{"no utility class", false, true, true},
                          Case{"no activity", true, false, true}}) {
        FakeJavaBridge fake;
        // Setting an answer is also what makes the utility class known to the fake, so leaving
        // this out gives a host without it.
        if (c.utilClass) fake.Answer(kUtil, "getIMEI", "860000000000001").Answer(kUtil, "getSimOperator", "46001");
        // Without the activity the player class still exists, so it is the field read that fails
        // and not the class lookup.
        if (c.activity)
            fake.AddStaticObject(Engine::kJavaPlayerClass, Engine::kJavaPlayerActivityField);
        else
            fake.AddClass(Engine::kJavaPlayerClass);
        Engine::ScopedJavaBridge scope(c.bridge ? &fake : nullptr);
        OnAndroid();
        mLog.Clear();
        PlatformInterface::Init();
        EXPECT_TRUE(mLog.Contains("]:Android Interface class initialize failed")) << c.name;
        // A failed Init empties all nine answers, the SIM codes included, even when the utility
        // class itself was found.
        EXPECT_EQ(AllAnswers(), std::vector<std::string>(9, "")) << c.name;
        // Lookups of classes and fields are fine here; rfind at position 0 tests whether an entry
        // starts with "call ", which would be a method call.
        for (const auto& call : fake.calls()) EXPECT_NE(call.rfind("call ", 0), 0u) << c.name << ": " << call;
    }
}

TEST_F(PlatformInterfaceTest, JavaExceptionBecomesEmptyText) {
    FakeJavaBridge fake;
    FullHost(fake);
    // Set after FullHost, so the exceptions take the place of its answers for these two methods
    // while the others still answer.
    fake.Throw(kUtil, "getIMEI", "java.lang.SecurityException: READ_PHONE_STATE");
    fake.Throw(kUtil, "getSimOperator", "java.lang.IllegalStateException: no SIM");
    Engine::ScopedJavaBridge scope(&fake);
    OnAndroid();
    PlatformInterface::Init();
    EXPECT_EQ(PlatformInterface::GetIMEI(), "");
    // The exception turns into empty text, which is shorter than three characters, so the split
    // falls back to its defaults. GetIMEI has no such fallback and stays empty.
    EXPECT_EQ(PlatformInterface::GetMCC(), "MMC");
    EXPECT_EQ(PlatformInterface::GetMNC(), "MNC");
    EXPECT_EQ(PlatformInterface::GetLocale(), "en");
    EXPECT_TRUE(mLog.Contains("getIMEI failed: java.lang.SecurityException: READ_PHONE_STATE"));
}

TEST_F(PlatformInterfaceTest, DeviceIdIsTheEngineIdentifierOnEveryPlatform) {
    Engine::SystemInfo::SetDeviceUniqueIdentifier("c0ffee-device");
    // The id comes from the engine, so it needs neither Init nor a Java bridge, and the switch to
    // Android below does not change it.
    EXPECT_EQ(PlatformInterface::GetDeviceId(), "c0ffee-device");
    OnAndroid();
    EXPECT_EQ(PlatformInterface::GetDeviceId(), "c0ffee-device");
}

}  // namespace
