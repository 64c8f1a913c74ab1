#include "game/merge/player_credentials.h"

#include <memory>

#include "common/net/net_controller.h"
#include "engine/core/scene_manager.h"
#include "game/merge/player_model.h"

std::string PlayerCredentials::token() const { return PlayerModel::GetInstance()->token(); }
void PlayerCredentials::SetToken(const std::string& token) { PlayerModel::GetInstance()->SetToken(token); }
std::optional<std::string> PlayerCredentials::userid() const { return PlayerModel::GetInstance()->userid(); }
void PlayerCredentials::SetUserid(const std::string& userid) { PlayerModel::GetInstance()->SetUserid(userid); }

void PlayerCredentials::ConnectToChannel() {
    static bool sConnected = false;
    if (sConnected) return;
    sConnected = true;
    Engine::SceneManager::AddLoadedListener([](const std::string&) {
        auto* channel = Common::Net::NetController::GetInstance();
        if (channel && !dynamic_cast<PlayerCredentials*>(&channel->credentials()))
            channel->SetCredentials(std::make_shared<PlayerCredentials>());
    });
}
