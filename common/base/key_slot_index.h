#pragma once
// The keyed priority queue's key index: key -> the handles of the entries carrying that key.
// Open addressing with linear probing over a power-of-two table of small cells (key, first
// handle, spill list) and backward-shift deletion: no allocation per entry once grown, and few
// cache lines touched. Duplicate keys keep their further handles in a spill list.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace Common::Base {

template <class K>
class KeySlotIndex {
public:
    void Add(const K& key, int handle) {
        // At most half full: probe runs stay short, and so do the shifts of a deletion.
        if ((mCount + 1) * 2 > mCells.size()) Grow();
        size_t i = Home(key);
        while (mCells[i].first >= 0) {
            if (mCells[i].key == key) {
                Spill(mCells[i]).push_back(handle);
                return;
            }
            i = (i + 1) & mMask;
        }
        mCells[i].key = key;
        mCells[i].first = handle;
        ++mCount;
    }

    void Prefetch(const K& key) const {
        if (!mCells.empty()) __builtin_prefetch(&mCells[Home(key)]);
    }

    // Calls f(handle) for each handle of `key`; false when the key is absent.
    template <class F>
    bool ForEach(const K& key, F&& f) const {
        const Cell* cell = Find(key);
        if (!cell) return false;
        f(cell->first);
        if (cell->spill >= 0)
            for (int h : mSpills[size_t(cell->spill)]) f(h);
        return true;
    }

    // Drops one handle of `key`; the key goes when its last handle does.
    void Drop(const K& key, int handle) {
        Cell* cell = const_cast<Cell*>(Find(key));
        if (!cell) return;
        std::vector<int>* spill = cell->spill >= 0 ? &mSpills[size_t(cell->spill)] : nullptr;
        if (cell->first == handle) {
            if (!spill || spill->empty()) {
                Erase(cell);
                return;
            }
            cell->first = spill->back();
            spill->pop_back();
        } else if (spill) {
            for (auto& h : *spill)
                if (h == handle) {
                    h = spill->back();
                    spill->pop_back();
                    break;
                }
        }
        if (spill && spill->empty()) {
            mFreeSpills.push_back(cell->spill);
            cell->spill = -1;
        }
    }

    void Clear() {
        mCells.clear();
        mSpills.clear();
        mFreeSpills.clear();
        mMask = 0;
        mCount = 0;
    }

private:
    struct Cell {
        K key{};
        int first = -1;  // -1: an empty cell
        int spill = -1;  // index into mSpills, -1: no further handles
    };

    size_t Home(const K& key) const {
        // Fibonacci mixing: std::hash of an integer is the integer itself.
        const uint64_t h = uint64_t(std::hash<K>{}(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(h >> 32) & mMask;
    }

    const Cell* Find(const K& key) const {
        if (mCount == 0) return nullptr;
        for (size_t i = Home(key); mCells[i].first >= 0; i = (i + 1) & mMask)
            if (mCells[i].key == key) return &mCells[i];
        return nullptr;
    }

    std::vector<int>& Spill(Cell& cell) {
        if (cell.spill < 0) {
            if (!mFreeSpills.empty()) {
                cell.spill = mFreeSpills.back();
                mFreeSpills.pop_back();
            } else {
                cell.spill = int(mSpills.size());
                mSpills.emplace_back();
            }
        }
        return mSpills[size_t(cell.spill)];
    }

    void Erase(Cell* cell) {
        if (cell->spill >= 0) mFreeSpills.push_back(cell->spill);
        // Backward shift: pull later cells of the probe run into the hole while each stays
        // reachable from its home cell.
        size_t hole = size_t(cell - mCells.data());
        for (size_t j = (hole + 1) & mMask; mCells[j].first >= 0; j = (j + 1) & mMask) {
            const size_t home = Home(mCells[j].key);
            const bool movable = hole <= j ? (home <= hole || home > j) : (home <= hole && home > j);
            if (movable) {
                mCells[hole] = std::move(mCells[j]);
                hole = j;
            }
        }
        mCells[hole] = Cell{};
        --mCount;
    }

    void Grow() {
        std::vector<Cell> old = std::move(mCells);
        const size_t size = old.empty() ? 16 : old.size() * 2;
        mCells = std::vector<Cell>(size);
        mMask = size - 1;
        for (auto& cell : old) {
            if (cell.first < 0) continue;
            size_t i = Home(cell.key);
            while (mCells[i].first >= 0) i = (i + 1) & mMask;
            mCells[i] = std::move(cell);
        }
    }

    std::vector<Cell> mCells;
    std::vector<std::vector<int>> mSpills;
    std::vector<int> mFreeSpills;
    size_t mMask = 0;
    size_t mCount = 0;
};

}  // namespace Common::Base
