/*
 * Keeps accounts, messages and saves in PostgreSQL through a fixed pool of libpq connections. The
 * constructor opens the pool and migrates the tables on the first connection; after that, single
 * statements go through Run, which borrows a connection, prepares the statement on first use and
 * retries once if the link broke. Message stores by token can share a round trip: RunGathered
 * collects the calls of waiting threads, StoreMessagesForTokens takes a ready batch, and both
 * pipeline through RunTogether. StartTogether does the same without waiting for answers, so that
 * an event loop can drive the batch. Connections must come back to the pool before the store goes.
 */
#include "server/postgres_account_store.h"

#include <libpq-fe.h>
#include <poll.h>

#include <fmt/format.h>

#include <charconv>
#include <iterator>
#include <optional>

namespace Server {
namespace {

// Held for the whole migration, so servers starting together apply each step once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(741302)";

struct Migration {
    // Compared with the number in schema_version, which starts at 0, so versions begin at 1 and
    // must rise from step to step in the list.
    int version;
    std::vector<const char*> statements;
};
// New steps go at the end under a higher version. A database already at version 2 skips both of
// these, so a change to the text of an existing step reaches new databases alone.
const std::vector<Migration> kMigrations = {
    {1,
     {"CREATE TABLE accounts ("
      " id BIGSERIAL PRIMARY KEY,"
      " device_id TEXT NOT NULL UNIQUE,"
      " token_sha256 TEXT,"
      " token_expires BIGINT NOT NULL DEFAULT 0,"
      " created BIGINT NOT NULL)",
      "CREATE INDEX accounts_token ON accounts(token_sha256)",
      "CREATE TABLE messages ("
      " id BIGSERIAL PRIMARY KEY,"
      " user_id BIGINT NOT NULL REFERENCES accounts(id),"
      " cmd TEXT NOT NULL,"
      " body BYTEA NOT NULL,"
      " cache_state INTEGER NOT NULL,"
      " received BIGINT NOT NULL)"}},
    {2,
     {"ALTER TABLE messages ADD COLUMN sender TEXT", "ALTER TABLE messages ADD COLUMN message_id BIGINT",
      // NULLs never collide: messages without a number are all kept.
      "CREATE UNIQUE INDEX messages_once ON messages(sender, message_id)",
      "CREATE INDEX messages_user ON messages(user_id)",
      "CREATE TABLE saves ("
      " user_id BIGINT PRIMARY KEY REFERENCES accounts(id),"
      " revision BIGINT NOT NULL,"
      " data TEXT NOT NULL,"
      " updated BIGINT NOT NULL)"}},
};

using Param = PostgresAccountStore::Param;
using Statement = PostgresAccountStore::Statement;
Param Text(std::string value) { return {std::move(value)}; }
Param Number(int64_t value) { return {std::to_string(value)}; }
// Sent in libpq's binary format with an explicit length, so zero bytes and arbitrary content pass
// through without escaping.
Param Bytes(std::string value) { return {std::move(value), false, true}; }
Param Null() { return {{}, true}; }

// An SQL NULL arrives as an empty text of length 0, which from_chars leaves unparsed, so it reads
// as 0. Messages relies on this for rows stored without a message_id.
int64_t Int(PGresult* result, int row, int column) {
    const char* text = PQgetvalue(result, row, column);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(result, row, column), value);
    return value;
}

// Takes the length from libpq rather than stopping at a terminator. An SQL NULL becomes an empty
// string, which is how a NULL sender comes back.
std::string Str(PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
}

// Results are requested in text format, so a BYTEA column arrives escaped and has to be decoded.
// libpq allocates the decoded copy, which is why it is freed with PQfreemem after being copied
// into the string.
std::string ByteaColumn(PGresult* result, int row, int column) {
    size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &length);
    // A null pointer here means that libpq could not allocate the copy; the body is then returned
    // as empty.
    if (!bytes) return {};
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
}

// libpq ends its error messages with a newline, which would break up the messages these texts are
// joined into.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Checks the token and stores the message in one round trip. The final SELECT reads from account,
// not from stored, so a message already held under the same sender and number still answers with
// the user's id; no row means that the token is unknown or expired. $2 serves both as the time the
// expiry is checked against and as the time received.
constexpr const char* kStoreMessageForToken =
    "WITH account AS (SELECT id FROM accounts WHERE token_sha256 = $1::text AND token_expires > $2::bigint),"
    " stored AS (INSERT INTO messages(user_id, cmd, body, cache_state, received, sender, message_id)"
    " SELECT id, $3::text, $4::bytea, $5::integer, $2::bigint, $6::text, $7::bigint FROM account"
    " ON CONFLICT DO NOTHING RETURNING id)"
    " SELECT id FROM account";

}  // namespace

