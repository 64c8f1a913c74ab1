#include "common/net/progress_sync.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include <nlohmann/json.hpp>

#include "common/base/g_logger.h"
#include "common/base/local_data_manager.h"
#include "common/net/http_network.h"
#include "engine/core/context.h"
#include "engine/core/json_reader.h"
#include "engine/core/preferences.h"

namespace Common::Net {

namespace {

using Common::Base::LocalDataManager;
using nlohmann::ordered_json;

struct State {
    std::vector<std::string> keys;
    std::function<void()> onTaken;
};

ATELIER_CONTEXT_STATE(State, ProgressSync);
State& state() { return Engine::Context::Get<State>(); }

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
    // A save may have left just before a kill took the write of its revision: never use that number again.
    if (const int64_t rev = revision(); rev > 0) LocalDataManager::SetString(kRevisionKey, std::to_string(rev + 1));
}

void ProgressSync::Reset() { state() = State{}; }

int64_t ProgressSync::revision() { return ReadNumber(LocalDataManager::GetString(kRevisionKey, "")); }

namespace {
// The progress the preferences hold under `keys`, as a save carries it; empty texts are left out.
ordered_json LocalProgress(const std::vector<std::string>& keys) {
    ordered_json data = ordered_json::object();
    const auto values = Engine::PlayerPrefs::Snapshot();
    for (const auto& key : keys) {
        const auto it = values.find(key);
        if (it == values.end()) continue;
        if (const auto* text = std::get_if<std::string>(&it->second)) {
            if (!text->empty()) data[key] = *text;
        } else {
            data[key] = std::get<int32_t>(it->second);
        }
    }
    return data;
}
}  // namespace

bool ProgressSync::HasLocalProgress() { return !LocalProgress(state().keys).empty(); }

void ProgressSync::NoteChanged() {
    if (state().keys.empty() || !HttpNetwork::GetInstance()) return;
    Engine::PlayerPrefs::AtBatchEnd("progress_sync", &ProgressSync::Post);
}

void ProgressSync::Post() {
    auto* channel = HttpNetwork::GetInstance();
    if (state().keys.empty() || !channel) return;
    ordered_json data = LocalProgress(state().keys);
    // The revision is on disk before the save leaves: a kill never gives one number to two saves.
    const int64_t rev = revision() + 1;
    LocalDataManager::SetString(kRevisionKey, std::to_string(rev));
    const int64_t pending = ReadNumber(LocalDataManager::GetString(kPendingKey, ""));
    ordered_json save;
    save["cmd"] = "save";
    save["rev"] = rev;
    save["data"] = std::move(data);
    // The new save is cached before the old one leaves the cache: a kill in between keeps one of them.
    const uint64_t id = channel->PostJsonMessage(save, Callback<HttpMessagePtr>(&ProgressSync::OnSaveAnswer), true, {});
    if (pending && uint64_t(pending) != id) channel->RemoveCacheMsg(uint64_t(pending), Priority::HIGH);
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
    // The server answers "save" only when it holds a copy other than the one offered: at an equal
    // revision that copy came first, and taking it is how two installs agree.
    if (onlyWithoutProgress ? HasLocalProgress() : theirs < revision()) return false;
    if (!onlyWithoutProgress && theirs == revision()) {
        bool same = true;
        const ordered_json ours = LocalProgress(state().keys);
        for (const auto& key : state().keys) {
            const auto mine = ours.find(key);
            const auto other = data->find(key);
            if (other == data->end()) continue;  // a key an older install does not send stays ours
            same = same && mine != ours.end() && *mine == *other;
        }
        if (same) return false;
    }
    Engine::PlayerPrefs::Batch taken;  // the whole copy or none of it
    for (const auto& key : state().keys) {
        const auto value = data->find(key);
        if (value == data->end()) continue;
        if (value->is_string())
            LocalDataManager::SetString(key, value->get<std::string>());
        else if (value->is_number_integer() && value->get<int64_t>() >= INT32_MIN && value->get<int64_t>() <= INT32_MAX)
            LocalDataManager::SetInt(key, int(value->get<int64_t>()));
    }
    LocalDataManager::SetString(kRevisionKey, std::to_string(std::max<int64_t>(theirs, revision())));
    Common::Base::GLogger::Log("progress taken from the server, revision " + std::to_string(theirs));
    if (state().onTaken) state().onTaken();
    return true;
}

}  // namespace Common::Net
