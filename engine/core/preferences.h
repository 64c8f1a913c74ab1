#pragma once
// The preferences store: strings and 32-bit integers under string keys, kept in one file of the
// persistent-data folder. Save() writes a temporary file, syncs it, renames it over the old one and
// syncs the folder, so a crash leaves the old or the new content. The file is readable by its user
// alone. A file that cannot be read back is renamed aside (never deleted) and the store starts empty;
// one that cannot be read at all stays where it is, and Save() leaves it alone for the whole run.
#include <cstdint>
#include <filesystem>
#include <functional>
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
    // Writes the store to disk; the error (also written to the log) when it could not. Inside a
    // Batch it only notes that there is something to write, and the batch's close writes it.
    static Expected<void> Save();

    // One player action, one write. While a Batch lives, Save() keeps the changes in memory and the
    // outermost Batch's end writes them all in one atomic replace of the file, so a kill leaves the
    // state before the action or after it, never half of it. Batches nest: an inner one joins the
    // outer one and its end writes nothing. Open one on the stack around everything a player action
    // changes, the models included (they still call Save() at each step):
    //     { Engine::PlayerPrefs::Batch batch;  board.Remove(...); wardrobe.Add(...); }  // one write
    // Work that should happen once per action rather than once per step (queuing the cloud save)
    // goes through AtBatchEnd(). Outside a Batch every Save() writes at once, as before.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };
    static bool InBatch();
    // Runs `work` when the outermost Batch ends, before its write, once per `key` however often it is
    // asked for; outside a Batch it runs at once.
    static void AtBatchEnd(const std::string& key, std::function<void()> work);

    // A write that failed (a full disk) leaves the changes in memory and marked unsaved; the next
    // Save() or RetryUnsaved() tries again. `listener` hears each change between saving and failing:
    // the error of the first failed write, then an empty text once a write succeeds again.
    static bool HasUnsavedChanges();
    static Expected<void> RetryUnsaved();
    static void SetSaveStateListener(std::function<void(const std::string& error)> listener);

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