// A value does three jobs: it is the index into kStatements, the number in the prepared name and
// the bit in Pooled::prepared. StoreMessageForToken, for example, is 5: the sixth text, name "s5",
// bit 32. A new statement goes before Count and at the same place in kStatements, and the 64-bit
// mask limits them to 64.
enum class PostgresAccountStore::Statement : int {
    LoginDevice,
    UserForToken,
    UserForDevice,
    ExpireAllTokens,
    StoreMessage,
    StoreMessageForToken,
    Messages,
    OfferSave,
    LatestSave,
    SchemaVersion,
    Count
};

namespace {

// By Statement, in its order.
constexpr const char* kStatements[] = {
    // One statement: the account is made if needed and given the new token, whoever else logs in.
    "INSERT INTO accounts(device_id, created, token_sha256, token_expires) VALUES($1, $2, $3, $4)"
    " ON CONFLICT(device_id) DO UPDATE SET token_sha256 = excluded.token_sha256,"
    " token_expires = excluded.token_expires RETURNING id",
    "SELECT id FROM accounts WHERE token_sha256 = $1 AND token_expires > $2",
    "SELECT id FROM accounts WHERE device_id = $1",
    "UPDATE accounts SET token_expires = 0",
    "INSERT INTO messages(user_id, cmd, body, cache_state, received, sender, message_id)"
    " VALUES($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING",
    kStoreMessageForToken,
    "SELECT cmd, body, cache_state, sender, message_id FROM messages WHERE user_id = $1 ORDER BY id",
    // The save held afterwards in the same statement: the new row when it was kept, else the old one
    // (which the second branch still sees, as it reads the table as it was before the statement).
    "WITH kept AS (INSERT INTO saves(user_id, revision, data, updated) VALUES($1, $2, $3, $4)"
    " ON CONFLICT(user_id) DO UPDATE SET revision = excluded.revision, data = excluded.data,"
    " updated = excluded.updated WHERE excluded.revision > saves.revision RETURNING revision, data)"
    " SELECT revision, data FROM kept"
    " UNION ALL SELECT revision, data FROM saves WHERE user_id = $1 AND NOT EXISTS (SELECT 1 FROM kept)",
    "SELECT revision, data FROM saves WHERE user_id = $1",
    "SELECT version FROM schema_version",
};
// Catches a text added or left out, but not two texts in swapped order.
static_assert(std::size(kStatements) == size_t(Statement::Count));

}  // namespace

const char* PostgresAccountStore::StoreMessageForTokenSql() { return kStoreMessageForToken; }

void PostgresAccountStore::FinishConnection::operator()(pg_conn* connection) const { PQfinish(connection); }
void PostgresAccountStore::ClearResult::operator()(pg_result* result) const { PQclear(result); }

// A pooled connection on loan for one statement.
class PostgresAccountStore::Lease {
public:
    Lease(PostgresAccountStore& store, Pooled pooled) : mStore(store), mPooled(std::move(pooled)) {}
    // A lease that was moved from holds no connection and gives nothing back, so the connection
    // returns to the pool once.
    ~Lease() {
        if (mPooled.connection) mStore.Release(std::move(mPooled));
    }
    Lease(Lease&& other) noexcept : mStore(other.mStore), mPooled(std::move(other.mPooled)) {}
    Lease& operator=(Lease&&) = delete;
    Pooled& pooled() { return mPooled; }

private:
    PostgresAccountStore& mStore;
    Pooled mPooled;
};

// A failed connection is still returned, because its error text can be read only from it. A null
// result means that libpq had no memory for the object.
PostgresAccountStore::Connection PostgresAccountStore::Connect() {
    Connection connection(PQconnectdb(mUrl.c_str()));
    if (connection && PQstatus(connection.get()) == CONNECTION_OK)
        // "already exists, skipping" and the like are for a person at a console, not a log.
        PQsetNoticeProcessor(
            connection.get(), [](void*, const char*) {}, nullptr);
    return connection;
}

bool PostgresAccountStore::StartAfresh(Pooled& pooled) {
    // PQreset reconnects inside the same PGconn, so raw pointers that callers took before this
    // call stay valid.
    PQreset(pooled.connection.get());
    // Prepared statements live in the server session that has just ended. The mask is cleared even
    // if reconnecting failed, so that a later success does not run a statement the new session
    // lacks.
    pooled.prepared = 0;
    if (PQstatus(pooled.connection.get()) != CONNECTION_OK) return false;
    PQsetNoticeProcessor(
        pooled.connection.get(), [](void*, const char*) {}, nullptr);
    return true;
}

