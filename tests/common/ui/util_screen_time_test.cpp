// UIUtil, TimeUtil and DeviceInfo.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>

#include "common/ui/time_util.h"
#include "common/ui/ui_util.h"
#include "common/util/device_info.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_fixture.h"

using Common::UI::DeviceInfo;
using Common::UI::TimeUtil;
using Common::UI::UIUtil;
using Engine::Vec2;

namespace {
class UIUtilTest : public TestSupport::EngineTest {};

// Sets an environment variable for the scope, restoring it after.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do. A null value removes the variable for the scope.
    ScopedEnv(const char* name, const char* value) : mName(name) {
        // Copied into a string, since a later setenv may change or free the text that getenv
        // points to.
        if (const char* old = std::getenv(name)) mOld = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (mOld)
            ::setenv(mName, mOld->c_str(), 1);
        else
            ::unsetenv(mName);
    }

private:
    const char* mName;
    // Empty when the variable was not set before, which is not the same as set to an empty text;
    // the destructor then unsets it.
    std::optional<std::string> mOld;
};
}  // namespace

TEST_F(UIUtilTest, FactorComesFromTheScreenAtInit) {
    const struct {
        int w, h;
        float factor;
    } cases[] = {
        {1080, 1920, 720.0f / 1080}, {1080, 2340, 720.0f / 1080}, {1536, 2048, 1280.0f / 2048}, {720, 1280, 1}};
    // The expected factor is the larger of 720 / width and 1280 / height. For 1536x2048 these are
    // 0.469 and 0.625, so 0.625; for 1080x2340 they are 0.667 and 0.547, so 0.667.
    for (auto& c : cases) {
        Engine::Screen::SetSize(c.w, c.h);
        UIUtil::Init();
        EXPECT_FLOAT_EQ(UIUtil::kFactor(), c.factor) << c.w << "x" << c.h;
        EXPECT_EQ(UIUtil::ScreenToCanvas({float(c.w), 0}).x, float(c.w) * c.factor);
        const Vec2 back = UIUtil::CanvasToScreen(UIUtil::ScreenToCanvas({300, 500}));
        EXPECT_NEAR(back.x, 300, 1e-3);
        EXPECT_NEAR(back.y, 500, 1e-3);
    }
    // The factor is still 1 from the last case, 720x1280, so that case has to stay last.
    Engine::Screen::SetSize(2160, 3840);
    EXPECT_FLOAT_EQ(UIUtil::kFactor(), 1) << "a later screen change waits for Init";
    UIUtil::Init();
    EXPECT_FLOAT_EQ(UIUtil::kFactor(), 720.0f / 2160);
}

TEST_F(UIUtilTest, WorldPositionSumsAnchoredPositionsUpTheRectangles) {
    auto* root = Engine::CreateUIObject("root", nullptr, {10, 20});
    auto* mid = Engine::CreateUIObject("mid", root, {1, 2});
    auto* leaf = Engine::CreateUIObject("leaf", mid, {100, 200});
    EXPECT_EQ(UIUtil::UIWorldPosition(leaf), Vec2(111, 222)) << "up to and including the root";

    auto* plain = Engine::GameObject::Create("plain");
    auto* under = Engine::CreateUIObject("under", plain, {5, 6});
    EXPECT_EQ(UIUtil::UIWorldPosition(under), Vec2(5, 6)) << "stops at a parent without a rectangle";
    EXPECT_EQ(UIUtil::UIWorldPosition(plain), Vec2(0, 0));
}

TEST(TimeUtilFormat, HoursMinutesSecondsOfAtLeastTwoDigits) {
    // Each part carries the sign of its own remainder, and the zero padding counts digits without
    // the sign: -3725 is -1 hour, -2 minutes and -5 seconds. INT64_MIN has no positive
    // counterpart, so formatting by negating first would overflow on it.
    const std::pair<int64_t, const char*> cases[] = {
        {0, "00:00:00"},   {59, "00:00:59"},       {3725, "01:02:05"},  {360000, "100:00:00"},
        {-5, "00:00:-05"}, {-3725, "-01:-02:-05"}, {86399, "23:59:59"}, {INT64_MIN, "-2562047788015215:-30:-08"},
    };
    for (auto& [seconds, text] : cases) EXPECT_EQ(TimeUtil::TimeFormat(seconds), text) << seconds;
}

TEST(TimeUtilClock, DeviceTimeIsUnixTimeAndTimeInMsIsLocal) {
    // In a POSIX TZ text the number is added to local time to reach UTC, hence the minus. The zone
    // has no summer time, so the 8 * 3600 seconds below hold all year.
    ScopedEnv tz("TZ", "XST-8");  // eight hours east of UTC
    ::tzset();
    // std::time reads a coarse clock that can lag the precise one at a second's turn: take the
    // bounds from the clock the game reads.
    const auto Now = [] {
        return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const int64_t before = Now();
    const int64_t device = TimeUtil::GetDeviceTime();
    const uint64_t localMs = TimeUtil::GetTimeInMS();
    const int64_t after = Now();
    EXPECT_GE(device, before);
    EXPECT_LE(device, after);
    EXPECT_GE(int64_t(localMs / 1000), before + 8 * 3600);
    EXPECT_LE(int64_t(localMs / 1000), after + 8 * 3600);
}

TEST(DeviceInfoRegion, ComesFromTheLocale) {
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "CN"}, {"pt_br", "BR"}, {"en_US@euro", "US"}, {"C", ""},
        {"POSIX", ""},         {"de", ""},      {"en_1", ""},
    };
    for (auto& [locale, region] : cases) EXPECT_EQ(DeviceInfo::RegionOfLocale(locale), region) << locale;
    // LC_ALL outranks the other locale variables, so the machine's own settings do not matter
    // here.
    ScopedEnv all("LC_ALL", "ja_JP.UTF-8");
    EXPECT_EQ(DeviceInfo::Country(), "JP");
}

TEST(DeviceInfoClock, CpuTimeIsWholeSecondsSinceBoot) {
    double uptime = 0;
    std::ifstream("/proc/uptime") >> uptime;
    const long long seconds = std::stoll(DeviceInfo::CPUTime());
    if (uptime < 2147483.0) {  // before the 32-bit tick count wraps
        // The slack covers the time between the two readings and the fractions cut off: an uptime
        // of 100.9 allows 99 to 102.
        EXPECT_GE(seconds, (long long)uptime - 1);
        EXPECT_LE(seconds, (long long)uptime + 2);
    }
    Engine::Application::SetSystemLanguage(Engine::SystemLanguage::Korean);
    EXPECT_EQ(DeviceInfo::CurrentLanguage(), Engine::SystemLanguage::Korean);
}
