#pragma once
// A growable array list with public storage: `buffer` is the storage (its length is the capacity,
// empty means none) and `size` the number of elements in use at its front. Clear keeps the storage
// and the old values; removals write the default value into the slot they vacate. Capacity runs
// 32, 64, 128, ...
//
// T = bool gets std::vector<bool>'s packed storage; the list works, but the indexer hands out
// proxies rather than references.
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Common::Base {

template <class T>
class BetterList {
public:
    // Positive when `left` belongs after `right`.
    using CompareFunc = std::function<int(const T& left, const T& right)>;

    std::vector<T> buffer;
    int size = 0;

    int capacity() const { return int(buffer.size()); }

    // Slot i of the storage, checked against the capacity (not `size`).
    decltype(auto) operator[](int i) { return buffer.at(CheckedIndex(i)); }
    decltype(auto) operator[](int i) const { return buffer.at(CheckedIndex(i)); }

    void Add(T item) {
        if (buffer.empty() || size == capacity()) AllocateMore();
        buffer[size_t(size++)] = std::move(item);
    }

    // 0 <= index < size inserts there; any other index appends.
    void Insert(int index, T item) {
        if (buffer.empty() || size == capacity()) AllocateMore();
        if (index > -1 && index < size) {
            for (int i = size; i > index; --i) buffer[size_t(i)] = std::move(buffer[size_t(i - 1)]);
            buffer[size_t(index)] = std::move(item);
            ++size;
        } else {
            Add(std::move(item));
        }
    }

    bool Contains(const T& item) const { return IndexOf(item) != -1; }

    int IndexOf(const T& item) const {
        if (buffer.empty()) return -1;
        for (int i = 0; i < size; ++i)
            if (buffer[size_t(i)] == item) return i;
        return -1;
    }

    bool Remove(const T& item) {
        const int i = IndexOf(item);
        if (i < 0) return false;
        RemoveAt(i);
        return true;
    }

    void RemoveAt(int index) {
        if (buffer.empty() || index < 0 || index >= size) return;
        --size;
        for (int i = index; i < size; ++i) buffer[size_t(i)] = std::move(buffer[size_t(i) + 1]);
        buffer[size_t(size)] = T{};
    }

    T Pop() {
        if (buffer.empty() || size == 0) return T{};
        T item = std::move(buffer[size_t(--size)]);
        buffer[size_t(size)] = T{};
        return item;
    }

    void Clear() { size = 0; }
    void Release() {
        size = 0;
        buffer = std::vector<T>();
    }

    // Trims the storage to `size` and returns the storage itself; null when the list is empty.
    std::vector<T>* ToArray() {
        Trim();
        return buffer.empty() ? nullptr : &buffer;
    }

    // A bubble sort whose passes start just before the first swap of the previous one; stable.
    void Sort(const CompareFunc& comparer) {
        int start = 0;
        const int max = size - 1;
        bool changed = true;
        while (changed) {
            changed = false;
            for (int i = start; i < max; ++i) {
                if (comparer(buffer[size_t(i)], buffer[size_t(i) + 1]) > 0) {
                    std::swap(buffer[size_t(i)], buffer[size_t(i) + 1]);
                    changed = true;
                } else if (!changed) {
                    start = i == 0 ? 0 : i - 1;
                }
            }
        }
    }

    // Walks indexes 0, 1, ... while below the current `size`, re-read at every step.
    class Iterator {
    public:
        Iterator(BetterList* list, int index) : mList(list), mIndex(index) {}
        decltype(auto) operator*() const { return mList->buffer[size_t(mIndex)]; }
        Iterator& operator++() {
            ++mIndex;
            return *this;
        }
        bool operator!=(const Iterator&) const { return mList && mIndex < mList->size; }
        bool operator==(const Iterator& other) const { return !(*this != other); }

    private:
        BetterList* mList;
        int mIndex;
    };
    Iterator begin() { return Iterator(buffer.empty() ? nullptr : this, 0); }
    Iterator end() { return Iterator(nullptr, 0); }

private:
    size_t CheckedIndex(int i) const {
        if (buffer.empty()) throw std::out_of_range("BetterList has no storage");
        if (i < 0 || i >= capacity())
            throw std::out_of_range("index " + std::to_string(i) + " outside capacity " + std::to_string(capacity()));
        return size_t(i);
    }

    void AllocateMore() {
        std::vector<T> grown(buffer.empty() ? size_t(32) : std::max(buffer.size() * 2, size_t(32)));
        for (int i = 0; i < size; ++i) grown[size_t(i)] = std::move(buffer[size_t(i)]);
        buffer = std::move(grown);
    }

    void Trim() {
        if (size <= 0) {
            buffer = std::vector<T>();
        } else if (size < capacity()) {
            std::vector<T> exact(static_cast<size_t>(size));
            for (int i = 0; i < size; ++i) exact[size_t(i)] = std::move(buffer[size_t(i)]);
            buffer = std::move(exact);
        }
    }
};

}  // namespace Common::Base