// Opens at least one connection, even when asked for zero. Failure does not throw: mError gets the
// reason, the connections opened so far are closed, and mOk is not set, which makes Run and the
// batch methods refuse work.
PostgresAccountStore::PostgresAccountStore(const std::string& url, int connections) : mUrl(url) {
    for (int i = 0; i < std::max(1, connections); ++i) {
        Connection connection = Connect();
        if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
            mError = connection ? Trimmed(PQerrorMessage(connection.get())) : "out of memory";
            mIdle.clear();
            return;
        }
        // Migrates before the second connection is opened, so the remaining ones are made only
        // once the tables are in place.
        if (i == 0 && !Migrate(connection.get())) {
            mIdle.clear();
            return;
        }
        mIdle.push_back({std::move(connection)});
    }
    // Taken while every connection is still idle, so this is the size of the pool; RunGathered
    // uses it as its limit on simultaneous senders.
    mConnections = int(mIdle.size());
    mOk = true;
}

// Closes what is in mIdle. A Lease or a Pipelined calls Release on the store from its destructor,
// so they must be gone before the store is.
PostgresAccountStore::~PostgresAccountStore() = default;

// Blocks without a time limit until a connection is idle. A thread that already holds a lease must
// not call this again: with a pool of one it would wait for itself.
PostgresAccountStore::Lease PostgresAccountStore::Acquire() {
    std::unique_lock lock(mPoolMutex);
    mReturned.wait(lock, [this] { return !mIdle.empty(); });
    // The connection returned last is taken first, so under light load the same few are reused,
    // with their statements already prepared.
    Pooled pooled = std::move(mIdle.back());
    mIdle.pop_back();
    return Lease(*this, std::move(pooled));
}

void PostgresAccountStore::Release(Pooled pooled) {
    {
        std::lock_guard lock(mPoolMutex);
        mIdle.push_back(std::move(pooled));
    }
    mReturned.notify_one();
}

// Runs plain SQL without parameters or preparation, as the migration needs. With no result object
// at all the reason is read from the connection instead.
Engine::Expected<PostgresAccountStore::Result> PostgresAccountStore::Exec(pg_conn* connection, const char* sql) {
    Result result(PQexec(connection, sql));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    return Engine::Unexpected(Trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection)));
}

namespace {

std::string NameOf(Statement statement) { return "s" + std::to_string(int(statement)); }

// libpq's view of one statement's parameters.
struct Values {
    // Holds pointers into the given parameters without copying them, so the vector must stay alive
    // and unchanged until libpq has been handed these arrays.
    explicit Values(const std::vector<Param>& params) {
        for (const Param& p : params) {
            // For libpq a null pointer is SQL NULL, which differs from a pointer to an empty
            // string.
            values.push_back(p.null ? nullptr : p.value.data());
            lengths.push_back(int(p.value.size()));
            formats.push_back(p.binary ? 1 : 0);
        }
    }
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
};

}  // namespace

// Prepares a statement once per connection and session, recorded as a bit in the mask. This waits
// for the server and must happen before pipeline mode is entered, where PQprepare is not allowed.
// The parameter types are left for the server to infer.
Engine::Expected<void> PostgresAccountStore::Prepare(Pooled& pooled, Statement statement, int parameters) {
    const int index = int(statement);
    if (pooled.prepared & (uint64_t(1) << index)) return {};
    pg_conn* connection = pooled.connection.get();
    Result prepared(PQprepare(connection, NameOf(statement).c_str(), kStatements[index], parameters, nullptr));
    if (!prepared || PQresultStatus(prepared.get()) != PGRES_COMMAND_OK)
        return Engine::Unexpected(
            Trimmed(prepared ? PQresultErrorMessage(prepared.get()) : PQerrorMessage(connection)));
    pooled.prepared |= uint64_t(1) << index;
    return {};
}

Engine::Expected<PostgresAccountStore::Result> PostgresAccountStore::RunOn(Pooled& pooled, Statement statement,
                                                                           const std::vector<Param>& params) {
    pg_conn* connection = pooled.connection.get();
    if (auto prepared = Prepare(pooled, statement, int(params.size())); !prepared)
        return Engine::Unexpected(prepared.error());
    const Values v(params);
    Result result(PQexecPrepared(connection, NameOf(statement).c_str(), int(params.size()), v.values.data(),
                                 v.lengths.data(), v.formats.data(), 0));
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    return Engine::Unexpected(Trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection)));
}

