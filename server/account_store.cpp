#include "server/account_store.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <fmt/format.h>

#include <stdexcept>
#include <utility>

namespace Server {
namespace {

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A cached prepared statement in use: reset and unbound at the end of the scope, ready for reuse.
struct Statement {
    sqlite3_stmt* s;
    explicit Statement(sqlite3_stmt* stmt) : s(stmt) {}
    ~Statement() {
        if (!s) return;
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return s != nullptr; }
    void Bind(int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), int(text.size()), SQLITE_TRANSIENT);
    }
    void BindBlob(int i, const std::string& bytes) {
        sqlite3_bind_blob(s, i, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int64_t value) { sqlite3_bind_int64(s, i, value); }
    std::string Text(int column) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_blob(s, column));
        return p ? std::string(p, size_t(sqlite3_column_bytes(s, column))) : std::string();
    }
};

}  // namespace

std::string NewToken() {
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) throw std::runtime_error("no secure random source");
    std::string out;
    for (unsigned char b : bytes) out += fmt::format("{:02x}", b);
    return out;
}

std::string Sha256Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < length; ++i) out += fmt::format("{:02x}", digest[i]);
    return out;
}

AccountStore::AccountStore(const std::filesystem::path& database) {
    if (Open(database)) return;
    const int code = mDb ? sqlite3_errcode(mDb) : SQLITE_CANTOPEN;
    Close();
    if (database.empty() || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) return;
    // A damaged file is set aside with its journal, never deleted, and the server starts afresh.
    const auto stamp =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path file = database.string() + suffix;
        if (std::filesystem::exists(file, ec))
            std::filesystem::rename(file, file.string() + fmt::format(".damaged-{}", stamp), ec);
    }
    mSetAside = database.string() + fmt::format(".damaged-{}", stamp);
    if (!Open(database)) Close();
}

