#pragma once
// Game messages handed over by the event loop, stored by a few threads of their own: each takes
// everything that waits and gives it to the store in one go, so a busy server pays one hand-over and
// one database round trip per batch instead of per message. As many threads as the store can keep
// busy at once (the connections of its pool).
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/account_store.h"

namespace Server {

class MessageBatcher {
public:
    using Done = std::function<void(AccountStore::TokenResult)>;

    explicit MessageBatcher(AccountStore& store);
    ~MessageBatcher();
    MessageBatcher(const MessageBatcher&) = delete;
    MessageBatcher& operator=(const MessageBatcher&) = delete;

    void Start();
    // Stores what already waits, then ends the threads.
    void Stop();
    // `done` runs on a thread of the batcher once the message is stored (or not). False when the
    // batcher is stopped: `done` will not run.
    bool Submit(AccountStore::TokenMessage message, Done done);

private:
    void Work();

    AccountStore& mStore;
    std::mutex mMutex;  // what follows
    std::condition_variable mWaiting;
    std::deque<std::pair<AccountStore::TokenMessage, Done>> mQueue;
    bool mRunning = false;
    size_t mIdle = 0;      // threads waiting for work
    bool mCalled = false;  // one of them is woken and has not taken the queue yet
    std::vector<std::thread> mThreads;
};

}  // namespace Server
