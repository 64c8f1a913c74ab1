#pragma once
// A free list of reusable objects (T is a pointer-like handle: raw or shared pointer). Objects
// handed back are handed out again last in, first out; the pool checks nothing about where they
// came from. Clear, when the pool has a cleaner, passes every object made by the argument-less
// creator to it (free or in use, in creation order) and finishes the pool.
#include <any>
#include <functional>
#include <utility>

#include "common/base/better_list.h"

namespace Common::Base {

template <class T>
class ObjectPool {
public:
    using CreatorDelegate = std::function<T()>;
    using CreatorDelegate1 = std::function<T(std::any obj)>;
    using CleanerDelegate = std::function<void(T)>;

    ObjectPool(CreatorDelegate creator, CleanerDelegate cleaner)
        : mCreator(std::move(creator)), mCleaner(std::move(cleaner)) {}
    ObjectPool(CreatorDelegate1 creator, CleanerDelegate cleaner)
        : mCreator1(std::move(creator)), mCleaner(std::move(cleaner)) {}

    T GetObject() {
        if (mFreeList.size > 0) return mFreeList.Pop();
        T obj = mCreator();
        mAllList.Add(obj);
        return obj;
    }

    // Objects made here are not recorded: Clear never passes them to the cleaner.
    T GetObject(std::any obj) {
        if (mFreeList.size > 0) return mFreeList.Pop();
        return mCreator1(std::move(obj));
    }

    void DisposeObject(T obj) {
        if (!(obj == T{})) mFreeList.Add(std::move(obj));
    }

    void Clear() {
        if (!mCleaner) return;
        for (int i = 0; i < mAllList.size; ++i) mCleaner(mAllList.buffer[size_t(i)]);
        mFreeList.Release();
        mAllList.Release();
    }

    // Objects ready for reuse (not the number made).
    int Length() const { return mFreeList.size; }

private:
    CreatorDelegate mCreator;
    CreatorDelegate1 mCreator1;
    CleanerDelegate mCleaner;
    BetterList<T> mFreeList;
    BetterList<T> mAllList;
};

}  // namespace Common::Base