// Runs one statement on a borrowed connection, waiting for one if need be. The result owns its
// rows, so it can be read after the lease has ended.
Engine::Expected<PostgresAccountStore::Result> PostgresAccountStore::Run(Statement statement,
                                                                         const std::vector<Param>& params) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    Lease lease = Acquire();
    Pooled& pooled = lease.pooled();
    if (PQstatus(pooled.connection.get()) == CONNECTION_OK) {
        auto result = RunOn(pooled, statement, params);
        // An SQL error on a working link is returned as it is, since trying again would not help.
        // Only a broken link goes on to the reconnect below, and the statement may then run a
        // second time.
        if (result || PQstatus(pooled.connection.get()) == CONNECTION_OK) return result;
    }
    // The database restarted or the link broke: a fresh connection, one more try. While the
    // database is away this fails at once, and the next statement on this connection tries again.
    if (!StartAfresh(pooled))
        return Engine::Unexpected("the database is unreachable: " + Trimmed(PQerrorMessage(pooled.connection.get())));
    return RunOn(pooled, statement, params);
}

// One statement waiting to go with others.
struct PostgresAccountStore::Job {
    Statement statement{};
    // Borrowed, not copied: RunGathered points at its caller's vector and StoreMessagesForTokens
    // at its own, and both outlive the run.
    const std::vector<Param>* params = nullptr;
    std::optional<Engine::Expected<Result>> result;  // set, under the gathering lock, once it ran
    // One condition per job lets a sender wake exactly the thread whose statement has finished.
    std::condition_variable ran;
};

// Lets the calling threads share round trips without a thread of its own: a caller that finds a
// sending slot free sends for the others, and the rest sleep until their result is set or they are
// woken to send.
Engine::Expected<PostgresAccountStore::Result> PostgresAccountStore::RunGathered(Statement statement,
                                                                                 const std::vector<Param>& params) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    constexpr size_t kMostTogether = 64;
    Job job{statement, &params, std::nullopt, {}};
    std::unique_lock lock(mGatherMutex);
    // The queue holds a pointer into this stack frame. That is sound because the function returns
    // only after the result is set, and by then a sender has taken the job off the queue.
    mGathered.push_back(&job);
    for (;;) {
        if (job.result) return std::move(*job.result);
        if (mSending < mConnections && !mGathered.empty()) {
            // A connection is free: this thread takes everything that waits (its own job, or others').
            ++mSending;
            std::vector<Job*> jobs;
            // Takes the oldest first, so this thread's own job may be left out. With 70 waiting
            // and its own last, the first 64 go now and the loop comes round again for the other
            // six.
            while (!mGathered.empty() && jobs.size() < kMostTogether) {
                jobs.push_back(mGathered.front());
                mGathered.pop_front();
            }
            // Unlocked while the database works, so that other threads can queue up meanwhile;
            // what gathers here forms the next batch.
            lock.unlock();
            auto results = RunTogether(jobs);
            lock.lock();
            --mSending;
            for (size_t i = 0; i < jobs.size(); ++i) {
                jobs[i]->result = std::move(results[i]);
                // Notified with the lock still held: the woken thread cannot return and destroy
                // its Job, and this condition with it, until the lock is released.
                if (jobs[i] != &job) jobs[i]->ran.notify_one();
            }
            // What arrived meanwhile needs a thread to send it, now that a connection is free.
            if (!mGathered.empty()) mGathered.front()->ran.notify_one();
            // Back to the top, where this thread returns if its own job was in the batch, and
            // otherwise sends again or waits.
            continue;
        }
        // No predicate is needed, because the loop checks both the result and the free slot again
        // after any wake-up, a spurious one included.
        job.ran.wait(lock);
    }
}

