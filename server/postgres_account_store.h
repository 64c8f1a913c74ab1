#pragma once
// The accounts in PostgreSQL, for any number of server processes on one database. Each process
// keeps a small pool of connections; a statement holds one connection for its own time only.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/account_store.h"

struct pg_conn;
struct pg_result;

namespace Server {

class PostgresAccountStore : public AccountStore {
public:
    // `url`: libpq's connection URI or key=value text.
    PostgresAccountStore(const std::string& url, int connections);
    ~PostgresAccountStore() override;

    std::optional<Credentials> LoginDevice(const std::string& deviceId, std::chrono::seconds lifetime) override;
    std::optional<int64_t> UserForToken(const std::string& token) override;
    void ExpireAllTokens() override;
    std::optional<int64_t> UserForDevice(const std::string& deviceId) override;
    bool StoreMessage(const Message& message) override;
    std::vector<Message> Messages(int64_t userId) override;
    std::optional<Save> OfferSave(int64_t userId, const Save& save) override;
    std::optional<Save> LatestSave(int64_t userId) override;
    int schemaVersion() override;

    struct FinishConnection {
        void operator()(pg_conn* connection) const;
    };
    struct ClearResult {
        void operator()(pg_result* result) const;
    };
    using Connection = std::unique_ptr<pg_conn, FinishConnection>;
    using Result = std::unique_ptr<pg_result, ClearResult>;

    // One statement's parameter; bytes go as binary, so any byte is kept.
    struct Param {
        std::string value;
        bool null = false;
        bool binary = false;
    };

private:
    class Lease;
    Lease Acquire();
    void Release(Connection connection);
    // Runs one statement on a pooled connection, reconnecting once when the connection was lost.
    // None on failure (and mError says why).
    std::optional<Result> Run(const char* sql, const std::vector<Param>& params);
    std::optional<Result> RunOn(pg_conn* connection, const char* sql, const std::vector<Param>& params);
    bool Migrate(pg_conn* connection);
    void NoteError(const std::string& error);

    std::string mUrl;
    std::mutex mPoolMutex;  // the idle connections and the error text
    std::condition_variable mReturned;
    std::vector<Connection> mIdle;
};

}  // namespace Server
