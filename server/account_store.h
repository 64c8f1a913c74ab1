#pragma once
// What the game server keeps: one account per device id with one live token, the messages it was
// sent (each once, however often a client re-sends it) and the latest saved progress per account.
// Everything lives in the database, so any number of server processes on one database agree. Only
// a SHA-256 digest of a token is stored, so the database never holds a usable credential.
// Implementations are safe to use from several threads.
//
// Operations that answer a client return Engine::Expected: the error means the database failed
// (down, restarting, unreachable), which is never to be mistaken for "no such account".
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/expected.h"

namespace Server {

class AccountStore {
public:
    virtual ~AccountStore() = default;

    bool ok() const { return mOk; }
    const std::string& error() const { return mError; }
    // Where a damaged database file was moved before a fresh one was made; empty when none was.
    const std::string& setAside() const { return mSetAside; }

    struct Credentials {
        int64_t userId = 0;
        std::string token;  // handed to the client once; only its digest is kept
    };
    // Finds or creates the account of `deviceId` and gives it a fresh token (the old one stops working).
    virtual Engine::Expected<Credentials> LoginDevice(const std::string& deviceId, std::chrono::seconds lifetime) = 0;
    // The account of an unexpired token; none when the token is unknown or expired.
    virtual Engine::Expected<std::optional<int64_t>> UserForToken(const std::string& token) = 0;
    // Makes every token expire now (an operator's tool; tests use it too).
    virtual void ExpireAllTokens() = 0;
    virtual std::optional<int64_t> UserForDevice(const std::string& deviceId) = 0;

    struct Message {
        int64_t userId = 0;
        std::string cmd;
        std::string body;
        int cacheState = 0;
        // Who numbered the message and its number: a message seen again under the same pair is
        // the same message re-sent. An empty sender or a number of 0 is never taken for a repeat.
        std::string sender;
        int64_t messageId = 0;
    };
    // Succeeds once the message is stored, also when it already was.
    virtual Engine::Expected<void> StoreMessage(const Message& message) = 0;
    // The token's account, and `message` stored under it (its userId is ignored): what a game
    // message costs, in one exchange with the database where the store can. None, and nothing
    // stored, when the token is unknown or expired.
    virtual Engine::Expected<std::optional<int64_t>> StoreMessageForToken(const std::string& token, Message message);
    // Many of those at once, each answered as StoreMessageForToken answers it, in order. A store
    // that can sends them together.
    struct TokenMessage {
        std::string token;
        Message message;
    };
    using TokenResult = Engine::Expected<std::optional<int64_t>>;
    virtual std::vector<TokenResult> StoreMessagesForTokens(const std::vector<TokenMessage>& batch);
    // How many statements may usefully run at once (the connections of a pool).
    virtual int parallelism() const { return 1; }

    // A batch of those in flight on a connection of its own, moved on by an event loop that must
    // never wait: it watches socket() and calls Advance() whenever it is ready.
    class PendingBatch {
    public:
        virtual ~PendingBatch() = default;
        enum class State { Reading, Writing, Done, Failed };
        virtual int socket() const = 0;
        // Sends what waits to be sent and reads what has come, without waiting for either; Reading
        // only once nothing more can be read now.
        virtual State Advance() = 0;
        // Once Done, the answers in order (as StoreMessagesForTokens gives them).
        virtual std::vector<TokenResult> TakeResults() = 0;
    };
    // Sends the batch on an idle connection without waiting; none when no connection is idle
    // or the store cannot (the caller then stores it with StoreMessagesForTokens on a thread).
    // A Failed batch may have been stored in part or whole: it is safe to store again.
    virtual std::unique_ptr<PendingBatch> StartTogether(const std::vector<TokenMessage>& batch) {
        (void)batch;
        return nullptr;
    }
    virtual std::vector<Message> Messages(int64_t userId) = 0;

    struct Save {
        int64_t revision = 0;
        std::string data;  // a JSON object as text
        bool operator==(const Save&) const = default;
    };
    // Keeps `save` when its revision is above the one held (or none is held) and answers the save
    // held afterwards.
    virtual Engine::Expected<Save> OfferSave(int64_t userId, const Save& save) = 0;
    // The save held for the account; none when there is none.
    virtual Engine::Expected<std::optional<Save>> LatestSave(int64_t userId) = 0;

    // The version of the tables, after the migrations of this start.
    virtual int schemaVersion() = 0;

protected:
    bool mOk = false;
    std::string mError;
    std::string mSetAside;
};

// A "postgresql://" (or "postgres://") URL, or a key=value connection text starting with
// "host=", opens PostgreSQL with a pool of `connections` (0: sized from the machine's cores);
// anything else is an SQLite file, and an empty text keeps everything in memory. Check ok() before use.
std::unique_ptr<AccountStore> OpenAccountStore(const std::string& database, int connections = 0);
// The PostgreSQL pool of a process when none is given, from the cores it may run on (its CPU
// affinity): a connection per core, at least 8, so a statement's round trip never leaves a core idle
// for want of a connection.
int DefaultDatabaseConnections();
int DatabaseConnectionsFor(int cores);
bool IsPostgresUrl(const std::string& database);

// 32 lowercase hexadecimal digits from the system's secure random source.
std::string NewToken();
std::string Sha256Hex(const std::string& text);
// Seconds since the epoch: token expiry and the times stored with rows.
int64_t NowSeconds();

}  // namespace Server
