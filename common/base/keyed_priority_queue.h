#pragma once
// A binary min-heap of (key, value, priority) entries in an array indexed from 1 (slot 0 holds a
// placeholder). The exact sift rules fix the order among equal priorities:
//   - a new entry climbs above every ancestor of equal priority (the last one enqueued wins);
//   - sifting down swaps on equality and prefers the right child of two equal children.
// Remove takes the entry with the lowest slot among those with the key. A key -> entries index
// and each entry's current slot, kept up to date on every move, make that lookup O(1) (plus the
// number of entries sharing the key) instead of a scan of the heap, so Remove is O(log n) like
// Enqueue and Dequeue.
//
// FirstElementChanged subscribers hear of head changes; Dequeue reports the old head as the
// default value. No lock: callers serialise access.
#include <algorithm>
#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

#include "common/base/callback.h"
#include "common/base/event_args.h"
#include "common/base/key_slot_index.h"

namespace Common::Base {

template <class T>
class KeyedPriorityQueueHeadChangedEventArgs : public Common::Event::EventArgs {
public:
    KeyedPriorityQueueHeadChangedEventArgs(T oldFirstElement, T newFirstElement)
        : mNewFirstElement(std::move(newFirstElement)), mOldFirstElement(std::move(oldFirstElement)) {}
    const T& NewFirstElement() const { return mNewFirstElement; }
    const T& OldFirstElement() const { return mOldFirstElement; }

private:
    T mNewFirstElement;
    T mOldFirstElement;
};

template <class K, class V, class P>
class KeyedPriorityQueue {
public:
    struct HeapNode {
        K Key{};
        V Value{};
        P Priority{};
        HeapNode() = default;
        HeapNode(K key, V value, P priority)
            : Key(std::move(key)), Value(std::move(value)), Priority(std::move(priority)) {}
    };

private:
    // A heap slot: the entry, and its handle (-1 for placeholders) on the same cache line.
    struct Slot {
        HeapNode node;
        int handle = -1;
    };

public:
    using HeadChangedEventArgs = KeyedPriorityQueueHeadChangedEventArgs<V>;
    using HeadChangedHandler = Callback<KeyedPriorityQueue*, const HeadChangedEventArgs&>;

    KeyedPriorityQueue() { Reset(); }
    virtual ~KeyedPriorityQueue() = default;
    KeyedPriorityQueue(const KeyedPriorityQueue&) = delete;
    KeyedPriorityQueue& operator=(const KeyedPriorityQueue&) = delete;

    void Enqueue(K key, V value, P priority) {
        V oldHead = mSize > 0 ? mHeap[1].node.Value : V{};
        int i = ++mSize;
        if (i == int(mHeap.size())) mHeap.push_back(Slot{mPlaceHolder, -1});
        const int handle = NewHandle();
        mIndex.Prefetch(key);  // added after the climb, by when its cell has arrived
        const bool plain = UsesOwnOrder();
        while (i > 1) {
            const int parent = i / 2;
            if (!Higher(plain, priority, mHeap[size_t(parent)].node.Priority)) break;
            Move(parent, i);
            i = parent;
        }
        mIndex.Add(key, handle);
        mHeap[size_t(i)] = Slot{HeapNode(std::move(key), std::move(value), std::move(priority)), handle};
        mPos[size_t(handle)] = i;
        if (!(mHeap[1].node.Value == oldHead)) RaiseHeadChangedEvent(oldHead, mHeap[1].node.Value);
    }

    V Dequeue() {
        if (mSize == 0) return V{};
        V result = DequeueImpl();
        V newHead = mSize > 0 ? mHeap[1].node.Value : V{};
        RaiseHeadChangedEvent(V{}, newHead);
        return result;
    }

    V Peek() const { return mSize > 0 ? mHeap[1].node.Value : V{}; }

    V Remove(const K& key) {
        if (mSize == 0) return V{};
        V oldHead = mHeap[1].node.Value;
        int i = mSize + 1;  // the lowest slot among the entries with this key
        if (!mIndex.ForEach(key, [&](int h) { i = std::min(i, mPos[size_t(h)]); })) return V{};
        V result = mHeap[size_t(i)].node.Value;
        Swap(i, mSize);
        Vacate(mSize);
        --mSize;
        if (i <= mSize) {
            if (i > 1 && !Higher(UsesOwnOrder(), mHeap[size_t(i / 2)].node.Priority, mHeap[size_t(i)].node.Priority))
                SiftUp(i);
            else
                Heapify(i);
        }
        V newHead = mHeap[1].node.Value;
        if (!(oldHead == newHead)) RaiseHeadChangedEvent(oldHead, newHead);
        return result;
    }

    // The first value (node, left subtree, right subtree) whose priority ranks at or before
    // `priority` and that `match` accepts; the default value if none.
    template <class Match>
    V FindByPriority(const P& priority, Match&& match) const {
        if (mSize == 0) return V{};
        return Search(priority, 1, match);
    }

    void Clear() { Reset(); }

    int Count() const { return mSize; }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        keys.reserve(size_t(mSize));
        for (int i = 1; i <= mSize; ++i) keys.push_back(mHeap[size_t(i)].node.Key);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        values.reserve(size_t(mSize));
        for (int i = 1; i <= mSize; ++i) values.push_back(mHeap[size_t(i)].node.Value);
        return values;
    }

    void AddFirstElementChanged(const HeadChangedHandler& handler) { mFirstElementChanged += handler; }
    void RemoveFirstElementChanged(const HeadChangedHandler& handler) { mFirstElementChanged -= handler; }

