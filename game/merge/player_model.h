#pragma once
// Energy (50 at every start, never stored) and the player's login credentials (stored).
#include <optional>
#include <string>

#include "common/base/singleton.h"

class PlayerModel : public Common::Base::Singleton<PlayerModel> {
public:
    static constexpr const char* kUserId = "userid";
    static constexpr const char* kToken = "token";
    static constexpr int kStartEnergy = 50;

    void OnInitSingleton() override;

    int energy() const { return mEnergy; }
    void SetEnergy(int energy) { mEnergy = energy; }  // announces nothing
    // None until a server answer carries new credentials; it is not read back at start.
    const std::optional<std::string>& userid() const { return mUserId; }
    void SetUserid(const std::string& userid);
    const std::string& token() const { return mToken; }
    void SetToken(const std::string& token);

    // False (and nothing changes) when there is not enough; otherwise spends and broadcasts "USE_ENERGY".
    bool UseEnergy(int energy);
    void AddEnergy(int energy);

private:
    int mEnergy = kStartEnergy;
    std::optional<std::string> mUserId;
    std::string mToken;
};
