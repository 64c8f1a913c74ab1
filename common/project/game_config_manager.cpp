/*
 * Waits for the bundle download event, then runs LoadConfig() as a coroutine that posts the
 * channel and version and reads two switches from the answer. The switches and the valid flag
 * change together, and only after a whole answer has been accepted; listeners are told last. Start
 * and OnDestroy pair the event subscription through mListening.
 */
#include "common/project/game_config_manager.h"

#include <nlohmann/json.hpp>

#include "common/base/callback.h"
#include "common/base/common_event_type.h"
#include "common/base/messenger.h"
#include "common/project/version_manager.h"
#include "engine/core/json_reader.h"
#include "engine/web/web_request.h"

namespace Common::Project {

using Common::Event::CommonEventType;
using Common::Event::Messenger;

void GameConfigManager::Start() {
    if (GetInstance() != this) return;  // a duplicate (its creation was refused) does nothing
    Messenger::AddListener(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE,
                           Callback<>(this, &GameConfigManager::OnLoadComplete));
    mListening = true;
}

void GameConfigManager::OnDestroy() {
    // An object that never subscribed, such as a duplicate turned away in Start(), must not try to
    // remove a listener.
    if (!mListening) return;
    try {
        Messenger::RemoveListener(CommonEventType::ASSETBUNDLE_DOWNLOAD_COMPLETE,
                                  Callback<>(this, &GameConfigManager::OnLoadComplete));
    } catch (const Messenger::ListenerException&) {
        // The bus was cleaned up before us: nothing left to remove.
    }
}

void GameConfigManager::OnLoadComplete() { StartCoroutine(LoadConfig()); }

// Both members are checked before either is used, so one bad switch rejects the whole answer.
// {"redeem":1,"idle":0} gives on and off; 1.0, true or "1" are not JSON integers and give none,
// while an integer such as 2 simply reads as off.
std::optional<ConfigSwitches> ReadConfigAnswer(const std::string& text) {
    const auto answer = Engine::ParseJsonOrDiscarded(text);
    if (!answer.is_object()) return std::nullopt;
    auto redeem = answer.find("redeem");
    auto idle = answer.find("idle");
    if (redeem == answer.end() || idle == answer.end() || !redeem->is_number_integer() || !idle->is_number_integer())
        return std::nullopt;
    return ConfigSwitches{redeem->get<int64_t>() == 1, idle->get<int64_t>() == 1};
}

Engine::Routine GameConfigManager::LoadConfig() {
    // Without a version manager the request still goes out, as the TEST channel with a default
    // version.
    const VersionManager* version = VersionManager::GetInstance();
    const EChannelType channel = version ? version->Channel : EChannelType::TEST;
    const std::string clientVersion = version ? version->GetVersion().GetString() : VersionInfo().GetString();
    auto request =
        Engine::WebRequest::PostForm(ConfigURL, {{"channel", ChannelMemberName(channel)}, {"version", clientVersion}});
    co_await request->Send();
    // An error that is present but empty does not stop the routine; the answer's text then
    // decides.
    if (request->error() && !request->error()->empty()) co_return;

    const auto switches = ReadConfigAnswer(request->text());
    if (!switches) co_return;
    // Everything is set before the broadcast, so a listener that reads the switches at once sees
    // the new values.
    mValid = true;
    ShowRedeem = switches->redeem;
    ShowIdleButton = switches->idle;
    Messenger::Broadcast(CommonEventType::GAME_CONFIG_LOADED);
}

}  // namespace Common::Project
