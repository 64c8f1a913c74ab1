/*
 * Turns a channel into the two texts servers are sent, both read from one table through Find(). A
 * value without a row still gets an answer, so neither function fails.
 */
#include "common/project/channel_type.h"

namespace Common::Project {
namespace {

struct ChannelNames {
    EChannelType channel;
    const char* member;
    const char* name;
};

// Rows are found by their channel value, so their order is free. A new enum member needs a row
// here, or it is reported as "none" and as its number.
constexpr ChannelNames kChannels[] = {
    {EChannelType::TEST, "TEST", "test"},
    {EChannelType::AppStore, "AppStore", "appstore"},
    {EChannelType::GooglePlay, "GooglePlay", "googleplay"},
    {EChannelType::AndroidQQ, "AndroidQQ", "android_qq"},
    {EChannelType::AndroidTapTap, "AndroidTapTap", "android_taptap"},
    {EChannelType::AndroidMi, "AndroidMi", "xiaomi"},
    {EChannelType::AndroidMiGlobal, "AndroidMiGlobal", "xiaomi_global"},
    {EChannelType::AndroidHuawei, "AndroidHuawei", "huawei"},
    {EChannelType::AndroidAmazon, "AndroidAmazon", "amazon"},
    {EChannelType::AndroidQuorvik, "AndroidQuorvik", "android_quorvik"},
    {EChannelType::Other, "Other", "other"},
};

// The pointer leads into the constant table and stays valid for the whole run.
const ChannelNames* Find(EChannelType channel) {
    for (const auto& c : kChannels)
        if (c.channel == channel) return &c;
    return nullptr;
}

}  // namespace

std::string ChannelName(EChannelType channel) {
    const auto* c = Find(channel);
    return c ? c->name : "none";
}

std::string ChannelMemberName(EChannelType channel) {
    const auto* c = Find(channel);
    // For example, a channel value of 42 has no row and gives "42".
    return c ? c->member : std::to_string(int32_t(channel));
}

}  // namespace Common::Project
