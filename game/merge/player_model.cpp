/*
 * Keeps energy in memory and writes the login values through to local storage as they are set.
 * UseEnergy and AddEnergy broadcast after the field has changed, so a listener that reads energy()
 * gets the new amount.
 */
#include "game/merge/player_model.h"

#include "common/base/common_event_type.h"
#include "common/base/local_data_manager.h"
#include "common/base/messenger.h"

using Common::Base::LocalDataManager;
using Common::Event::Messenger;

void PlayerModel::OnInitSingleton() {
    Common::Base::Singleton<PlayerModel>::OnInitSingleton();
    mToken = LocalDataManager::GetString(kToken, "");
    mEnergy = kStartEnergy;
}

void PlayerModel::SetUserid(const std::string& userid) {
    mUserId = userid;
    LocalDataManager::SetString(kUserId, userid);
}

void PlayerModel::SetToken(const std::string& token) {
    mToken = token;
    LocalDataManager::SetString(kToken, token);
}

bool PlayerModel::UseEnergy(int energy) {
    // Spending exactly what is left passes: 1 energy with a cost of 1 leaves 0.
    if (mEnergy < energy) return false;
    mEnergy -= energy;
    Messenger::Broadcast(Common::Event::EventDefine::USE_ENERGY);
    return true;
}

void PlayerModel::AddEnergy(int energy) {
    mEnergy += energy;
    Messenger::Broadcast(Common::Event::EventDefine::USE_ENERGY);
}
