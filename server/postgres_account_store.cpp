/*
 * Keeps accounts, messages and saves in PostgreSQL through a pool of libpq connections. The
 * constructor opens the connections and migrates the tables on the first one; a failure empties
 * the pool and leaves mOk unset. After that the public methods go through Run, which borrows a
 * connection as a Lease, lets RunOn execute the statement and reconnects if the link was lost.
 * Threads share the idle list and the error text under mPoolMutex, and wait on mReturned while no
 * connection is idle.
 */
#include "server/postgres_account_store.h"

#include <libpq-fe.h>

#include <fmt/format.h>

#include <charconv>

namespace Server {
namespace {

// Held for the whole migration, so servers starting together apply each step once.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(741302)";

// One step of the schema. Its statements are separate strings because PQexecParams accepts a
// single statement per call.
struct Migration {
    int version;
    std::vector<const char*> statements;
};
// Keep the versions ascending: the last step run decides the stored number. A database already at
// a version skips that step, so a later change to the tables needs a new step rather than an edit
// to an old one.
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
Param Text(std::string value) { return {std::move(value)}; }
// Numbers travel as decimal text, and the server converts them to the column's type.
Param Number(int64_t value) { return {std::to_string(value)}; }
// Sent as binary because a text parameter ends at its first zero byte.
Param Bytes(std::string value) { return {std::move(value), false, true}; }
Param Null() { return {{}, true}; }

// A NULL column has length 0, so from_chars parses nothing and the result stays 0. Messages relies
// on this for rows without a message number.
int64_t Int(PGresult* result, int row, int column) {
    const char* text = PQgetvalue(result, row, column);
    int64_t value = 0;
    std::from_chars(text, text + PQgetlength(result, row, column), value);
    return value;
}

std::string Str(PGresult* result, int row, int column) {
    return std::string(PQgetvalue(result, row, column), size_t(PQgetlength(result, row, column)));
}

// Results are requested as text, so a BYTEA value arrives escaped and must be decoded: \x4142
// becomes the two bytes AB. libpq allocates the decoded buffer, which PQfreemem has to release
// after the copy.
std::string ByteaColumn(PGresult* result, int row, int column) {
    size_t length = 0;
    unsigned char* bytes =
        PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(result, row, column)), &length);
    if (!bytes) return {};
    std::string out(reinterpret_cast<const char*>(bytes), length);
    PQfreemem(bytes);
    return out;
}

}  // namespace

// The deleters are defined here, where libpq's header is included, so the store's own header needs
// only forward declarations.
void PostgresAccountStore::FinishConnection::operator()(pg_conn* connection) const { PQfinish(connection); }
void PostgresAccountStore::ClearResult::operator()(pg_result* result) const { PQclear(result); }

// A pooled connection on loan for one statement or transaction.
class PostgresAccountStore::Lease {
public:
    Lease(PostgresAccountStore& store, Connection connection) : mStore(store), mConnection(std::move(connection)) {}
    // Returns the connection on every way out of the scope. A lease that was moved from holds null
    // and returns nothing, so a connection enters the pool once.
    ~Lease() {
        if (mConnection) mStore.Release(std::move(mConnection));
    }
    Lease(Lease&& other) noexcept : mStore(other.mStore), mConnection(std::move(other.mConnection)) {}
    Lease& operator=(Lease&&) = delete;
    pg_conn* get() const { return mConnection.get(); }

private:
    // A plain reference: the store must outlive its leases.
    PostgresAccountStore& mStore;
    Connection mConnection;
};

// All or nothing: if any connection fails, the ones already opened are closed and the store stays
// unusable, with the reason in mError. A count of 0 or less still opens one connection.
PostgresAccountStore::PostgresAccountStore(const std::string& url, int connections) : mUrl(url) {
    for (int i = 0; i < std::max(1, connections); ++i) {
        Connection connection(PQconnectdb(mUrl.c_str()));
        if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
            // libpq ends its messages with a newline, which is trimmed below.
            mError = connection ? PQerrorMessage(connection.get()) : "out of memory";
            while (!mError.empty() && (mError.back() == '\n' || mError.back() == ' ')) mError.pop_back();
            mIdle.clear();
            return;
        }
        // "already exists, skipping" and the like are for a person at a console, not a log.
        PQsetNoticeProcessor(
            connection.get(), [](void*, const char*) {}, nullptr);
        // Only the first connection migrates, before the others are opened, so the pool is never
        // filled against missing tables.
        if (i == 0 && !Migrate(connection.get())) {
            mIdle.clear();
            return;
        }
        mIdle.push_back(std::move(connection));
    }
    mOk = true;
}

