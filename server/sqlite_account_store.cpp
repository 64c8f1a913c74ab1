#include "server/sqlite_account_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include <utility>

namespace Server {
namespace {

// Each step brings the tables from the version before it to its own. The first one is written so
// that it also adopts a database made before the tables had a version.
struct Migration {
    int version;
    std::vector<const char*> statements;
};
// Steps run in this order and those at or below the stored version are skipped, so a change to the
// tables belongs in a new step with a higher number at the end.
const std::vector<Migration> kMigrations = {
    {1,
     {"CREATE TABLE IF NOT EXISTS accounts ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " device_id TEXT NOT NULL UNIQUE,"
      " token_sha256 TEXT,"
      " token_expires INTEGER NOT NULL DEFAULT 0,"
      " created INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS accounts_token ON accounts(token_sha256)",
      "CREATE TABLE IF NOT EXISTS messages ("
      " id INTEGER PRIMARY KEY AUTOINCREMENT,"
      " user_id INTEGER NOT NULL REFERENCES accounts(id),"
      " cmd TEXT NOT NULL,"
      " body BLOB NOT NULL,"
      " cache_state INTEGER NOT NULL,"
      " received INTEGER NOT NULL)"}},
    {2,
     {"ALTER TABLE messages ADD COLUMN sender TEXT", "ALTER TABLE messages ADD COLUMN message_id INTEGER",
      // NULLs never collide: messages without a number are all kept.
      "CREATE UNIQUE INDEX messages_once ON messages(sender, message_id)",
      "CREATE INDEX messages_user ON messages(user_id)",
      "CREATE TABLE saves ("
      " user_id INTEGER PRIMARY KEY REFERENCES accounts(id),"
      " revision INTEGER NOT NULL,"
      " data TEXT NOT NULL,"
      " updated INTEGER NOT NULL)"}},
};

// A cached prepared statement in use: reset and unbound at the end of the scope, ready for reuse.
struct Statement {
    // Borrowed from the statement cache, which finalizes it. Two live Statements for the same SQL
    // would share this one handle, so let the first go out of scope before preparing the same text
    // again.
    sqlite3_stmt* s;
    explicit Statement(sqlite3_stmt* stmt) : s(stmt) {}
    // Without the reset a finished or half-read query could keep its transaction open, and the
    // next Bind on it would be refused. Clearing the bindings also frees the copied values.
    ~Statement() {
        if (!s) return;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be a temporary.
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    // An empty string still has a non-null data pointer, so an empty body is stored as an empty
    // blob rather than NULL, which the column forbids.
    void BindBlob(int i, const std::string& bytes) {
        sqlite3_bind_blob(s, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int64_t value) { sqlite3_bind_int64(s, i, value); }
    // Empty text and the number 0 stand for "absent" and become NULL, which the unique index on
    // messages never treats as equal.
    void BindOptional(int i, const std::string& text) {
        if (text.empty())
            sqlite3_bind_null(s, i);
        else
            Bind(i, text);
    }
    void BindOptional(int i, int64_t value) {
        if (value == 0)
            sqlite3_bind_null(s, i);
        else
            Bind(i, value);
    }
    // Reads through the blob call with an explicit length, so zero bytes inside the value survive.
    // NULL comes back as an empty string.
    std::string Text(int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, column));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s, column))) : std::string();
    }
};

// The database and its journals hold every account: readable by the server's user alone. SQLite
// gives new journal files the mode of the database file.
void KeepPrivate(const std::filesystem::path& database) {
    // Creating the file here means it never exists with a wider mode; the fchmod covers a file
    // that was already there. This has to happen before SQLite opens the database, because closing
    // any descriptor of a file drops the process's POSIX locks on it.
    const int fd = ::open(database.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // SQLite reports why it cannot open it
    ::fchmod(fd, 0600);
    ::close(fd);
    // A journal that does not exist makes chmod fail, which is harmless.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) ::chmod((database.string() + suffix).c_str(), 0600);
}

}  // namespace

void SqliteAccountStore::CloseDb::operator()(sqlite3* db) const { sqlite3_close(db); }
void SqliteAccountStore::FinalizeStatement::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

