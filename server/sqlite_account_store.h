#pragma once
// The accounts in one SQLite file (or in memory), for the embedded server and a single process:
// the file is locked for this process alone, so live tokens are also kept in memory. Messages that
// arrive together share one commit.
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "server/account_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace Server {

class SqliteAccountStore : public AccountStore {
public:
    // An empty path keeps everything in memory.
    explicit SqliteAccountStore(const std::filesystem::path& database);
    ~SqliteAccountStore() override;

    Engine::Expected<Credentials> LoginDevice(const std::string& deviceId, std::chrono::seconds lifetime) override;
    Engine::Expected<std::optional<int64_t>> UserForToken(const std::string& token) override;
    void ExpireAllTokens() override;
    std::optional<int64_t> UserForDevice(const std::string& deviceId) override;
    Engine::Expected<void> StoreMessage(const Message& message) override;
    std::vector<Message> Messages(int64_t userId) override;
    Engine::Expected<Save> OfferSave(int64_t userId, const Save& save) override;
    Engine::Expected<std::optional<Save>> LatestSave(int64_t userId) override;
    int schemaVersion() override;
    // Messages of several threads at once share a commit (see StoreMessage).
    int parallelism() const override { return 4; }

private:
    struct CloseDb {
        void operator()(sqlite3* db) const;
    };
    struct FinalizeStatement {
        void operator()(sqlite3_stmt* stmt) const;
    };

    bool Open(const std::filesystem::path& database);
    bool Migrate();
    void Close();
    bool Exec(const char* sql);
    // Empty when the batch was stored, else why not.
    std::string WriteBatch(const std::vector<Message>& batch);
    // Why the last statement failed.
    std::string LastError();
    sqlite3_stmt* Prepare(const char* sql);
    int64_t ReadVersion();

    std::mutex mMutex;  // the connection and its statements
    std::unique_ptr<sqlite3, CloseDb> mDb;
    std::map<std::string, std::unique_ptr<sqlite3_stmt, FinalizeStatement>> mStatements;  // by SQL text
    // Live tokens by digest: (account, expiry). Right because the file is locked for this process.
    std::unordered_map<std::string, std::pair<int64_t, int64_t>> mTokens;
    std::unordered_map<int64_t, std::string> mTokenOfUser;

    std::mutex mQueueMutex;  // messages waiting for the next batch
    std::condition_variable mQueueChanged;
    std::vector<Message> mPending;
    uint64_t mQueued = 0, mCommitted = 0;
    bool mWriting = false;
    // Outcome of the batch being collected: empty when stored, else the error.
    std::shared_ptr<std::string> mNextResult = std::make_shared<std::string>();
};

}  // namespace Server
