#pragma once
// Typed access to the preferences store; every write is flushed to the disk before it returns.
#include <string>

namespace Common::Base {

class LocalDataManager {
public:
    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static std::string GetString(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static int GetInt(const std::string& key, int defaultValue);
    static int GetInt(const std::string& key);
    static void SetInt(const std::string& key, int value);
    // Removes every key (no explicit flush).
    static void DeleteAll();
};

}  // namespace Common::Base
