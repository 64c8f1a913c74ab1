#pragma once
// A binary min-heap of (key, value, priority) entries in an array indexed from 1 (slot 0 holds a
// placeholder). The exact sift rules fix the order among equal priorities:
//   - a new entry climbs above every ancestor of equal priority (the last one enqueued wins);
//   - sifting down swaps on equality and prefers the right child of two equal children.
// Remove takes the entry with the lowest slot among those with the key. A key -> slots index,
// kept up to date on every move, makes that lookup O(1) (plus the number of entries sharing the
// key) instead of a scan of the heap, so Remove is O(log n) like Enqueue and Dequeue.
//
// FirstElementChanged subscribers hear of head changes; Dequeue reports the old head as the
// default value. No lock: callers serialise access.
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/base/callback.h"
#include "common/base/event_args.h"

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
        HeapNode(K key, V value, P priority) : Key(std::move(key)), Value(std::move(value)), Priority(std::move(priority)) {}
    };
    using HeadChangedEventArgs = KeyedPriorityQueueHeadChangedEventArgs<V>;
    using HeadChangedHandler = Callback<KeyedPriorityQueue*, const HeadChangedEventArgs&>;

    KeyedPriorityQueue() { Reset(); }
    virtual ~KeyedPriorityQueue() = default;
    KeyedPriorityQueue(const KeyedPriorityQueue&) = delete;  // the index points into itself
    KeyedPriorityQueue& operator=(const KeyedPriorityQueue&) = delete;

    void Enqueue(K key, V value, P priority) {
        V oldHead = mSize > 0 ? mHeap[1].Value : V{};
        int i = ++mSize;
        if (i == int(mHeap.size())) {
            mHeap.push_back(mPlaceHolder);
            mOwner.push_back(nullptr);
        }
        Slots* owner = &mIndex[key];
        while (i > 1) {
            const int parent = i / 2;
            if (!IsHigher(priority, mHeap[parent].Priority)) break;
            Move(parent, i);
            i = parent;
        }
        mHeap[i] = HeapNode(std::move(key), std::move(value), std::move(priority));
        mOwner[i] = owner;
        owner->slots.push_back(i);
        if (!(mHeap[1].Value == oldHead)) RaiseHeadChangedEvent(oldHead, mHeap[1].Value);
    }

    V Dequeue() {
        if (mSize == 0) return V{};
        V result = DequeueImpl();
        V newHead = mSize > 0 ? mHeap[1].Value : V{};
        RaiseHeadChangedEvent(V{}, newHead);
        return result;
    }

    V Peek() const { return mSize > 0 ? mHeap[1].Value : V{}; }

    V Remove(const K& key) {
        if (mSize == 0) return V{};
        V oldHead = mHeap[1].Value;
        auto found = mIndex.find(key);
        if (found == mIndex.end()) return V{};
        int i = found->second.slots.front();
        for (int s : found->second.slots) i = s < i ? s : i;
        V result = mHeap[i].Value;
        Swap(i, mSize);
        Vacate(mSize);
        --mSize;
        if (i <= mSize) {
            if (i > 1 && !IsHigher(mHeap[i / 2].Priority, mHeap[i].Priority)) SiftUp(i);
            else Heapify(i);
        }
        V newHead = mHeap[1].Value;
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

    void Clear() {
        Reset();
    }

    int Count() const { return mSize; }
    std::vector<K> Keys() const {
        std::vector<K> keys;
        keys.reserve(size_t(mSize));
        for (int i = 1; i <= mSize; ++i) keys.push_back(mHeap[i].Key);
        return keys;
    }
    std::vector<V> Values() const {
        std::vector<V> values;
        values.reserve(size_t(mSize));
        for (int i = 1; i <= mSize; ++i) values.push_back(mHeap[i].Value);
        return values;
    }

    void AddFirstElementChanged(const HeadChangedHandler& handler) { mFirstElementChanged += handler; }
    void RemoveFirstElementChanged(const HeadChangedHandler& handler) { mFirstElementChanged -= handler; }

    // Every slot, placeholders included (slot 0 and those above Count()).
    const std::vector<HeapNode>& slots() const { return mHeap; }

protected:
    // True when p1 belongs nearer the head than p2, or ties with it.
    virtual bool IsHigher(const P& p1, const P& p2) const { return !(p2 < p1); }

private:
    struct Slots {
        std::vector<int> slots;  // every slot holding this key, unordered
        void Replace(int from, int to) {
            for (int& s : slots)
                if (s == from) {
                    s = to;
                    return;
                }
        }
        void Drop(int slot) {
            for (size_t k = 0; k < slots.size(); ++k)
                if (slots[k] == slot) {
                    slots[k] = slots.back();
                    slots.pop_back();
                    return;
                }
        }
    };

    void Reset() {
        mHeap.assign(1, mPlaceHolder);
        mOwner.assign(1, nullptr);
        mIndex.clear();
        mSize = 0;
    }

    // Slot `to` is free (its entry moved or left); `from` becomes the free one.
    void Move(int from, int to) {
        mHeap[to] = std::move(mHeap[from]);
        mOwner[to] = mOwner[from];
        mOwner[to]->Replace(from, to);
    }

    void Swap(int i, int j) {
        if (i == j) return;
        std::swap(mHeap[i], mHeap[j]);
        std::swap(mOwner[i], mOwner[j]);
        if (mOwner[i] == mOwner[j]) return;  // same key: its slot set is unchanged
        mOwner[i]->Replace(j, i);
        mOwner[j]->Replace(i, j);
    }

    // The entry at `slot` leaves the heap; the placeholder takes its place.
    void Vacate(int slot) {
        Slots* owner = mOwner[slot];
        owner->Drop(slot);
        if (owner->slots.empty()) mIndex.erase(mHeap[slot].Key);
        mHeap[slot] = mPlaceHolder;
        mOwner[slot] = nullptr;
    }

    V DequeueImpl() {
        V result = mHeap[1].Value;
        if (mSize > 1) {
            Vacate(1);
            Move(mSize, 1);
            mHeap[mSize] = mPlaceHolder;
            mOwner[mSize] = nullptr;
        } else {
            Vacate(1);
        }
        --mSize;
        Heapify(1);
        return result;
    }

    void Heapify(int i) {
        for (;;) {
            int best = i;
            const int left = 2 * i;
            if (left <= mSize && IsHigher(mHeap[left].Priority, mHeap[i].Priority)) best = left;
            const int right = left + 1;
            if (right <= mSize && IsHigher(mHeap[right].Priority, mHeap[best].Priority)) best = right;
            if (best == i) return;
            Swap(i, best);
            i = best;
        }
    }

    // Enqueue's climbing rule for an entry already in the heap.
    void SiftUp(int i) {
        while (i > 1 && IsHigher(mHeap[i].Priority, mHeap[i / 2].Priority)) {
            Swap(i, i / 2);
            i /= 2;
        }
    }

    template <class Match>
    V Search(const P& priority, int i, Match& match) const {
        if (!IsHigher(mHeap[i].Priority, priority)) return V{};
        if (match(mHeap[i].Value) && !(mHeap[i].Value == V{})) return mHeap[i].Value;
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
    std::vector<HeapNode> mHeap;
    HeapNode mPlaceHolder{};
    int mSize = 0;
    std::vector<Slots*> mOwner;  // per slot, the key's index record; null for placeholders
    std::unordered_map<K, Slots> mIndex;
};

}  // namespace Common::Base