// Returns one result per job, in the order of the jobs. Either the whole pipeline succeeds or all
// its results are dropped and the jobs are run singly, so one bad statement does not fail its
// neighbours.
std::vector<Engine::Expected<PostgresAccountStore::Result>> PostgresAccountStore::RunTogether(
    const std::vector<Job*>& jobs) {
    std::vector<Engine::Expected<Result>> results;
    auto oneByOne = [&] {
        results.clear();
        for (Job* job : jobs) results.push_back(Run(job->statement, *job->params));
        return std::move(results);
    };
    if (jobs.size() == 1) return oneByOne();
    {
        Lease lease = Acquire();
        Pooled& pooled = lease.pooled();
        pg_conn* connection = pooled.connection.get();
        bool ok = PQstatus(connection) == CONNECTION_OK;
        // Every statement must be prepared before pipeline mode begins. After a first failure the
        // rest are skipped and the batch falls through to the single runs.
        for (Job* job : jobs) ok = ok && Prepare(pooled, job->statement, int(job->params->size())).has_value();
        // All in one transaction, sent at once: one round trip and one commit for the lot.
        ok = ok && PQenterPipelineMode(connection) == 1;
        for (Job* job : jobs) {
            if (!ok) break;
            // May go out of scope after each turn, as libpq copies the parameters into its send
            // buffer.
            const Values v(*job->params);
            ok = PQsendQueryPrepared(connection, NameOf(job->statement).c_str(), int(job->params->size()),
                                     v.values.data(), v.lengths.data(), v.formats.data(), 0) == 1;
        }
        // The sync point ends the implicit transaction, so the statements before it commit
        // together.
        ok = ok && PQpipelineSync(connection) == 1;
        for (size_t i = 0; ok && i < jobs.size(); ++i) {
            Result result(PQgetResult(connection));
            const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
            ok = status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
            if (ok) results.emplace_back(std::move(result));
            // In a pipeline a null result closes each statement's answer. It has to be read off
            // before the next statement's result can be fetched.
            while (Result rest{PQgetResult(connection)}) {}  // the end of this statement's results
        }
        if (ok) {
            Result sync(PQgetResult(connection));
            ok = sync && PQresultStatus(sync.get()) == PGRES_PIPELINE_SYNC;
        }
        // Leaving pipeline mode succeeds only when no results are outstanding, so this also
        // confirms that the connection can go back to the pool for ordinary use.
        if (ok && PQexitPipelineMode(connection) == 1) return results;
        // Something failed: the whole transaction is rolled back. The connection starts afresh and
        // every statement runs again on its own (each is safe to repeat).
        StartAfresh(pooled);
    }
    // Runs after the block above has given its lease back. Run acquires a connection itself, which
    // on a pool of one would otherwise wait forever.
    return oneByOne();
}

// Brings the tables up to date in a single transaction, so a failing step leaves the database as
// it was. The checks chain on ok, which stops further steps after the first error.
bool PostgresAccountStore::Migrate(pg_conn* connection) {
    std::string error;
    auto run = [&](const char* sql) {
        auto result = Exec(connection, sql);
        if (!result) error = result.error();
        return result.has_value();
    };
    // The advisory lock comes before the version is read: a server that waited here then sees what
    // the other one applied. It is released when the transaction ends.
    bool ok = run("BEGIN") && run(kMigrationLock) &&
              run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)") &&
              run("INSERT INTO schema_version(version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM schema_version)");
    int64_t version = 0;
    if (ok) {
        auto current = Exec(connection, "SELECT version FROM schema_version");
        ok = current && PQntuples(current->get()) == 1;
        if (ok) version = Int(current->get(), 0, 0);
    }
    for (const Migration& step : kMigrations) {
        // A database at version 1 skips the first step and runs the five statements of the second;
        // a new one, at 0, runs both.
        if (!ok || step.version <= version) continue;
        for (const char* sql : step.statements) ok = ok && run(sql);
        // Written in the same transaction as the step, so the number and the tables cannot
        // disagree.
        ok = ok && run(fmt::format("UPDATE schema_version SET version = {}", step.version).c_str());
    }
    if (ok && run("COMMIT")) return true;
    // Copied first, because a failing ROLLBACK would overwrite error through the same lambda.
    const std::string reason = error;
    run("ROLLBACK");
    mError = "migrating the tables: " + reason;
    return false;
}

// Gives 0 when the version cannot be read, not as an error.
int PostgresAccountStore::schemaVersion() {
    auto result = Run(Statement::SchemaVersion, {});
    if (!result || PQntuples(result->get()) != 1) return 0;
    return int(Int(result->get(), 0, 0));
}

// The account is created on first login, and later logins replace its token, so one token per
// device is valid at a time. The database gets only the hash; the token itself goes to the caller.
Engine::Expected<AccountStore::Credentials> PostgresAccountStore::LoginDevice(const std::string& deviceId,
                                                                              std::chrono::seconds lifetime) {
    if (deviceId.empty()) return Engine::Unexpected(std::string("no device id"));
    const int64_t now = NowSeconds();
    Credentials out;
    out.token = NewToken();
    auto result = Run(Statement::LoginDevice, {Text(deviceId), Number(now), Text(Sha256Hex(out.token)),
                                               Number(now + int64_t(lifetime.count()))});
    if (!result) return Engine::Unexpected(result.error());
    if (PQntuples(result->get()) != 1) return Engine::Unexpected(std::string("the account was not stored"));
    out.userId = Int(result->get(), 0, 0);
    return out;
}

