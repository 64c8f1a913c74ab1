#pragma once
// Game messages handed over by the event loop, stored in batches: a busy server pays one database
// round trip per batch instead of per message. Where the store can send without waiting, batches go
// out from the loop's own thread, a few at once on connections of the pool, and their answers are
// read as the loop finds them come: no thread is woken for a message. Otherwise (SQLite, no idle
// connection, a batch that failed) a few threads of the batcher's own take everything that waits
// and give it to the store in one go.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/account_store.h"

namespace Server {

class MessageBatcher {
public:
    using Done = std::function<void(AccountStore::TokenResult)>;

    // What the batcher needs of an event loop to wait on the database's sockets in it.
    struct Loop {
        std::function<void(int fd, bool writable, std::function<void(bool)> ready)> whenReady;
        std::function<void(int fd)> forget;
        std::function<void(std::function<void()>)> defer;  // after what is ready now
    };

    explicit MessageBatcher(AccountStore& store);
    ~MessageBatcher();
    MessageBatcher(const MessageBatcher&) = delete;
    MessageBatcher& operator=(const MessageBatcher&) = delete;

    // Submit() is then called on that loop's thread alone. Before Start().
    void UseLoop(Loop loop);
    void Start();
    // Stores what waits for a thread, then ends the threads. With a loop: once the loop has stopped;
    // what was in flight on it is left unanswered (its clients' connections are gone).
    void Stop();
    // On the loop's thread as it stops: what is in flight there is given up (its clients'
    // connections are closing) and its database connections go back to the pool.
    void Abandon();
    // `done` runs once the message is stored (or not): on the loop's thread when the batch went
    // from it, else on a thread of the batcher. False when the batcher is stopped: `done` will not run.
    bool Submit(AccountStore::TokenMessage message, Done done);

private:
    struct Batch {
        std::vector<AccountStore::TokenMessage> messages;
        std::vector<Done> done;
        std::unique_ptr<AccountStore::PendingBatch> pending;
    };
    void Work();
    void SendWaiting();
    void Watch(const std::shared_ptr<Batch>& batch, AccountStore::PendingBatch::State state);
    void Moved(const std::shared_ptr<Batch>& batch);
    void ToThreads(Batch& batch);

    AccountStore& mStore;
    std::unique_ptr<Loop> mLoop;

    // The loop's alone.
    std::deque<std::pair<AccountStore::TokenMessage, Done>> mLoopQueue;
    std::vector<std::shared_ptr<Batch>> mInFlight;
    bool mSendDeferred = false;  // a send waits for the loop's round to end

    std::mutex mMutex;  // what follows
    std::condition_variable mWaiting;
    std::deque<std::pair<AccountStore::TokenMessage, Done>> mQueue;
    bool mRunning = false;
    size_t mIdle = 0;      // threads waiting for work
    bool mCalled = false;  // one of them is woken and has not taken the queue yet
    std::vector<std::thread> mThreads;
};

}  // namespace Server
