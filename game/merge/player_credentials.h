#pragma once
// The login the game channel uses, kept in the player model.
#include "common/net/credentials.h"

class PlayerCredentials final : public Common::Net::Credentials {
public:
    std::string token() const override;
    void SetToken(const std::string& token) override;
    std::optional<std::string> userid() const override;
    void SetUserid(const std::string& userid) override;
};
