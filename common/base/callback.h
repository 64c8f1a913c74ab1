#pragma once
// Listener values: Callback<Args...> (no result) and CallbackReturn<Args...> (returns a std::any),
// zero to four arguments. A value is an immutable, ordered list of targets:
//   - a target is a free function, a member function bound to an object, or any callable;
//   - two targets built from the same (object, member function) or the same free function compare
//     equal, so a listener is removed by building it anew; a callable (lambda) target equals only
//     copies of the value it was first put in;
//   - `a + b` appends b's targets, `a - b` drops the last occurrence of b's target sequence;
//     neither touches a or b, so a value someone already holds keeps its targets;
//   - a target bound to a scene object (an Engine::Object) is skipped once that object is destroyed;
//     to rebuild one for removal after its object may be gone, build it through an Engine::Handle
//     (a raw pointer to a destroyed object must not be used), and Bound(owner, lambda) ties a
//     lambda to its owner's life the same way.
//
//   Callback<bool> onAnswer(this, &MessageBox::OnAnswer);   // methods taking bool or const bool&
//   Callback<> done = Callback<>(&Reload) + Callback<>([this] { Close(); });
//
// Calling a value calls each target in order; a CallbackReturn gives the last target's result. An
// exception from a target passes to the caller at once.
#include <any>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace CallbackDetail {

// What makes two targets equal: the function (its kind and bytes) and the object it is bound to.
struct TargetKey {
    const void* object = nullptr;
    const std::type_info* kind = nullptr;
    alignas(8) unsigned char function[16] = {};

    friend bool operator==(const TargetKey& a, const TargetKey& b) {
        return a.object == b.object && *a.kind == *b.kind &&
               std::memcmp(a.function, b.function, sizeof a.function) == 0;
    }
};

struct CallableTag {};
unsigned long long NextCallableSerial();

template <class Fn>
TargetKey KeyOf(const void* object, Fn fn) {
    static_assert(sizeof(Fn) <= sizeof(TargetKey::function), "function pointer larger than expected");
    TargetKey key;
    key.object = object;
    key.kind = &typeid(Fn);
    std::memcpy(key.function, &fn, sizeof fn);
    return key;
}

inline TargetKey KeyOfCallable() {
    TargetKey key;
    key.kind = &typeid(CallableTag);
    const unsigned long long serial = NextCallableSerial();
    std::memcpy(key.function, &serial, sizeof serial);
    return key;
}

// The scene object a target is bound to: none (always callable), or an object id, which reads as
// dead once the object is destroyed.
struct Owner {
    bool bound = false;
    Engine::ObjectId id = 0;  // 0 while bound: an object already gone when the target was built
    bool Live() const { return !bound || Engine::ObjectTable::IsLive(id); }
};

template <class T>
Owner OwnerOf(const T* object) {
    if constexpr (std::is_base_of_v<Engine::Object, T>) {
        return object ? Owner{true, static_cast<const Engine::Object*>(object)->id()} : Owner{};
    } else {
        return {};
    }
}

inline constexpr Owner kGone{true, 0};

template <class R, class... Args>
struct Target {
    TargetKey key;
    std::function<R(Args...)> call;
    Owner owner;
    R (*free)(Args...) = nullptr;  // set for free functions: called directly, skipping `call`

    bool Callable() const { return owner.Live(); }
    R Call(Args... args) const { return free ? free(args...) : call(args...); }
};

// The shared body of both families; R is void or std::any.
template <class Derived, class R, class... Args>
class Value {
    static_assert(sizeof...(Args) <= 4, "listener values take at most four arguments");

public:
    using TargetType = Target<R, Args...>;
    using List = std::vector<TargetType>;

    Value() = default;
    Value(std::nullptr_t) {}  // NOLINT: the empty value

    // A free function.
    Value(R (*fn)(Args...)) {  // NOLINT: implicit, as listeners are handed around
        if (fn) Single(TargetType{KeyOf(nullptr, fn), nullptr, {}, fn});
    }
    // A free function whose signature differs but accepts the arguments (const T& for T ...).
    template <class FR, class... FArgs>
    requires(!std::is_same_v<FR (*)(FArgs...), R (*)(Args...)> && std::is_invocable_r_v<R, FR (*)(FArgs...), Args...>)
        Value(FR (*fn)(FArgs...)) {  // NOLINT
        if (fn) Single(TargetType{KeyOf(nullptr, fn), Invoker(fn), {}});
    }