// Only a file SQLite calls corrupt or not a database is set aside. Other failures, such as a lock
// or missing permission, leave it in place with mOk unset and the reason in mError. An in-memory
// database has no file to replace and is not retried.
SqliteAccountStore::SqliteAccountStore(const std::filesystem::path& database) {
    if (Open(database)) {
        mOk = true;
        return;
    }
    // Read before Close, which destroys the handle that holds the code.
    const int code = mDb ? sqlite3_errcode(mDb.get()) : SQLITE_CANTOPEN;
    Close();
    if (database.empty() || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) return;
    // A damaged file is set aside with its journal, never deleted, and the server starts afresh.
    const std::string aside = database.string() + fmt::format(".damaged-{}", NowSeconds());
    std::error_code ec;
    // The suffix goes after the new name too: with NowSeconds() at 1000, a.db-wal becomes
    // a.db.damaged-1000-wal, so SQLite can still match the journal to its database.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = database.string() + suffix;
        if (std::filesystem::exists(file, ec)) std::filesystem::rename(file, aside + suffix, ec);
    }
    mSetAside = aside;
    if (Open(database))
        mOk = true;
    else
        Close();
}

SqliteAccountStore::~SqliteAccountStore() { Close(); }

bool SqliteAccountStore::Open(const std::filesystem::path& database) {
    if (!database.empty()) KeepPrivate(database);
    const std::string name = database.empty() ? ":memory:" : database.string();
    sqlite3* db = nullptr;
    const int opened =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    // Owned before the result is checked: SQLite usually hands out a handle even when opening
    // fails, and it must still be closed.
    mDb.reset(db);
    if (opened != SQLITE_OK) {
        mError = db ? sqlite3_errmsg(db) : "cannot open the database";
        return false;
    }
    // Waits up to five seconds for a lock held by another process before a statement fails as
    // busy.
    sqlite3_busy_timeout(db, 5000);
    // One server owns its database: an exclusive lock taken once spares a lock round per statement.
    // WAL with NORMAL sync: a crash never corrupts the file; only a power cut may lose the last commits.
    return Exec("PRAGMA locking_mode=EXCLUSIVE") && Exec("PRAGMA journal_mode=WAL") &&
           Exec("PRAGMA synchronous=NORMAL") && Exec("PRAGMA foreign_keys=ON") && Migrate();
}

// Does not lock: Migrate calls it during construction and schemaVersion takes mMutex first. Both
// an empty table and a failed read give 0.
int64_t SqliteAccountStore::ReadVersion() {
    Statement select(Prepare("SELECT version FROM schema_version"));
    if (!select || sqlite3_step(select.s) != SQLITE_ROW) return 0;
    return sqlite3_column_int64(select.s, 0);
}

// BEGIN IMMEDIATE takes the write lock before the version is read, so no other writer can change
// it in between. A failed step rolls all of them back.
bool SqliteAccountStore::Migrate() {
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int64_t version = ok ? ReadVersion() : 0;
    // The later UPDATE needs a row to change, so a new table gets one holding 0.
    if (ok && version == 0)
        ok = Exec(
            "INSERT INTO schema_version(version) SELECT 0 WHERE NOT EXISTS "
            "(SELECT 1 FROM schema_version)");
    for (const Migration& step : kMigrations) {
        if (!ok || step.version <= version) continue;
        for (const char* sql : step.statements) ok = ok && Exec(sql);
        if (ok) ok = Exec(fmt::format("UPDATE schema_version SET version = {}", step.version).c_str());
        version = step.version;
    }
    // Statements prepared against the old tables would run on what they saw then.
    mStatements.clear();
    if (ok && Exec("COMMIT")) return true;
    // Copied first, because a failing ROLLBACK would replace the message.
    const std::string error = mError;
    Exec("ROLLBACK");
    mError = "migrating the tables: " + error;
    return false;
}

int SqliteAccountStore::schemaVersion() {
    std::lock_guard lock(mMutex);
    return mDb ? int(ReadVersion()) : 0;
}

void SqliteAccountStore::Close() {
    // The statements must be finalized first: sqlite3_close refuses to close a connection that
    // still has prepared statements.
    mStatements.clear();
    mDb.reset();
}

// For statements without parameters or wanted rows. SQLite allocates the message and the caller
// frees it; freeing null does nothing.
bool SqliteAccountStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(mDb.get(), sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    mError = message ? message : "SQL error";
    sqlite3_free(message);
    return false;
}

// Returns a handle the cache keeps, or null with the reason in mError. Callers hold mMutex, apart
// from the migration during construction. The persistent flag tells SQLite the statement will be
// kept and reused for long.
sqlite3_stmt* SqliteAccountStore::Prepare(const char* sql) {
    auto it = mStatements.find(sql);
    if (it != mStatements.end()) return it->second.get();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(mDb.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        mError = sqlite3_errmsg(mDb.get());
        return nullptr;
    }
    mStatements.emplace(sql, stmt);
    return stmt;
}