PostgresAccountStore::~PostgresAccountStore() = default;

// Blocks without a time limit until a connection is idle. Run checks mOk first, because the pool
// of a failed store stays empty and the wait would not end. A thread must not take a second lease
// while holding one: with a pool of one it would wait for itself.
PostgresAccountStore::Lease PostgresAccountStore::Acquire() {
    std::unique_lock lock(mPoolMutex);
    mReturned.wait(lock, [this] { return !mIdle.empty(); });
    Connection connection = std::move(mIdle.back());
    mIdle.pop_back();
    return Lease(*this, std::move(connection));
}

void PostgresAccountStore::Release(Connection connection) {
    {
        std::lock_guard lock(mPoolMutex);
        mIdle.push_back(std::move(connection));
    }
    // Notified after the lock is released, so the woken thread can take the mutex at once. One
    // connection came back, so one waiter is enough.
    mReturned.notify_one();
}

void PostgresAccountStore::NoteError(const std::string& error) {
    std::lock_guard lock(mPoolMutex);
    mError = error;
}

// Runs one statement on the given connection without retrying. The three arrays are parallel, one
// entry per parameter, and point into `params`, which outlives the synchronous call.
std::optional<PostgresAccountStore::Result> PostgresAccountStore::RunOn(pg_conn* connection, const char* sql,
                                                                        const std::vector<Param>& params) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        // A null pointer is how libpq is told SQL NULL; the length and format are then ignored.
        values.push_back(p.null ? nullptr : p.value.data());
        lengths.push_back(int(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    // The null type list lets the server infer each parameter's type, and the last 0 asks for text
    // results, which Int and ByteaColumn expect.
    Result result(
        PQexecParams(connection, sql, int(params.size()), nullptr, values.data(), lengths.data(), formats.data(), 0));
    // libpq returns no result at all when it runs out of memory or cannot send the command; the
    // connection then holds the error text.
    const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
    NoteError(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(connection));
    return std::nullopt;
}

// A statement the server rejects on a healthy connection fails at once; only a lost connection
// leads to a second try. The lease ends on return, but the result stays readable because a
// PGresult does not depend on its connection.
std::optional<PostgresAccountStore::Result> PostgresAccountStore::Run(const char* sql,
                                                                      const std::vector<Param>& params) {
    if (!mOk) return std::nullopt;
    Lease lease = Acquire();
    auto result = RunOn(lease.get(), sql, params);
    if (result || PQstatus(lease.get()) == CONNECTION_OK) return result;
    // The database restarted or the link broke: one fresh connection, one more try. Every
    // statement here is safe to repeat.
    PQreset(lease.get());
    if (PQstatus(lease.get()) != CONNECTION_OK) return std::nullopt;
    return RunOn(lease.get(), sql, params);
}

// Runs everything in one transaction, so a failed step leaves the tables as they were. The version
// is read after the lock is granted, so a server that waited sees the steps another has just
// committed. At version 1, step 1 is skipped, step 2 runs and 2 is stored.
bool PostgresAccountStore::Migrate(pg_conn* connection) {
    auto run = [&](const char* sql) { return RunOn(connection, sql, {}).has_value(); };
    bool ok = run("BEGIN") && run(kMigrationLock) &&
              run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)") &&
              run("INSERT INTO schema_version(version) SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM schema_version)");
    int64_t version = 0;
    if (ok) {
        auto current = RunOn(connection, "SELECT version FROM schema_version", {});
        ok = current && PQntuples(current->get()) == 1;
        if (ok) version = Int(current->get(), 0, 0);
    }
    for (const Migration& step : kMigrations) {
        if (!ok || step.version <= version) continue;
        for (const char* sql : step.statements) ok = ok && run(sql);
        ok = ok && RunOn(connection, "UPDATE schema_version SET version = $1", {Number(step.version)}).has_value();
    }
    if (ok && run("COMMIT")) return true;
    // Copied first, since a failing ROLLBACK would overwrite the reason.
    const std::string error = mError;
    run("ROLLBACK");
    mError = "migrating the tables: " + error;
    return false;
}

// Gives 0 when the version cannot be read.
int PostgresAccountStore::schemaVersion() {
    auto result = Run("SELECT version FROM schema_version", {});
    if (!result || PQntuples(result->get()) != 1) return 0;
    return int(Int(result->get(), 0, 0));
}

