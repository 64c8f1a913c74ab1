#pragma once
// Base of everything that lives in a scene, and the liveness-checked handle that refers to it.
#include <memory>
#include <type_traits>

namespace Engine {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { *mAlive = false; }

    // False once the object has been destroyed (after the end-of-frame destruction, or at once
    // for an immediate one). A pending Destroy does not change it.
    bool IsAlive() const { return *mAlive; }
    const std::shared_ptr<bool>& AliveFlag() const { return mAlive; }

protected:
    void MarkDead() { *mAlive = false; }

private:
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

// A reference to a scene object or component that reads as none once its target is destroyed.
template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) {  // NOLINT: implicit on purpose, handles replace raw pointers in fields
        if (target) {
            mTarget = target;
            mAlive = static_cast<const Object*>(target)->AliveFlag();
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Handle(const Handle<U>& other) : Handle(static_cast<T*>(other.get())) {}

    T* get() const { return (mAlive && *mAlive) ? mTarget : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT
    void reset() { *this = Handle(); }

    // Identity of the referenced object, valid even after it died (for equality of listeners).
    const void* identity() const { return mTarget; }
    bool expired() const { return get() == nullptr; }

private:
    T* mTarget = nullptr;
    std::shared_ptr<bool> mAlive;
};

template <class T, class U>
bool operator==(const Handle<T>& a, const Handle<U>& b) {
    return a.get() == b.get();
}

}  // namespace Engine