std::string SqliteAccountStore::LastError() { return mDb ? sqlite3_errmsg(mDb.get()) : "the database is not open"; }

Engine::Expected<AccountStore::Credentials> SqliteAccountStore::LoginDevice(const std::string& deviceId,
                                                                            std::chrono::seconds lifetime) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    if (deviceId.empty()) return Engine::Unexpected(std::string("no device id"));
    std::lock_guard lock(mMutex);
    const int64_t now = NowSeconds();
    {
        Statement insert(
            Prepare("INSERT INTO accounts(device_id, created) VALUES(?1, ?2) ON CONFLICT(device_id) DO NOTHING"));
        if (!insert) return Engine::Unexpected(LastError());
        insert.Bind(1, deviceId);
        insert.Bind(2, now);
        if (sqlite3_step(insert.s) != SQLITE_DONE) return Engine::Unexpected(LastError());
    }
    Credentials out;
    out.token = NewToken();
    const std::string digest = Sha256Hex(out.token);
    const int64_t expires = now + int64_t(lifetime.count());
    Statement update(
        Prepare("UPDATE accounts SET token_sha256 = ?1, token_expires = ?2 WHERE device_id = ?3 RETURNING id"));
    if (!update) return Engine::Unexpected(LastError());
    update.Bind(1, digest);
    update.Bind(2, expires);
    update.Bind(3, deviceId);
    if (sqlite3_step(update.s) != SQLITE_ROW) return Engine::Unexpected(LastError());
    out.userId = sqlite3_column_int64(update.s, 0);
    if (auto old = mTokenOfUser.find(out.userId); old != mTokenOfUser.end()) mTokens.erase(old->second);
    mTokens[digest] = {out.userId, expires};
    mTokenOfUser[out.userId] = digest;
    return out;
}

Engine::Expected<std::optional<int64_t>> SqliteAccountStore::UserForToken(const std::string& token) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    if (token.empty()) return std::optional<int64_t>();
    const std::string digest = Sha256Hex(token);
    const int64_t now = NowSeconds();
    std::lock_guard lock(mMutex);
    if (auto it = mTokens.find(digest); it != mTokens.end()) {
        if (it->second.second > now) return std::optional<int64_t>(it->second.first);
        return std::optional<int64_t>();
    }
    // Issued by an earlier run of the server: looked up once, then kept.
    Statement find(Prepare("SELECT id, token_expires FROM accounts WHERE token_sha256 = ?1 AND token_expires > ?2"));
    if (!find) return Engine::Unexpected(LastError());
    find.Bind(1, digest);
    find.Bind(2, now);
    const int step = sqlite3_step(find.s);
    if (step == SQLITE_DONE) return std::optional<int64_t>();
    if (step != SQLITE_ROW) return Engine::Unexpected(LastError());
    const int64_t user = sqlite3_column_int64(find.s, 0);
    mTokens[digest] = {user, sqlite3_column_int64(find.s, 1)};
    mTokenOfUser[user] = digest;
    return std::optional<int64_t>(user);
}

std::optional<int64_t> SqliteAccountStore::UserForDevice(const std::string& deviceId) {
    if (!mOk) return std::nullopt;
    std::lock_guard lock(mMutex);
    Statement find(Prepare("SELECT id FROM accounts WHERE device_id = ?1"));
    if (!find) return std::nullopt;
    find.Bind(1, deviceId);
    if (sqlite3_step(find.s) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(find.s, 0);
}

// The cached entries carry their own expiry times, so clearing the table alone would leave those
// tokens working until then.
void SqliteAccountStore::ExpireAllTokens() {
    if (!mOk) return;
    std::lock_guard lock(mMutex);
    Statement expire(Prepare("UPDATE accounts SET token_expires = 0"));
    if (expire) sqlite3_step(expire.s);
    mTokens.clear();
    mTokenOfUser.clear();
}

Engine::Expected<void> SqliteAccountStore::StoreMessage(const Message& message) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    // Group commit: messages that arrive while a batch is being written go into the next one, so
    // many clients share one transaction instead of queueing for one each.
    std::unique_lock queue(mQueueMutex);
    const uint64_t ticket = ++mQueued;
    mPending.push_back(message);
    const std::shared_ptr<std::string> result = mNextResult;  // shared by everyone in the same batch
    while (mCommitted < ticket) {
        if (mWriting) {
            mQueueChanged.wait(queue);
            continue;
        }
        mWriting = true;
        std::vector<Message> batch;
        batch.swap(mPending);
        const uint64_t last = mQueued;
        const std::shared_ptr<std::string> batchResult = std::exchange(mNextResult, std::make_shared<std::string>());
        queue.unlock();
        std::string error = WriteBatch(batch);
        queue.lock();
        *batchResult = std::move(error);
        mCommitted = last;
        mWriting = false;
        mQueueChanged.notify_all();
    }
    if (!result->empty()) return Engine::Unexpected(*result);
    return {};
}