// Keeps a database failure apart from an unknown or expired token: the first is an error, the
// second an empty optional. Expiry is strict, so a token that expires at 4600 is already refused
// at 4600.
Engine::Expected<std::optional<int64_t>> PostgresAccountStore::UserForToken(const std::string& token) {
    if (token.empty()) return std::optional<int64_t>();
    auto result = Run(Statement::UserForToken, {Text(Sha256Hex(token)), Number(NowSeconds())});
    if (!result) return Engine::Unexpected(result.error());
    if (PQntuples(result->get()) != 1) return std::optional<int64_t>();
    return std::optional<int64_t>(Int(result->get(), 0, 0));
}

// Unlike UserForToken, this gives the same empty answer for a failed query and for an unknown
// device.
std::optional<int64_t> PostgresAccountStore::UserForDevice(const std::string& deviceId) {
    auto result = Run(Statement::UserForDevice, {Text(deviceId)});
    if (!result || PQntuples(result->get()) != 1) return std::nullopt;
    return Int(result->get(), 0, 0);
}

// Zero lies before any present time, so the expiry check refuses every token. The accounts stay,
// and a new login makes them usable again.
void PostgresAccountStore::ExpireAllTokens() { (void)Run(Statement::ExpireAllTokens, {}); }

namespace {
// Half a key would make every unnumbered message of a sender look like one message.
bool Numbered(const AccountStore::Message& message) { return !message.sender.empty() && message.messageId != 0; }
}  // namespace

Engine::Expected<void> PostgresAccountStore::StoreMessage(const Message& message) {
    // Unless both parts of the key are present, both are stored as NULL, which keeps the row out
    // of the uniqueness check. A sender without a number is therefore not stored.
    const bool numbered = Numbered(message);
    auto result = Run(Statement::StoreMessage,
                      {Number(message.userId), Text(message.cmd), Bytes(message.body), Number(message.cacheState),
                       Number(NowSeconds()), numbered ? Text(message.sender) : Null(),
                       numbered ? Number(message.messageId) : Null()});
    if (!result) return Engine::Unexpected(result.error());
    return {};
}

namespace {
// Seven values in the order of $1 to $7 in kStoreMessageForToken. StartTogether prepares that
// statement with the count written out as 7, so the two must change together.
std::vector<Param> StoreForTokenParams(const std::string& token, const AccountStore::Message& message, int64_t now) {
    const bool numbered = Numbered(message);
    return {Text(Sha256Hex(token)),
            Number(now),
            Text(message.cmd),
            Bytes(message.body),
            Number(message.cacheState),
            numbered ? Text(message.sender) : Null(),
            numbered ? Number(message.messageId) : Null()};
}

AccountStore::TokenResult UserOf(Engine::Expected<PostgresAccountStore::Result> result) {
    if (!result) return Engine::Unexpected(result.error());
    if (PQntuples(result->get()) != 1) return std::optional<int64_t>();
    return std::optional<int64_t>(Int(result->get(), 0, 0));
}
}  // namespace

Engine::Expected<std::optional<int64_t>> PostgresAccountStore::StoreMessageForToken(const std::string& token,
                                                                                    Message message) {
    if (token.empty()) return std::optional<int64_t>();
    return UserOf(RunGathered(Statement::StoreMessageForToken, StoreForTokenParams(token, message, NowSeconds())));
}

// Answers by position, whatever was sent. If the second of three messages has no token, sent is
// {0, 2}, and the second result of RunTogether goes to out[2] while out[1] keeps its empty
// optional.
std::vector<AccountStore::TokenResult> PostgresAccountStore::StoreMessagesForTokens(
    const std::vector<TokenMessage>& batch) {
    std::vector<TokenResult> out(batch.size(), std::optional<int64_t>());
    if (!mOk) {
        for (auto& result : out) result = Engine::Unexpected(std::string("the database is not open"));
        return out;
    }
    constexpr size_t kMostTogether = 64;
    const int64_t now = NowSeconds();
    std::vector<std::vector<Param>> params(batch.size());
    // Sized once and never grown: a Job holds a condition variable and cannot be moved, and
    // pointers to its elements are handed on below.
    std::vector<Job> jobs(batch.size());
    std::vector<size_t> sent;  // indexes of the messages with a token, the others have no account
    for (size_t i = 0; i < batch.size(); ++i) {
        if (batch[i].token.empty()) continue;
        params[i] = StoreForTokenParams(batch[i].token, batch[i].message, now);
        jobs[i].statement = Statement::StoreMessageForToken;
        jobs[i].params = &params[i];
        sent.push_back(i);
    }
    // Each round is a transaction of its own: 130 messages go as 64, 64 and 2.
    for (size_t from = 0; from < sent.size(); from += kMostTogether) {
        std::vector<Job*> together;
        for (size_t k = from; k < std::min(sent.size(), from + kMostTogether); ++k) together.push_back(&jobs[sent[k]]);
        auto results = RunTogether(together);
        for (size_t k = 0; k < together.size(); ++k) out[sent[from + k]] = UserOf(std::move(results[k]));
    }
    return out;
}

