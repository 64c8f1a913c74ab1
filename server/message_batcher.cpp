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
    Abandon();  // the loop has stopped; its thread is gone
}

void MessageBatcher::Abandon() {
    // Waits the loop still holds keep their batch: emptied here, so the connection is back now.
    for (auto& batch : mInFlight) batch->pending.reset();
    mInFlight.clear();
    mLoopQueue.clear();
    mSendDeferred = false;
}

void MessageBatcher::SendWaiting() {
    while (!mLoopQueue.empty() && mInFlight.size() < size_t(std::max(1, mStore.parallelism()))) {
        auto batch = std::make_shared<Batch>();
        while (!mLoopQueue.empty() && batch->messages.size() < kBatchMost) {
            batch->messages.push_back(std::move(mLoopQueue.front().first));
            batch->done.push_back(std::move(mLoopQueue.front().second));
            mLoopQueue.pop_front();
        }
        batch->pending = mStore.StartTogether(batch->messages);
        if (!batch->pending) {
            ToThreads(*batch);
            continue;
        }
        mInFlight.push_back(batch);
        Watch(batch, batch->pending->Advance());
    }
}

void MessageBatcher::Watch(const std::shared_ptr<Batch>& batch, AccountStore::PendingBatch::State state) {
    using State = AccountStore::PendingBatch::State;
    if (state == State::Done || state == State::Failed) return Moved(batch);
    mLoop->whenReady(batch->pending->socket(), state == State::Writing, [this, batch](bool ready) {
        if (ready && batch->pending) Watch(batch, batch->pending->Advance());
    });
}

// A batch finished, one way or the other.
void MessageBatcher::Moved(const std::shared_ptr<Batch>& batch) {
    mLoop->forget(batch->pending->socket());
    mInFlight.erase(std::find(mInFlight.begin(), mInFlight.end(), batch));
    if (batch->pending->Advance() == AccountStore::PendingBatch::State::Done) {
        auto results = batch->pending->TakeResults();
        batch->pending.reset();  // the connection back to the pool before the answers go
        for (size_t i = 0; i < batch->done.size(); ++i) batch->done[i](std::move(results[i]));
    } else {
        batch->pending.reset();
        ToThreads(*batch);  // all safe to store again: a thread tries each on its own
    }
    SendWaiting();
}

void MessageBatcher::ToThreads(Batch& batch) {
    {
        std::lock_guard lock(mMutex);
        for (size_t i = 0; i < batch.messages.size(); ++i)
            mQueue.emplace_back(std::move(batch.messages[i]), std::move(batch.done[i]));
        if (mCalled || mIdle == 0) return;
        mCalled = true;
    }
    mWaiting.notify_one();
}

void MessageBatcher::UseLoop(Loop loop) { mLoop = std::make_unique<Loop>(std::move(loop)); }

bool MessageBatcher::Submit(AccountStore::TokenMessage message, Done done) {
    if (mLoop) {
        {
            std::lock_guard lock(mMutex);
            if (!mRunning) return false;
        }
        mLoopQueue.emplace_back(std::move(message), std::move(done));
        // Sent once the loop has read what else came in this round, so those go together.
        if (!mSendDeferred) {
            mSendDeferred = true;
            mLoop->defer([this] {
                mSendDeferred = false;
                SendWaiting();
            });
        }
        return true;
    }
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