std::string SqliteAccountStore::WriteBatch(const std::vector<Message>& batch) {
    std::lock_guard lock(mMutex);
    auto run = [this](const char* sql) {
        Statement statement(Prepare(sql));
        return statement && sqlite3_step(statement.s) == SQLITE_DONE;
    };
    const bool transaction = batch.size() > 1;  // one message commits on its own
    if (transaction && !run("BEGIN")) return LastError();
    const int64_t now = NowSeconds();
    for (const Message& message : batch) {
        Statement insert(
            Prepare("INSERT INTO messages(user_id, cmd, body, cache_state, received, sender, message_id)"
                    " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT DO NOTHING"));
        bool ok = bool(insert);
        if (ok) {
            insert.Bind(1, message.userId);
            insert.Bind(2, message.cmd);
            insert.BindBlob(3, message.body);
            insert.Bind(4, int64_t(message.cacheState));
            insert.Bind(5, now);
            // Half a key would make every unnumbered message of a sender look like one message.
            const bool numbered = !message.sender.empty() && message.messageId != 0;
            insert.BindOptional(6, numbered ? message.sender : std::string());
            insert.BindOptional(7, numbered ? message.messageId : int64_t(0));
            ok = sqlite3_step(insert.s) == SQLITE_DONE;
        }
        if (!ok) {
            std::string error = LastError();
            if (transaction) run("ROLLBACK");
            return error.empty() ? "the message was not stored" : error;
        }
    }
    if (!transaction || run("COMMIT")) return {};
    std::string error = LastError();
    run("ROLLBACK");
    return error.empty() ? "the messages were not committed" : error;
}

// In insertion order. NULL sender and number read back as an empty string and 0, the form in which
// an unnumbered message is passed in. A failed query looks like an empty list.
std::vector<AccountStore::Message> SqliteAccountStore::Messages(int64_t userId) {
    std::vector<Message> out;
    if (!mOk) return out;
    std::lock_guard lock(mMutex);
    Statement select(
        Prepare("SELECT cmd, body, cache_state, sender, message_id FROM messages WHERE user_id = ?1 ORDER BY id"));
    if (!select) return out;
    select.Bind(1, userId);
    while (sqlite3_step(select.s) == SQLITE_ROW)
        out.push_back({userId, select.Text(0), select.Text(1), sqlite3_column_int(select.s, 2), select.Text(3),
                       sqlite3_column_int64(select.s, 4)});
    return out;
}

Engine::Expected<AccountStore::Save> SqliteAccountStore::OfferSave(int64_t userId, const Save& save) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    {
        std::lock_guard lock(mMutex);
        Statement upsert(
            Prepare("INSERT INTO saves(user_id, revision, data, updated) VALUES(?1, ?2, ?3, ?4)"
                    " ON CONFLICT(user_id) DO UPDATE SET revision = excluded.revision, data = excluded.data,"
                    " updated = excluded.updated WHERE excluded.revision > saves.revision"));
        if (!upsert) return Engine::Unexpected(LastError());
        upsert.Bind(1, userId);
        upsert.Bind(2, save.revision);
        upsert.Bind(3, save.data);
        upsert.Bind(4, NowSeconds());
        if (sqlite3_step(upsert.s) != SQLITE_DONE) return Engine::Unexpected(LastError());
    }
    auto held = LatestSave(userId);
    if (!held) return Engine::Unexpected(held.error());
    if (!*held) return Engine::Unexpected(std::string("the save was not stored"));
    return **held;
}

Engine::Expected<std::optional<AccountStore::Save>> SqliteAccountStore::LatestSave(int64_t userId) {
    if (!mOk) return Engine::Unexpected(std::string("the database is not open"));
    std::lock_guard lock(mMutex);
    Statement select(Prepare("SELECT revision, data FROM saves WHERE user_id = ?1"));
    if (!select) return Engine::Unexpected(LastError());
    select.Bind(1, userId);
    const int step = sqlite3_step(select.s);
    if (step == SQLITE_DONE) return std::optional<Save>();
    if (step != SQLITE_ROW) return Engine::Unexpected(LastError());
    return std::optional<Save>(Save{sqlite3_column_int64(select.s, 0), select.Text(1)});
}

}  // namespace Server