bool AccountStore::Open(const std::filesystem::path& database) {
    const std::string name = database.empty() ? ":memory:" : database.string();
    if (sqlite3_open_v2(name.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        mError = mDb ? sqlite3_errmsg(mDb) : "cannot open the database";
        return false;
    }
    sqlite3_busy_timeout(mDb, 5000);
    // One server owns its database: an exclusive lock taken once spares a lock round per statement.
    // WAL with NORMAL sync: a crash never corrupts the file; only a power cut may lose the last commits.
    return Exec("PRAGMA locking_mode=EXCLUSIVE") && Exec("PRAGMA journal_mode=WAL") &&
           Exec("PRAGMA synchronous=NORMAL") && Exec("PRAGMA foreign_keys=ON") &&
           Exec(
               "CREATE TABLE IF NOT EXISTS accounts ("
               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
               " device_id TEXT NOT NULL UNIQUE,"
               " token_sha256 TEXT,"
               " token_expires INTEGER NOT NULL DEFAULT 0,"
               " created INTEGER NOT NULL)") &&
           Exec("CREATE INDEX IF NOT EXISTS accounts_token ON accounts(token_sha256)") &&
           Exec(
               "CREATE TABLE IF NOT EXISTS messages ("
               " id INTEGER PRIMARY KEY AUTOINCREMENT,"
               " user_id INTEGER NOT NULL REFERENCES accounts(id),"
               " cmd TEXT NOT NULL,"
               " body BLOB NOT NULL,"
               " cache_state INTEGER NOT NULL,"
               " received INTEGER NOT NULL)");
}

void AccountStore::Close() {
    for (auto& [sql, stmt] : mStatements) sqlite3_finalize(stmt);
    mStatements.clear();
    if (mDb) sqlite3_close(mDb);
    mDb = nullptr;
}

AccountStore::~AccountStore() { Close(); }

bool AccountStore::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(mDb, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    mError = message ? message : "SQL error";
    sqlite3_free(message);
    return false;
}

sqlite3_stmt* AccountStore::Prepare(const char* sql) {
    auto it = mStatements.find(sql);
    if (it != mStatements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(mDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        mError = sqlite3_errmsg(mDb);
        return nullptr;
    }
    mStatements.emplace(sql, stmt);
    return stmt;
}

std::optional<AccountStore::Credentials> AccountStore::LoginDevice(const std::string& deviceId,
                                                                   std::chrono::seconds lifetime) {
    if (!mDb || deviceId.empty()) return std::nullopt;
    std::lock_guard lock(mMutex);
    const int64_t now = NowSeconds();
    {
        Statement insert(
            Prepare("INSERT INTO accounts(device_id, created) VALUES(?1, ?2) ON CONFLICT(device_id) DO NOTHING"));
        if (!insert) return std::nullopt;
        insert.Bind(1, deviceId);
        insert.Bind(2, now);
        if (sqlite3_step(insert.s) != SQLITE_DONE) return std::nullopt;
    }
    Credentials out;
    out.token = NewToken();
    const std::string digest = Sha256Hex(out.token);
    const int64_t expires = now + int64_t(lifetime.count());
    Statement update(
        Prepare("UPDATE accounts SET token_sha256 = ?1, token_expires = ?2 WHERE device_id = ?3 RETURNING id"));
    if (!update) return std::nullopt;
    update.Bind(1, digest);
    update.Bind(2, expires);
    update.Bind(3, deviceId);
    if (sqlite3_step(update.s) != SQLITE_ROW) return std::nullopt;
    out.userId = sqlite3_column_int64(update.s, 0);
    auto old = mTokenOfUser.find(out.userId);
    if (old != mTokenOfUser.end()) mTokens.erase(old->second);
    mTokens[digest] = {out.userId, expires};
    mTokenOfUser[out.userId] = digest;
    return out;
}

std::optional<int64_t> AccountStore::UserForToken(const std::string& token) {
    if (!mDb || token.empty()) return std::nullopt;
    const std::string digest = Sha256Hex(token);
    const int64_t now = NowSeconds();
    std::lock_guard lock(mMutex);
    if (auto it = mTokens.find(digest); it != mTokens.end()) {
        if (it->second.second > now) return it->second.first;
        return std::nullopt;
    }
    // Issued by an earlier run of the server: look it up once, then keep it.
    Statement find(Prepare("SELECT id, token_expires FROM accounts WHERE token_sha256 = ?1 AND token_expires > ?2"));
    if (!find) return std::nullopt;
    find.Bind(1, digest);
    find.Bind(2, now);
    if (sqlite3_step(find.s) != SQLITE_ROW) return std::nullopt;
    const int64_t user = sqlite3_column_int64(find.s, 0);
    mTokens[digest] = {user, sqlite3_column_int64(find.s, 1)};
    mTokenOfUser[user] = digest;
    return user;
}

std::optional<int64_t> AccountStore::UserForDevice(const std::string& deviceId) {
    if (!mDb) return std::nullopt;
    std::lock_guard lock(mMutex);
    Statement find(Prepare("SELECT id FROM accounts WHERE device_id = ?1"));
    if (!find) return std::nullopt;
    find.Bind(1, deviceId);
    if (sqlite3_step(find.s) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int64(find.s, 0);
}

void AccountStore::ExpireAllTokens() {
    if (!mDb) return;
    std::lock_guard lock(mMutex);
    Statement expire(Prepare("UPDATE accounts SET token_expires = 0"));
    if (expire) sqlite3_step(expire.s);
    mTokens.clear();
    mTokenOfUser.clear();
}

bool AccountStore::StoreMessage(const Message& message) {
    if (!mDb) return false;
    // Group commit: messages that arrive while a batch is being written go into the next one, so
    // many clients share one transaction instead of queueing for one each.
    std::unique_lock queue(mQueueMutex);
    const uint64_t ticket = ++mQueued;
    mPending.push_back(message);
    const std::shared_ptr<bool> result = mNextResult;  // shared by everyone in the same batch
    while (mCommitted < ticket) {
        if (mWriting) {
            mQueueChanged.wait(queue);
            continue;
        }
        mWriting = true;
        std::vector<Message> batch;
        batch.swap(mPending);
        const uint64_t last = mQueued;
        const std::shared_ptr<bool> batchResult = std::exchange(mNextResult, std::make_shared<bool>(true));
        queue.unlock();
        const bool ok = WriteBatch(batch);
        queue.lock();
        *batchResult = ok;
        mCommitted = last;
        mWriting = false;
        mQueueChanged.notify_all();
    }
    return *result;
}

bool AccountStore::WriteBatch(const std::vector<Message>& batch) {
    std::lock_guard lock(mMutex);
    auto run = [this](const char* sql) {
        Statement statement(Prepare(sql));
        return statement && sqlite3_step(statement.s) == SQLITE_DONE;
    };
    const bool transaction = batch.size() > 1;  // one message commits on its own
    if (transaction && !run("BEGIN")) return false;
    const int64_t now = NowSeconds();
    for (const Message& message : batch) {
        Statement insert(
            Prepare("INSERT INTO messages(user_id, cmd, body, cache_state, received) VALUES(?1, ?2, ?3, ?4, ?5)"));
        bool ok = bool(insert);
        if (ok) {
            insert.Bind(1, message.userId);
            insert.Bind(2, message.cmd);
            insert.BindBlob(3, message.body);
            insert.Bind(4, int64_t(message.cacheState));
            insert.Bind(5, now);
            ok = sqlite3_step(insert.s) == SQLITE_DONE;
        }
        if (!ok) {
            if (transaction) run("ROLLBACK");
            return false;
        }
    }
    if (!transaction || run("COMMIT")) return true;
    run("ROLLBACK");
    return false;
}

std::vector<AccountStore::Message> AccountStore::Messages(int64_t userId) {
    std::vector<Message> out;
    if (!mDb) return out;
    std::lock_guard lock(mMutex);
    Statement select(Prepare("SELECT cmd, body, cache_state FROM messages WHERE user_id = ?1 ORDER BY id"));
    if (!select) return out;
    select.Bind(1, userId);
    while (sqlite3_step(select.s) == SQLITE_ROW)
        out.push_back({userId, select.Text(0), select.Text(1), sqlite3_column_int(select.s, 2)});
    return out;
}

}  // namespace Server
