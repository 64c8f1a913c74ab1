#pragma once
// The preferences store: strings and 32-bit integers under string keys, kept in one file of the
// persistent-data folder. Save() writes a temporary file, syncs it, renames it over the old one and
// syncs the folder, so a crash leaves the old or the new content. The file is readable by its user
// alone. A file that cannot be read back is renamed aside (never deleted) and the store starts empty;
// one that cannot be read at all stays where it is, and Save() leaves it alone for the whole run.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include "engine/core/expected.h"

namespace Engine {

class PlayerPrefs {
public:
    using Value = std::variant<std::string, int32_t>;

    static bool HasKey(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue = "");
    static void SetString(const std::string& key, const std::string& value);
    static int32_t GetInt(const std::string& key, int32_t defaultValue = 0);
    static void SetInt(const std::string& key, int32_t value);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();
    // Writes the store to disk; the error (also written to the log) when it could not.
    static Expected<void> Save();

    static std::map<std::string, Value> Snapshot();
    // The file in use: <persistent-data folder>/preferences.dat unless set.
    static std::filesystem::path file();
    // Forgets what is in memory; the next access reads the file again (a relaunch, tests).
    static void Reload();
    static void SetFile(std::filesystem::path file);

    // Text form of a store, and its parser (exposed for tests and tools). Parse fails on
    // anything that is not a whole file of ours.
    static std::string Serialize(const std::map<std::string, Value>& values);
    static Expected<std::map<std::string, Value>> Parse(const std::string& text);
};

}  // namespace Engine
