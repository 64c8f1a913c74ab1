/*
 * Forwards credential reads and writes to the PlayerModel singleton and holds no copy, so a value
 * set here is what the next read returns.
 */
#include "game/merge/player_credentials.h"

#include "game/merge/player_model.h"

std::string PlayerCredentials::token() const { return PlayerModel::GetInstance()->token(); }
void PlayerCredentials::SetToken(const std::string& token) { PlayerModel::GetInstance()->SetToken(token); }
std::optional<std::string> PlayerCredentials::userid() const { return PlayerModel::GetInstance()->userid(); }
void PlayerCredentials::SetUserid(const std::string& userid) { PlayerModel::GetInstance()->SetUserid(userid); }
