/*
 * Picks a storage backend from the form of the database text and supplies the fallback message
 * calls for stores that have no combined statement of their own. The batch call goes through the
 * virtual single call, which in turn uses UserForToken and StoreMessage, so a store may override
 * at either level. The free functions at the end make tokens, digests and timestamps.
 */
#include "server/account_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sched.h>

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "server/postgres_account_store.h"
#include "server/sqlite_account_store.h"

namespace Server {

// Case-sensitive and only at the start: a connection text beginning with "dbname=" counts as an
// SQLite file name.
bool IsPostgresUrl(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://") ||
           database.starts_with("host=");
}

std::unique_ptr<AccountStore> OpenAccountStore(const std::string& database, int connections) {
    if (IsPostgresUrl(database))
        return std::make_unique<PostgresAccountStore>(database,
                                                      connections > 0 ? connections : DefaultDatabaseConnections());
    return std::make_unique<SqliteAccountStore>(database);
}

// 4 cores give 8 connections, 16 give 16.
int DatabaseConnectionsFor(int cores) { return std::max(8, cores); }

int DefaultDatabaseConnections() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    // If the affinity call fails, hardware_concurrency() may answer 0; the minimum of 8 covers
    // that.
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed)
                                                                          : int(std::thread::hardware_concurrency());
    return DatabaseConnectionsFor(cores);
}

Engine::Expected<std::optional<int64_t>> AccountStore::StoreMessageForToken(const std::string& token, Message message) {
    auto user = UserForToken(token);
    // A database error and an unknown token both leave here unchanged, so the caller can still
    // tell them apart.
    if (!user || !*user) return user;
    message.userId = **user;
    if (auto stored = StoreMessage(message); !stored) return Engine::Unexpected(stored.error());
    return user;
}

std::vector<AccountStore::TokenResult> AccountStore::StoreMessagesForTokens(const std::vector<TokenMessage>& batch) {
    std::vector<TokenResult> results;
    results.reserve(batch.size());
    // A failed entry does not stop the later ones; result i belongs to batch[i].
    for (const TokenMessage& one : batch) results.push_back(StoreMessageForToken(one.token, one.message));
    return results;
}

namespace {
std::string Hex(const unsigned char* bytes, size_t length) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string out(length * 2, '0');
    for (size_t i = 0; i < length; ++i) {
        // High half first: 0xA7 becomes 'a' (10), then '7'.
        out[2 * i] = kDigits[bytes[i] >> 4];
        out[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    return out;
}
}  // namespace

std::string NewToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random source");
    return Hex(bytes, sizeof bytes);
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace Server
