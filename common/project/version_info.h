#pragma once
// The client's three-part version (1.4.12), kept in the preferences store under "client_version".
#include <cstdint>
#include <string>

namespace Common::Project {

class VersionInfo {
public:
    int16_t Client = 0;
    int16_t Update = 0;
    int16_t Count = 0;

    static constexpr const char* kClientVersionKey = "client_version";

    // SetByString of the stored text; false when there is none.
    bool Load();
    // Exactly three pieces between the dots (empty pieces dropped), each a signed 16-bit decimal;
    // otherwise false and nothing changes.
    bool SetByString(const std::string& version);
    std::string GetString() const;
    void Save() const;
};

}  // namespace Common::Project
