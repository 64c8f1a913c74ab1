#pragma once
// A login answer's body, taken as a new install takes it: refused with nothing written, or the
// progress it carries stored as sent, under the revision it names.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/base/local_data_manager.h"
#include "common/net/progress_sync.h"
#include "engine/core/json_reader.h"
#include "engine/core/preferences.h"

namespace Fuzz {

inline bool LoginAnswer(const uint8_t* data, size_t size) {
    using Common::Net::ProgressSync;
    static const bool configured = [] {
        Engine::PlayerPrefs::SetFile("/dev/shm/atelier-fuzz-login-" + std::to_string(::getpid()) + ".dat");
        ProgressSync::Configure({"player_data", "make_over_data"}, [] {});
        return true;
    }();
    (void)configured;
    Engine::PlayerPrefs::DeleteAll();  // a new install each time
    const std::string body(reinterpret_cast<const char*>(data), size);
    if (!ProgressSync::TakeLoginAnswer(body)) return !ProgressSync::HasLocalProgress();
    const auto save = Engine::ParseJsonOrDiscarded<nlohmann::ordered_json>(body)["save"];
    for (const char* key : {"player_data", "make_over_data"}) {
        const auto it = save["data"].find(key);
        if (it != save["data"].end() && it->is_string() &&
            Common::Base::LocalDataManager::GetString(key, "") != it->get<std::string>())
            return false;
    }
    return ProgressSync::revision() == std::max<int64_t>(save["rev"].get<int64_t>(), 0);
}

}  // namespace Fuzz