// Returns the messages in the order they were stored. A failed query gives an empty list, just as
// a user without messages does.
std::vector<AccountStore::Message> PostgresAccountStore::Messages(int64_t userId) {
    std::vector<Message> out;
    auto result = Run(Statement::Messages, {Number(userId)});
    if (!result) return out;
    PGresult* r = result->get();
    for (int row = 0; row < PQntuples(r); ++row)
        out.push_back(
            {userId, Str(r, row, 0), ByteaColumn(r, row, 1), int(Int(r, row, 2)), Str(r, row, 3), Int(r, row, 4)});
    return out;
}

// Returns the save that is held afterwards, which need not be the one offered. With revision 5
// held, an offer of 6 replaces it and comes back, while an offer of 5 or 4 changes nothing and
// returns the held one.
Engine::Expected<AccountStore::Save> PostgresAccountStore::OfferSave(int64_t userId, const Save& save) {
    auto result =
        Run(Statement::OfferSave, {Number(userId), Number(save.revision), Text(save.data), Number(NowSeconds())});
    if (!result) return Engine::Unexpected(result.error());
    if (PQntuples(result->get()) == 1) return Save{Int(result->get(), 0, 0), Str(result->get(), 0, 1)};
    // A save of another server committed after this statement began: kept over ours, and only a
    // fresh look sees it.
    auto held = LatestSave(userId);
    if (!held) return Engine::Unexpected(held.error());
    if (!*held) return Engine::Unexpected(std::string("the save was not stored"));
    return **held;
}

Engine::Expected<std::optional<AccountStore::Save>> PostgresAccountStore::LatestSave(int64_t userId) {
    auto result = Run(Statement::LatestSave, {Number(userId)});
    if (!result) return Engine::Unexpected(result.error());
    if (PQntuples(result->get()) != 1) return std::optional<Save>();
    return std::optional<Save>(Save{Int(result->get(), 0, 0), Str(result->get(), 0, 1)});
}

// The non-waiting counterpart of Acquire, for the event loop's thread. It hands out a bare Pooled
// without a Lease, so the caller has to return it through Release or pass it to a Pipelined.
std::optional<PostgresAccountStore::Pooled> PostgresAccountStore::TryAcquire() {
    std::lock_guard lock(mPoolMutex);
    if (mIdle.empty()) return std::nullopt;
    Pooled pooled = std::move(mIdle.back());
    mIdle.pop_back();
    return pooled;
}

// A batch pipelined on a connection of the pool, in one transaction, its answers read as they come.
class PostgresAccountStore::Pipelined : public AccountStore::PendingBatch {
public:
    // The count must equal the size of the batch later sent, since Step measures completion
    // against the number of result slots.
    Pipelined(PostgresAccountStore& store, Pooled pooled, size_t count)
        : mStore(store), mPooled(std::move(pooled)), mResults(count, std::optional<int64_t>()) {}

    ~Pipelined() override {
        pg_conn* connection = mPooled.connection.get();
        if (mState != State::Done || PQexitPipelineMode(connection) != 1) {
            // Left half way (failed, or the server stopped): whoever takes the connection next
            // finds it afresh, its statements to prepare again.
            StartAfresh(mPooled);
        }
        PQsetnonblocking(connection, 0);  // the pool's other users wait for their answers
        mStore.Release(std::move(mPooled));
    }

