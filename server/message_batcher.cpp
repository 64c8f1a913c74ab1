#include "server/message_batcher.h"

#include <algorithm>

namespace Server {

namespace {
// A batch is one transaction: a bound keeps one slow batch from holding many answers back.
constexpr size_t kBatchMost = 64;
constexpr size_t kBatchLeast = 16;
}  // namespace

MessageBatcher::MessageBatcher(AccountStore& store) : mStore(store) {}

MessageBatcher::~MessageBatcher() { Stop(); }

void MessageBatcher::Start() {
    std::lock_guard lock(mMutex);
    if (mRunning) return;
    mRunning = true;
    for (int i = 0; i < std::max(1, mStore.parallelism()); ++i) mThreads.emplace_back([this] { Work(); });
}

void MessageBatcher::Stop() {
    {
        std::lock_guard lock(mMutex);
        if (!mRunning) return;
        mRunning = false;
    }
    mWaiting.notify_all();
    for (auto& t : mThreads) t.join();
    mThreads.clear();
}

bool MessageBatcher::Submit(AccountStore::TokenMessage message, Done done) {
    {
        std::lock_guard lock(mMutex);
        if (!mRunning) return false;
        mQueue.emplace_back(std::move(message), std::move(done));
        // One thread woken at a time: what comes before it runs joins its batch, rather than
        // each message waking a thread of its own.
        if (mCalled || mIdle == 0) return true;
        mCalled = true;
    }
    mWaiting.notify_one();
    return true;
}

void MessageBatcher::Work() {
    std::vector<AccountStore::TokenMessage> batch;
    std::vector<Done> done;
    std::unique_lock lock(mMutex);
    for (;;) {
        ++mIdle;
        mWaiting.wait(lock, [this] { return !mRunning || !mQueue.empty(); });
        --mIdle;
        mCalled = false;             // whoever takes the queue answers the call
        if (mQueue.empty()) return;  // stopped with nothing left
        batch.clear();
        done.clear();
        // A share of what waits, the rest left to the idle threads: every connection of the pool
        // runs a batch at once rather than one running them all one after another.
        // A few are always taken together, though: each batch costs this process a wake-up and a
        // round trip, and a few statements more cost the database little.
        const size_t share = std::min(kBatchMost, std::max(kBatchLeast, (mQueue.size() + mIdle) / (mIdle + 1)));
        while (!mQueue.empty() && batch.size() < share) {
            batch.push_back(std::move(mQueue.front().first));
            done.push_back(std::move(mQueue.front().second));
            mQueue.pop_front();
        }
        // More waits than this thread took: another one may start on it at once.
        if (!mQueue.empty() && mIdle > 0 && !mCalled) {
            mCalled = true;
            mWaiting.notify_one();
        }
        lock.unlock();
        auto results = mStore.StoreMessagesForTokens(batch);
        for (size_t i = 0; i < done.size(); ++i) done[i](std::move(results[i]));
        lock.lock();
    }
}

}  // namespace Server
