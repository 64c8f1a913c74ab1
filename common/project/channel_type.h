#pragma once
// The distribution channel, the publish type and the version file's error codes.
#include <cstdint>
#include <string>

namespace Common::Project {

enum class EChannelType : int32_t {
    TEST = 0,
    AppStore = 1,
    GooglePlay = 2,
    AndroidQQ = 3,
    AndroidTapTap = 4,
    AndroidMi = 5,
    AndroidMiGlobal = 6,
    AndroidHuawei = 7,
    AndroidAmazon = 8,
    AndroidQuorvik = 99,
    Other = 100,
};

enum class EPublishType : int32_t { PublishRelease = 0, PublishDebug = 1 };

enum class EVersionError : int32_t { OK = 0, NeedUpdate = -1 };

// The name the version server is sent: "googleplay", "android_qq", ...; "none" outside the table.
std::string ChannelName(EChannelType channel);
// The member's own name, as the configuration server is sent: "GooglePlay"; outside the table,
// the decimal number.
std::string ChannelMemberName(EChannelType channel);

}  // namespace Common::Project
