#pragma once
// The accounts in PostgreSQL, for any number of server processes on one database. Each process
// keeps a small pool of connections; a statement holds one connection for its own time only.
// Statements are prepared once per connection, and a game message is one statement. While every
// connection is busy, the game messages that arrive meanwhile wait and go together, pipelined in
// one round trip and one transaction, on the next connection to come free. A connection that breaks
// (the database restarted) is made again by the next statement that takes it.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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

    Engine::Expected<Credentials> LoginDevice(const std::string& deviceId, std::chrono::seconds lifetime) override;
    Engine::Expected<std::optional<int64_t>> UserForToken(const std::string& token) override;
    void ExpireAllTokens() override;
    std::optional<int64_t> UserForDevice(const std::string& deviceId) override;
    Engine::Expected<void> StoreMessage(const Message& message) override;
    Engine::Expected<std::optional<int64_t>> StoreMessageForToken(const std::string& token, Message message) override;
    std::vector<TokenResult> StoreMessagesForTokens(const std::vector<TokenMessage>& batch) override;
    int parallelism() const override { return mConnections; }
    std::unique_ptr<PendingBatch> StartTogether(const std::vector<TokenMessage>& batch) override;
    std::vector<Message> Messages(int64_t userId) override;
    Engine::Expected<Save> OfferSave(int64_t userId, const Save& save) override;
    Engine::Expected<std::optional<Save>> LatestSave(int64_t userId) override;
    int schemaVersion() override;

    // The statement a game message costs, with its parameters in order: the token's SHA-256 digest,
    // now (seconds), cmd, body, cache state, sender, message id. It answers the account's id, or
    // no row for an unknown token. Benchmarks run the same text against the database alone.
    static const char* StoreMessageForTokenSql();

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

    // The statements, each prepared under its index on a connection the first time it runs there.
    enum class Statement : int;

private:
    // A connection of the pool and which statements it has prepared.
    struct Pooled {
        Connection connection;
        uint64_t prepared = 0;  // bit i: statement i
    };
    class Lease;
    struct Job;
    class Pipelined;
    // An idle connection now, or none.
    std::optional<Pooled> TryAcquire();
    Lease Acquire();
    // Runs the statement alone or together with others that wait for a connection (see above).
    Engine::Expected<Result> RunGathered(Statement statement, const std::vector<Param>& params);
    // The results of `jobs`, in one pipelined exchange when there are several.
    std::vector<Engine::Expected<Result>> RunTogether(const std::vector<Job*>& jobs);
    Engine::Expected<void> Prepare(Pooled& pooled, Statement statement, int parameters);
    void Release(Pooled pooled);
    // Runs one statement on a pooled connection; a connection found broken is made again and the
    // statement tried once more on it (every statement here is safe to repeat).
    Engine::Expected<Result> Run(Statement statement, const std::vector<Param>& params);
    Engine::Expected<Result> RunOn(Pooled& pooled, Statement statement, const std::vector<Param>& params);
    // A statement with no parameters, not prepared (migrations).
    Engine::Expected<Result> Exec(pg_conn* connection, const char* sql);
    bool Migrate(pg_conn* connection);
    Connection Connect();
    // Connects the pooled connection anew (its session and prepared statements gone); true when
    // the database took it.
    static bool StartAfresh(Pooled& pooled);

    std::string mUrl;
    std::mutex mPoolMutex;  // the idle connections
    std::condition_variable mReturned;
    std::vector<Pooled> mIdle;
    int mConnections = 0;

    std::mutex mGatherMutex;     // what follows
    std::deque<Job*> mGathered;  // statements waiting for a connection, oldest first
    int mSending = 0;            // threads running gathered statements now
};

}  // namespace Server