    // A member function bound to an object (skipped once a scene object is destroyed). Its
    // parameters need only accept the arguments: Callback<std::string> takes a method of
    // `const std::string&`.
    template <class T, class C, class MR, class... MArgs>
    requires(std::is_base_of_v<C, T>&& std::is_invocable_r_v<R, MR (C::*)(MArgs...), C*, Args...>)
        Value(T* object, MR (C::*fn)(MArgs...)) {
        C* self = object;
        Single(TargetType{KeyOf(self, fn), Invoker(self, fn), OwnerOf(object)});
    }
    template <class T, class C, class MR, class... MArgs>
    requires(std::is_base_of_v<C, T>&& std::is_invocable_r_v<R, MR (C::*)(MArgs...) const, const C*, Args...>)
        Value(const T* object, MR (C::*fn)(MArgs...) const) {
        const C* self = object;
        Single(TargetType{KeyOf(self, fn), Invoker(self, fn), OwnerOf(object)});
    }
    // Through a handle, which may already be dead: the target is then built (for removal and
    // equality) without touching the object, and is never called.
    template <class T, class C, class MR, class... MArgs>
    requires(std::is_base_of_v<C, T>&& std::is_invocable_r_v<R, MR (C::*)(MArgs...), C*, Args...>)
        Value(const Engine::Handle<T>& object, MR (C::*fn)(MArgs...)) {
        C* self = static_cast<T*>(const_cast<void*>(object.identity()));
        Single(TargetType{KeyOf(self, fn), Invoker(self, fn), object ? OwnerOf(object.get()) : kGone});
    }
    template <class T, class C, class MR, class... MArgs>
    requires(std::is_base_of_v<C, T>&& std::is_invocable_r_v<R, MR (C::*)(MArgs...) const, const C*, Args...>)
        Value(const Engine::Handle<T>& object, MR (C::*fn)(MArgs...) const) {
        const C* self = static_cast<const T*>(object.identity());
        Single(TargetType{KeyOf(self, fn), Invoker(self, fn), object ? OwnerOf(object.get()) : kGone});
    }

    // Any other callable; it equals only copies of this value.
    template <class F>
    requires(!std::is_base_of_v<Value, std::decay_t<F>> && !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
             !std::is_function_v<std::remove_pointer_t<std::decay_t<F>>> && std::is_invocable_r_v<R, F&, Args...>)
        Value(F&& callable) {  // NOLINT: implicit, so a lambda can be passed where a listener is taken
        if constexpr (std::is_convertible_v<F, R (*)(Args...)>) {
            R (*fn)(Args...) = callable;  // a capture-less lambda is a free function
            Single(TargetType{KeyOf(nullptr, fn), nullptr, {}, fn});
        } else {
            Single(TargetType{KeyOfCallable(), std::function<R(Args...)>(std::forward<F>(callable)), {}});
        }
    }
    // A callable bound to a scene object: skipped once the object is destroyed.
    template <class F>
    static Derived Bound(const Engine::Object* owner, F&& callable) {
        Derived d;
        TargetType t{KeyOfCallable(), std::forward<F>(callable), owner ? Owner{true, owner->id()} : Owner{}};
        d.Single(std::move(t));
        return d;
    }

    bool IsEmpty() const { return !mTargets; }
    explicit operator bool() const { return bool(mTargets); }
    size_t targetCount() const { return mTargets ? mTargets->size() : 0; }

    static Derived Combine(const Derived& a, const Derived& b) {
        if (!a.mTargets) return b;
        if (!b.mTargets) return a;
        auto list = std::make_shared<List>(*a.mTargets);
        list->insert(list->end(), b.mTargets->begin(), b.mTargets->end());
        return FromList(std::move(list));
    }

