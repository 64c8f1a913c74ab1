#pragma once
// Where the game channel keeps the player's login: the game's player model fills this in
// (NetController::SetCredentials); until it does, the preferences store holds them under the
// same keys ("token", "userid").
#include <optional>
#include <string>

namespace Common::Net {

class Credentials {
public:
    virtual ~Credentials() = default;
    // The access token; empty when none.
    virtual std::string token() const = 0;
    virtual void SetToken(const std::string& token) = 0;
    // The server's user id; none until an answer has carried one.
    virtual std::optional<std::string> userid() const = 0;
    virtual void SetUserid(const std::string& userid) = 0;
};

// The token read back from the preferences store at creation; the user id is not (it arrives
// again with every answer that announces credentials). Writes are saved at once.
class StoredCredentials final : public Credentials {
public:
    StoredCredentials();
    std::string token() const override { return mToken; }
    void SetToken(const std::string& token) override;
    std::optional<std::string> userid() const override { return mUserId; }
    void SetUserid(const std::string& userid) override;

    static constexpr const char* kToken = "token";
    static constexpr const char* kUserId = "userid";

private:
    std::string mToken;
    std::optional<std::string> mUserId;
};

}  // namespace Common::Net