    // The number of slots, placeholders included (slot 0 and those above Count()).
    size_t slotCount() const { return mHeap.size(); }

protected:
    // True when p1 belongs nearer the head than p2, or ties with it.
    virtual bool IsHigher(const P& p1, const P& p2) const { return !(p2 < p1); }

private:
    void Reset() {
        mHeap.assign(1, Slot{mPlaceHolder, -1});
        mPos.clear();
        mFreeHandles.clear();
        mIndex.Clear();
        mSize = 0;
    }

    // Every entry has a handle whose current slot mPos keeps: a dense array, cheap to update on
    // each move, that turns a key's handles into slots.
    int NewHandle() {
        if (!mFreeHandles.empty()) {
            const int h = mFreeHandles.back();
            mFreeHandles.pop_back();
            return h;
        }
        mPos.push_back(0);
        return int(mPos.size()) - 1;
    }

    // Slot `to` is free (its entry moved or left); `from` becomes the free one.
    void Move(int from, int to) {
        mHeap[size_t(to)] = std::move(mHeap[size_t(from)]);
        mPos[size_t(mHeap[size_t(to)].handle)] = to;
    }

    void Swap(int i, int j) {
        if (i == j) return;
        std::swap(mHeap[size_t(i)], mHeap[size_t(j)]);
        mPos[size_t(mHeap[size_t(i)].handle)] = i;
        mPos[size_t(mHeap[size_t(j)].handle)] = j;
    }

    // The entry at `slot` leaves the heap; the placeholder takes its place.
    void Vacate(int slot) {
        const int h = mHeap[size_t(slot)].handle;
        mIndex.Drop(mHeap[size_t(slot)].node.Key, h);
        mFreeHandles.push_back(h);
        mHeap[size_t(slot)] = Slot{mPlaceHolder, -1};
    }

    V DequeueImpl() {
        V result = std::move(mHeap[1].node.Value);
        K key = std::move(mHeap[1].node.Key);
        const int handle = mHeap[1].handle;
        // The index cell is a likely cache miss: fetch it while the heap sifts.
        mIndex.Prefetch(key);
        if (mSize > 1) {
            Slot last = std::move(mHeap[size_t(mSize)]);
            mHeap[size_t(mSize)] = Slot{mPlaceHolder, -1};
            --mSize;
            SiftDownInto(1, std::move(last));
        } else {
            mHeap[1] = Slot{mPlaceHolder, -1};
            --mSize;
        }
        mIndex.Drop(key, handle);
        mFreeHandles.push_back(handle);
        return result;
    }

    // The entry at `i` sinks: each step lifts the child it would have swapped with, and the
    // entry lands in the last hole, so every other entry moves once.
    void Heapify(int i) {
        Slot moving = std::move(mHeap[size_t(i)]);
        SiftDownInto(i, std::move(moving));
    }

    void SiftDownInto(int i, Slot moving) {
        const bool plain = UsesOwnOrder();
        for (;;) {
            const int left = 2 * i, right = left + 1;
            // The next level's slots are four in a row: ask for them while this level is compared.
            if (4 * i + 3 <= mSize) __builtin_prefetch(&mHeap[4 * size_t(i)]);
            int best = i;
            const P* bestPriority = &moving.node.Priority;
            if (left <= mSize && Higher(plain, mHeap[size_t(left)].node.Priority, *bestPriority)) {
                best = left;
                bestPriority = &mHeap[size_t(left)].node.Priority;
            }
            if (right <= mSize && Higher(plain, mHeap[size_t(right)].node.Priority, *bestPriority)) best = right;
            if (best == i) break;
            Move(best, i);
            i = best;
        }
        mHeap[size_t(i)] = std::move(moving);
        mPos[size_t(mHeap[size_t(i)].handle)] = i;
    }

    // The order of this class itself, compared inline; a subclass's own IsHigher is called.
    bool UsesOwnOrder() const { return typeid(*this) == typeid(KeyedPriorityQueue); }
    bool Higher(bool plain, const P& p1, const P& p2) const { return plain ? !(p2 < p1) : IsHigher(p1, p2); }

    // Enqueue's climbing rule for an entry already in the heap.
    void SiftUp(int i) {
        const bool plain = UsesOwnOrder();
        while (i > 1 && Higher(plain, mHeap[size_t(i)].node.Priority, mHeap[size_t(i / 2)].node.Priority)) {
            Swap(i, i / 2);
            i /= 2;
        }
    }

    template <class Match>
    V Search(const P& priority, int i, Match& match) const {
        if (!IsHigher(mHeap[size_t(i)].node.Priority, priority)) return V{};
        if (match(mHeap[size_t(i)].node.Value) && !(mHeap[size_t(i)].node.Value == V{}))
            return mHeap[size_t(i)].node.Value;
        if (2 * i <= mSize) {
            V found = Search(priority, 2 * i, match);
            if (!(found == V{})) return found;
        }
        if (2 * i + 1 <= mSize) return Search(priority, 2 * i + 1, match);
        return V{};
    }

    void RaiseHeadChangedEvent(const V& oldHead, const V& newHead) {
        if (oldHead == newHead) return;
        if (mFirstElementChanged.IsEmpty()) return;
        const HeadChangedEventArgs args(oldHead, newHead);
        mFirstElementChanged(this, args);
    }

    HeadChangedHandler mFirstElementChanged;
    std::vector<Slot> mHeap;
    HeapNode mPlaceHolder{};
    int mSize = 0;
    std::vector<int> mPos;  // per handle: its slot
    std::vector<int> mFreeHandles;
    KeySlotIndex<K> mIndex;
};

}  // namespace Common::Base