    bool Send(const std::vector<TokenMessage>& batch) {
        pg_conn* connection = mPooled.connection.get();
        const std::string name = NameOf(Statement::StoreMessageForToken);
        const int64_t now = NowSeconds();
        // Non-blocking is set before anything is queued, so a full socket leaves bytes in libpq's
        // buffer for PQflush instead of stopping the loop's thread.
        bool ok = PQsetnonblocking(connection, 1) == 0 && PQenterPipelineMode(connection) == 1;
        for (size_t i = 0; ok && i < batch.size(); ++i) {
            const auto params = StoreForTokenParams(batch[i].token, batch[i].message, now);
            const Values v(params);
            ok = PQsendQueryPrepared(connection, name.c_str(), int(params.size()), v.values.data(), v.lengths.data(),
                                     v.formats.data(), 0) == 1;
        }
        ok = ok && PQpipelineSync(connection) == 1;
        // The failure is remembered in the state, so the next Advance reports it even if the
        // return value is ignored.
        if (!ok) mState = State::Failed;
        return ok;
    }

    // MessageBatcher::Moved has the loop forget this socket before it drops the batch, because the
    // destructor may reconnect and the descriptor then changes.
    int socket() const override { return PQsocket(mPooled.connection.get()); }

    State Advance() override {
        // Until nothing more has come: a watcher that only hears of new bytes (edge-triggered, as
        // an event loop's is) would otherwise wait for ones that came before it looked.
        while (Step() == State::Reading) {
            pollfd ready{PQsocket(mPooled.connection.get()), POLLIN, 0};
            // With a zero timeout this only looks. An error or hang-up also counts as ready, and
            // the next Step then turns it into Failed.
            if (::poll(&ready, 1, 0) <= 0) break;
        }
        return mState;
    }

    // Moves the results out, so it is good for one call, after Advance has returned Done.
    std::vector<TokenResult> TakeResults() override { return std::move(mResults); }

private:
    State Step() {
        // Both end states are final and leave the connection untouched. Moved depends on this when
        // it calls Advance a second time to learn how the batch ended.
        if (mState == State::Done || mState == State::Failed) return mState;
        pg_conn* connection = mPooled.connection.get();
        const int flushed = PQflush(connection);
        // Input is read even while output is still unsent; otherwise a server blocked on sending
        // its answers would stop taking in our statements.
        if (flushed < 0 || PQconsumeInput(connection) == 0) return mState = State::Failed;
        // While libpq is not busy, PQgetResult returns without waiting. Two statements arrive as
        // rows, null, rows, null, sync: mNext goes from 0 to 2 and the sync then finds both slots
        // filled.
        while (!PQisBusy(connection)) {
            Result result(PQgetResult(connection));
            if (!result) {  // the end of one statement's answer
                if (!mGot) return mState = State::Failed;
                ++mNext;
                mGot = false;
                continue;
            }
            const ExecStatusType status = PQresultStatus(result.get());
            if (status == PGRES_PIPELINE_SYNC) return mState = mNext == mResults.size() ? State::Done : State::Failed;
            // A second result for one statement, one more than was asked for, or an error status
            // all fail the whole batch, as its transaction does not stand.
            if (mGot || mNext >= mResults.size() || (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK))
                return mState = State::Failed;
            mResults[mNext] = UserOf(std::move(result));
            mGot = true;
        }
        // PQflush returned 1 if bytes are still unsent, so the watcher must wait for the socket to
        // become writable.
        return mState = flushed == 1 ? State::Writing : State::Reading;
    }

    PostgresAccountStore& mStore;
    Pooled mPooled;
    std::vector<TokenResult> mResults;
    size_t mNext = 0;   // the statement whose answer comes next
    bool mGot = false;  // its rows have come, the end of them not yet
    State mState = State::Reading;
};

// Returns null when the batch cannot go out this way; the messages are only read here, so the
// caller still has them and MessageBatcher hands them to its threads.
std::unique_ptr<AccountStore::PendingBatch> PostgresAccountStore::StartTogether(
    const std::vector<TokenMessage>& batch) {
    if (!mOk || batch.empty()) return nullptr;
    auto pooled = TryAcquire();
    if (!pooled) return nullptr;
    // A connection that is broken or has not prepared the statement yet is left to the waiting
    // path, which mends and prepares; after that first time this never waits.
    if (PQstatus(pooled->connection.get()) != CONNECTION_OK || !Prepare(*pooled, Statement::StoreMessageForToken, 7)) {
        // No Lease guards this connection, so it is given back by hand; without this the pool
        // would shrink by one.
        Release(std::move(*pooled));
        return nullptr;
    }
    // From here the Pipelined owns the loan, and its destructor returns the connection however the
    // batch ends.
    auto pending = std::make_unique<Pipelined>(*this, std::move(*pooled), batch.size());
    pending->Send(batch);
    return pending;
}

}  // namespace Server