    static Derived Remove(const Derived& a, const Derived& b) {
        if (!a.mTargets || !b.mTargets) return a;
        const List& from = *a.mTargets;
        const List& what = *b.mTargets;
        if (what.size() > from.size()) return a;
        for (size_t start = from.size() - what.size() + 1; start-- > 0;) {
            bool match = true;
            for (size_t i = 0; i < what.size() && match; ++i) match = from[start + i].key == what[i].key;
            if (!match) continue;
            if (from.size() == what.size()) return Derived();
            auto list = std::make_shared<List>();
            list->reserve(from.size() - what.size());
            list->insert(list->end(), from.begin(), from.begin() + long(start));
            list->insert(list->end(), from.begin() + long(start + what.size()), from.end());
            return FromList(std::move(list));
        }
        return a;
    }

    friend Derived operator+(const Derived& a, const Derived& b) { return Combine(a, b); }
    friend Derived operator-(const Derived& a, const Derived& b) { return Remove(a, b); }
    // Rebinds the variable to a new value; values themselves never change.
    Derived& operator+=(const Derived& b) { return Self() = Combine(Self(), b); }
    Derived& operator-=(const Derived& b) { return Self() = Remove(Self(), b); }

    friend bool operator==(const Derived& a, const Derived& b) {
        if (a.mTargets == b.mTargets) return true;
        if (!a.mTargets || !b.mTargets || a.mTargets->size() != b.mTargets->size()) return false;
        for (size_t i = 0; i < a.mTargets->size(); ++i)
            if (!((*a.mTargets)[i].key == (*b.mTargets)[i].key)) return false;
        return true;
    }

    // Calls every target in order; the list is held for the call, so a target that rebinds the
    // variable holding this value does not cut the call short.
    R Invoke(Args... args) const {
        const std::shared_ptr<const List> hold = mTargets;
        if (!hold) return R();
        return InvokeList(*hold, std::forward<Args>(args)...);
    }
    R operator()(Args... args) const { return Invoke(std::forward<Args>(args)...); }

    // For hubs that keep the list alive themselves.
    const List* list() const { return mTargets.get(); }
    static R InvokeList(const List& list, Args... args) {
        return InvokeRange(list.data(), list.data() + list.size(), std::forward<Args>(args)...);
    }
    static R InvokeRange(const TargetType* first, const TargetType* last, Args... args) {
        if constexpr (std::is_same_v<R, void>) {
            for (; first != last; ++first)
                if (first->Callable()) first->Call(args...);
        } else {
            R result{};
            for (; first != last; ++first)
                if (first->Callable()) result = first->Call(args...);
            return result;
        }
    }

private:
    template <class Fn>
    static std::function<R(Args...)> Invoker(Fn fn) {
        return [fn](Args... args) -> R {
            if constexpr (std::is_void_v<R>)
                fn(std::forward<Args>(args)...);
            else
                return R(fn(std::forward<Args>(args)...));
        };
    }
    template <class Self, class Fn>
    static std::function<R(Args...)> Invoker(Self* self, Fn fn) {
        return [self, fn](Args... args) -> R {
            if constexpr (std::is_void_v<R>)
                (self->*fn)(std::forward<Args>(args)...);
            else
                return R((self->*fn)(std::forward<Args>(args)...));
        };
    }

    Derived& Self() { return static_cast<Derived&>(*this); }
    void Single(TargetType t) { mTargets = std::make_shared<const List>(List{std::move(t)}); }
    static Derived FromList(std::shared_ptr<List> list) {
        Derived d;
        d.mTargets = std::move(list);
        return d;
    }

    std::shared_ptr<const List> mTargets;  // null: the empty value
};

}  // namespace CallbackDetail

template <class... Args>
class Callback : public CallbackDetail::Value<Callback<Args...>, void, Args...> {
    using Base = CallbackDetail::Value<Callback<Args...>, void, Args...>;

public:
    using Base::Base;
    Callback() = default;
};

template <class... Args>
class CallbackReturn : public CallbackDetail::Value<CallbackReturn<Args...>, std::any, Args...> {
    using Base = CallbackDetail::Value<CallbackReturn<Args...>, std::any, Args...>;

public:
    using Base::Base;
    CallbackReturn() = default;
};