// Logging in again keeps the account's id and creation time but replaces its digest, so the
// earlier token stops working. RETURNING gives a row for both the insert and the update, so
// anything but one row is a failure.
std::optional<AccountStore::Credentials> PostgresAccountStore::LoginDevice(const std::string& deviceId,
                                                                           std::chrono::seconds lifetime) {
    if (deviceId.empty()) return std::nullopt;
    const int64_t now = NowSeconds();
    Credentials out;
    // Only the caller receives the token itself; the table gets its SHA-256 digest.
    out.token = NewToken();
    // One statement: the account is made if needed and given the new token, whoever else logs in.
    auto result =
        Run("INSERT INTO accounts(device_id, created, token_sha256, token_expires) VALUES($1, $2, $3, $4)"
            " ON CONFLICT(device_id) DO UPDATE SET token_sha256 = excluded.token_sha256,"
            " token_expires = excluded.token_expires RETURNING id",
            {Text(deviceId), Number(now), Text(Sha256Hex(out.token)), Number(now + int64_t(lifetime.count()))});
    if (!result || PQntuples(result->get()) != 1) return std::nullopt;
    out.userId = Int(result->get(), 0, 0);
    return out;
}

// The expiry is exclusive: a token that expires at 100 is accepted at 99 and refused at 100.
std::optional<int64_t> PostgresAccountStore::UserForToken(const std::string& token) {
    if (token.empty()) return std::nullopt;
    auto result = Run("SELECT id FROM accounts WHERE token_sha256 = $1 AND token_expires > $2",
                      {Text(Sha256Hex(token)), Number(NowSeconds())});
    if (!result || PQntuples(result->get()) != 1) return std::nullopt;
    return Int(result->get(), 0, 0);
}

std::optional<int64_t> PostgresAccountStore::UserForDevice(const std::string& deviceId) {
    auto result = Run("SELECT id FROM accounts WHERE device_id = $1", {Text(deviceId)});
    if (!result || PQntuples(result->get()) != 1) return std::nullopt;
    return Int(result->get(), 0, 0);
}

// An expiry of 0 fails the comparison in UserForToken; the accounts themselves stay.
void PostgresAccountStore::ExpireAllTokens() { Run("UPDATE accounts SET token_expires = 0", {}); }

// True also for a repeated message, since a skipped insert still succeeds. Sender and number are
// stored together or both as NULL, so sender "a" with number 0 is kept each time, while "a" with
// number 5 is kept once.
bool PostgresAccountStore::StoreMessage(const Message& message) {
    const bool numbered = !message.sender.empty() && message.messageId != 0;
    return Run("INSERT INTO messages(user_id, cmd, body, cache_state, received, sender, message_id)"
               " VALUES($1, $2, $3, $4, $5, $6, $7) ON CONFLICT DO NOTHING",
               {Number(message.userId), Text(message.cmd), Bytes(message.body), Number(message.cacheState),
                Number(NowSeconds()), numbered ? Text(message.sender) : Null(),
                numbered ? Number(message.messageId) : Null()})
        .has_value();
}

// Oldest first by insertion id. A failed query gives an empty list, the same as a user without
// messages.
std::vector<AccountStore::Message> PostgresAccountStore::Messages(int64_t userId) {
    std::vector<Message> out;
    auto result = Run("SELECT cmd, body, cache_state, sender, message_id FROM messages WHERE user_id = $1 ORDER BY id",
                      {Number(userId)});
    if (!result) return out;
    PGresult* r = result->get();
    for (int row = 0; row < PQntuples(r); ++row)
        out.push_back(
            {userId, Str(r, row, 0), ByteaColumn(r, row, 1), int(Int(r, row, 2)), Str(r, row, 3), Int(r, row, 4)});
    return out;
}

// Stores the save only if its revision is higher, then returns what the table holds. With revision
// 7 stored, an offer of 5 or 7 changes nothing and the caller gets the stored 7 back. The first
// statement's lease has ended before LatestSave takes its own.
std::optional<AccountStore::Save> PostgresAccountStore::OfferSave(int64_t userId, const Save& save) {
    if (!Run("INSERT INTO saves(user_id, revision, data, updated) VALUES($1, $2, $3, $4)"
             " ON CONFLICT(user_id) DO UPDATE SET revision = excluded.revision, data = excluded.data,"
             " updated = excluded.updated WHERE excluded.revision > saves.revision",
             {Number(userId), Number(save.revision), Text(save.data), Number(NowSeconds())}))
        return std::nullopt;
    return LatestSave(userId);
}

// None means either no save yet or a failed query.
std::optional<AccountStore::Save> PostgresAccountStore::LatestSave(int64_t userId) {
    auto result = Run("SELECT revision, data FROM saves WHERE user_id = $1", {Number(userId)});
    if (!result || PQntuples(result->get()) != 1) return std::nullopt;
    return Save{Int(result->get(), 0, 0), Str(result->get(), 0, 1)};
}

}  // namespace Server
