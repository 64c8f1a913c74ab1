#pragma once
// The player's progress kept on the game server as well, so a reinstall on the same device finds
// it again. The local save stays the source of play: nothing here waits for the server.
//
// After each player action the game posts {"cmd":"save","rev":R,"data":{KEY:VALUE,...}}: what the
// preferences hold under the game's progress keys (texts as strings, numbers as numbers; a reader
// takes the keys it knows and ignores the rest), as a cached HIGH message, so offline play and a
// kill are covered by the channel's retry cache. Inside a preferences batch the save is queued once,
// when the batch ends, and its revision reaches the disk in the batch's one write. R only grows (a
// counter of this install, never a clock); each start skips one, so a save sent just before a kill
// never shares its number with a later one. At most one save waits in the cache: a newer one
// replaces it. An answer that carries "save" with a higher revision than ours (another install of
// the account got further), or with our revision and other data (another install got there first),
// is taken: it replaces the local progress, so installs converge on the server's copy. A login
// answer's save is taken only when this device holds no progress at all (a new install), before
// the main scene opens.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "common/net/http_message.h"

namespace Common::Net {

class ProgressSync {
public:
    static constexpr const char* kRevisionKey = "save_rev";        // the last revision given or taken
    static constexpr const char* kPendingKey = "save_pending_id";  // the cached save not yet answered

    // Set by the game at start-up: the preferences keys of its progress, and what to do after a
    // copy from the server has replaced them (reload what was read from them). Until then, and
    // with no channel, NoteChanged() does nothing. With progress on the device, the revision skips one.
    static void Configure(std::vector<std::string> keys, std::function<void()> onTaken);
    static void Reset();

    // The progress changed (a model saved): post it, replacing the save still waiting; inside a
    // preferences batch once, when it ends.
    static void NoteChanged();
    // Takes the save a login answer carries when this device holds no progress; true when taken.
    static bool TakeLoginAnswer(const std::string& body);

    static bool HasLocalProgress();
    static int64_t revision();

private:
    static void Post();
    static void OnSaveAnswer(HttpMessagePtr msg);
    // Writes a server's save into the preferences when its revision is above ours.
    static bool Take(const nlohmann::ordered_json& answer, bool onlyWithoutProgress);
};

}  // namespace Common::Net
