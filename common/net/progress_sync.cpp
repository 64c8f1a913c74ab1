/*
 * Keeps a configured set of local string values in step with a copy on the server, using a
 * revision number to tell which is newer. NoteChanged sends the values as a cached save message;
 * login and save answers both end in Take, which may overwrite the local values. Configure must
 * run first, because without keys nothing is sent or taken.
 */
#include "common/net/progress_sync.h"

#include <charconv>

#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/net/http_network.h"
#include "engine/core/json_reader.h"

namespace Common::Net {

namespace {

using Common::Base::LocalDataManager;
using nlohmann::ordered_json;

struct State {
    std::vector<std::string> keys;
    std::function<void()> onTaken;
};

State& state() {
    static State s;
    return s;
}

// Accepts only a positive decimal number that fills the whole text. Empty text, "12x", "-3" and
// overflow give 0, which callers read as no revision yet or no pending save.
int64_t ReadNumber(const std::string& text) {
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : 0;
}

}  // namespace

void ProgressSync::Configure(std::vector<std::string> keys, std::function<void()> onTaken) {
    state() = State{std::move(keys), std::move(onTaken)};
}

void ProgressSync::Reset() { state() = State{}; }

int64_t ProgressSync::revision() { return ReadNumber(LocalDataManager::GetString(kRevisionKey, "")); }

bool ProgressSync::HasLocalProgress() {
    for (const auto& key : state().keys)
        if (!LocalDataManager::GetString(key, "").empty()) return true;
    return false;
}

void ProgressSync::NoteChanged() {
    auto* channel = HttpNetwork::GetInstance();
    if (state().keys.empty() || !channel) return;
    ordered_json data = ordered_json::object();
    for (const auto& key : state().keys) {
        const std::string text = LocalDataManager::GetString(key, "");
        if (!text.empty()) data[key] = text;
    }
    // The revision is on disk before the save leaves: a kill never gives one number to two saves.
    const int64_t rev = revision() + 1;
    LocalDataManager::SetString(kRevisionKey, std::to_string(rev));
    // The new save carries the values of every configured key that has text, so an older one still
    // cached is superseded and withdrawn. JSON messages are always posted HIGH, hence the priority
    // here.
    if (const int64_t pending = ReadNumber(LocalDataManager::GetString(kPendingKey, "")))
        channel->RemoveCacheMsg(uint64_t(pending), Priority::HIGH);
    ordered_json save;
    save["cmd"] = "save";
    save["rev"] = rev;
    save["data"] = std::move(data);
    const uint64_t id = channel->PostJsonMessage(save, Callback<HttpMessagePtr>(&ProgressSync::OnSaveAnswer), true, {});
    LocalDataManager::SetString(kPendingKey, std::to_string(id));
}

void ProgressSync::OnSaveAnswer(HttpMessagePtr msg) {
    if (!msg->response) return;
    // The id is compared because a late answer to an older save must not clear the mark of a newer
    // one.
    if (LocalDataManager::GetString(kPendingKey, "") == std::to_string(msg->msgId))
        LocalDataManager::SetString(kPendingKey, "");
    Take(Engine::ParseJsonOrDiscarded<ordered_json>(msg->response->text()), false);
}

bool ProgressSync::TakeLoginAnswer(const std::string& body) {
    return Take(Engine::ParseJsonOrDiscarded<ordered_json>(body), true);
}

bool ProgressSync::Take(const ordered_json& answer, bool onlyWithoutProgress) {
    if (state().keys.empty() || !answer.is_object()) return false;
    const auto save = answer.find("save");
    if (save == answer.end() || !save->is_object()) return false;
    const auto rev = save->find("rev");
    const auto data = save->find("data");
    if (rev == save->end() || !rev->is_number_integer() || data == save->end() || !data->is_object()) return false;
    const int64_t theirs = rev->get<int64_t>();
    // At login any local progress wins, whatever the revisions. After a save only a higher
    // revision is taken: with 5 stored locally, an answer with 5 is ignored and one with 6 is
    // applied.
    if (onlyWithoutProgress ? HasLocalProgress() : theirs <= revision()) return false;
    for (const auto& key : state().keys) {
        // A key that is missing from the answer or is not a string keeps its local value.
        const auto text = data->find(key);
        if (text != data->end() && text->is_string()) LocalDataManager::SetString(key, text->get<std::string>());
    }
    // At login the server's number may be the lower one; with 7 stored and 3 received, 7 stays, so
    // the revision never goes backwards.
    LocalDataManager::SetString(kRevisionKey, std::to_string(std::max<int64_t>(theirs, revision())));
    Common::Base::GLogger::Log("progress taken from the server, revision " + std::to_string(theirs));
    // Called last, so the callback already reads the new values and revision.
    if (state().onTaken) state().onTaken();
    return true;
}

}  // namespace Common::Net
