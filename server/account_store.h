#pragma once
// Accounts of the development game server in SQLite: one account per device id, one live token per
// account, and the commands the server was sent. Only a SHA-256 digest of a token is stored, so the
// database file never holds a usable credential. Safe to use from several threads.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Server {

class AccountStore {
public:
    // An empty path keeps everything in memory.
    explicit AccountStore(const std::filesystem::path& database);
    ~AccountStore();
    AccountStore(const AccountStore&) = delete;
    AccountStore& operator=(const AccountStore&) = delete;

    bool ok() const { return mDb != nullptr; }
    const std::string& error() const { return mError; }
    // Where a damaged database file was moved before a fresh one was made; empty when none was.
    const std::string& setAside() const { return mSetAside; }

    struct Credentials {
        int64_t userId = 0;
        std::string token;  // handed to the client once; only its digest is kept
    };
    // Finds or creates the account of `deviceId` and gives it a fresh token (the old one stops working).
    std::optional<Credentials> LoginDevice(const std::string& deviceId, std::chrono::seconds lifetime);
    // The account of an unexpired token.
    std::optional<int64_t> UserForToken(const std::string& token);
    // Makes every token expire now (an operator's tool; tests use it too).
    void ExpireAllTokens();

    struct Message {
        int64_t userId = 0;
        std::string cmd;
        std::string body;
        int cacheState = 0;
    };
    bool StoreMessage(const Message& message);
    std::vector<Message> Messages(int64_t userId);
    std::optional<int64_t> UserForDevice(const std::string& deviceId);

private:
    bool Open(const std::filesystem::path& database);
    void Close();
    bool Exec(const char* sql);
    bool WriteBatch(const std::vector<Message>& batch);
    sqlite3_stmt* Prepare(const char* sql);

    std::mutex mMutex;  // the connection, its statements and the token maps
    sqlite3* mDb = nullptr;

    std::mutex mQueueMutex;  // messages waiting for the next batch
    std::condition_variable mQueueChanged;
    std::vector<Message> mPending;
    uint64_t mQueued = 0, mCommitted = 0;
    bool mWriting = false;
    std::shared_ptr<bool> mNextResult = std::make_shared<bool>(true);  // outcome of the batch being collected
    std::map<std::string, sqlite3_stmt*> mStatements;                  // by SQL text, prepared once
    // Live tokens by digest, so most requests need no query: digest -> (account, expiry).
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> mTokens;
    std::unordered_map<int64_t, std::string> mTokenOfUser;
    std::string mError;
    std::string mSetAside;
};

// 32 lowercase hexadecimal digits from the system's secure random source.
std::string NewToken();
std::string Sha256Hex(const std::string& text);

}  // namespace Server
