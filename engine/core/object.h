#pragma once
// Base of everything that lives in a scene, and the liveness-checked handle that refers to it.
//
// Every object has an id: a slot of the object table and the slot's generation at the time. The
// generation grows when the object dies, so an old id never names a later object in the same
// slot; checking an id is one load and one compare, with nothing allocated per object or handle.
// Scene objects are made and destroyed on the main thread.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Engine {

using ObjectId = uint64_t;  // generation << 32 | slot; 0 names nothing

class ObjectTable {
public:
    static ObjectId Add();
    // The id's slot goes back to the table; the id (and every copy of it) reads as dead from now on.
    static void Release(ObjectId id);
    // Objects made and not yet destroyed (the context's leak report at shutdown).
    static std::size_t LiveCount();
    static bool IsLive(ObjectId id) {
        const auto slot = uint32_t(id);
        const Block* block = slot / kBlockSlots < kBlocks ? sBlocks[slot / kBlockSlots] : nullptr;
        return block && block->generation[slot % kBlockSlots] == uint32_t(id >> 32);  // never 0
    }

private:
    // Blocks are never moved or freed, so a check needs no lock against a growing table and stays
    // valid to the end of the process (a handle in a static may be read at exit).
    static constexpr std::size_t kBlockSlots = 4096;
    static constexpr std::size_t kBlocks = 4096;  // up to 16 M live objects
    struct Block {
        uint32_t generation[kBlockSlots];
    };
    static Block* sBlocks[kBlocks];
};

class Object {
public:
    Object() : mId(ObjectTable::Add()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { ObjectTable::Release(mId); }

    // False once the object has been destroyed (after the end-of-frame destruction, or at once
    // for an immediate one). A pending Destroy does not change it.
    bool IsAlive() const { return ObjectTable::IsLive(mId); }
    ObjectId id() const { return mId; }

protected:
    void MarkDead() { ObjectTable::Release(mId); }

private:
    ObjectId mId;
};

// Stops the program: a handle was dereferenced while its target is not alive.
[[noreturn]] void DeadHandle(const char* why);

// A reference to a scene object or component that reads as none once its target is destroyed.
// It never turns into a raw pointer by itself: get() says so where one is taken.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit on purpose, handles replace raw pointers in fields
        if (target) {
            mTarget = target;
            mId = static_cast<const Object*>(target)->id();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : mTarget(other.mTarget), mId(other.mId) {}

    // The target, or none once it has been destroyed: the one way to a raw pointer.
    T* get() const { return ObjectTable::IsLive(mId) ? mTarget : nullptr; }
    // Reaching through a handle whose target is gone is a fault of the caller, caught here (in
    // every build) rather than as a null dereference somewhere below: test the handle first.
    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }
    explicit operator bool() const { return ObjectTable::IsLive(mId); }
    bool valid() const { return ObjectTable::IsLive(mId); }
    void reset() { *this = Handle(); }

    // Identity of the referenced object, valid even after it died (for equality of listeners).
    const void* identity() const { return mTarget; }
    ObjectId id() const { return mId; }
    bool expired() const { return !ObjectTable::IsLive(mId); }

private:
    template <class>
    friend class Handle;
    T& Checked() const {
        if (!ObjectTable::IsLive(mId)) [[unlikely]]
            DeadHandle(mTarget ? "the object it refers to has been destroyed" : "it refers to no object");
        return *mTarget;
    }
    T* mTarget = nullptr;
    ObjectId mId = 0;
};

template <class T, class U>
bool operator==(const Handle<T>& a, const Handle<U>& b) {
    return a.get() == b.get();
}
template <class T, class U>
bool operator==(const Handle<T>& a, const U* b) {
    return a.get() == b;
}
template <class T>
bool operator==(const Handle<T>& a, std::nullptr_t) {
    return !a;
}

}  // namespace Engine
