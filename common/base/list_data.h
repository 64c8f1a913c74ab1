#pragma once
// A wrapper around an untyped list (elements are std::any) that flags, per element, what changed
// since its owner last marked it clean (SetIsDirty(false)). It wraps the caller's list itself, or
// a fixed-length array whose length-changing operations fail as on any fixed-size array.
//
// Element equality (IndexOf, Contains, Remove) is the wrapped list's own: an element always equals
// itself (the same stored object). An object reference (a raw pointer or a shared pointer) equals
// any other reference to the same object, whichever of those forms either side takes and through
// a base class of a polymorphic type too. Values are equal when both are empty, or of the same type
// and equal by its equality: numbers, bool, std::string, C strings, and any type made known with
// ListData::RegisterEquality<T>() (its operator==). Unregistered values of different objects never
// compare equal, as plain objects compare by identity.
//
// References are recognised by type: a pointer to T is known once any ListData call has been made
// with a T, a pointer to one, or RegisterEquality<T>() (calls made with a bare std::any name no
// type); a C string is a text, never a reference.
// The generic collection members this wrapper does not offer (enumeration, CopyTo, IsReadOnly,
// IsSynchronized, SyncRoot) fail with NotImplementedError.
#include <any>
#include <concepts>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Common::Base {

class ListData {
public:
    class NotImplementedError : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };
    // A length-changing operation on a wrapped fixed-length array.
    class NotSupportedError : public std::logic_error {
    public:
        using std::logic_error::logic_error;
    };

    ListData();
    explicit ListData(std::vector<std::any>& data);
    explicit ListData(std::span<std::any> array);

    std::vector<bool>& ModifyFlag() { return modifyFlag; }
    bool IsDirty() const { return isDirty; }
    void SetIsDirty(bool dirty);

    const std::any& operator[](int index) const;
    void Set(int index, std::any value);

    int Add(std::any item);
    void Insert(int index, std::any item);
    void RemoveAt(int index);
    void Remove(const std::any& item);
    void Clear();
    int IndexOf(const std::any& item) const;
    bool Contains(const std::any& item) const { return IndexOf(item) >= 0; }

    // The same with a typed item, which also makes references of its type known (see above).
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) int Add(T&& item) {
        KnowReferences<std::decay_t<T>>();
        return Add(std::any(std::forward<T>(item)));
    }
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) void Insert(int index, T&& item) {
        KnowReferences<std::decay_t<T>>();
        Insert(index, std::any(std::forward<T>(item)));
    }
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) void Set(int index, T&& item) {
        KnowReferences<std::decay_t<T>>();
        Set(index, std::any(std::forward<T>(item)));
    }
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) int IndexOf(const T& item) const {
        KnowReferences<std::decay_t<T>>();
        return IndexOf(std::any(item));
    }
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) bool Contains(const T& item) const { return IndexOf(item) >= 0; }
    template <class T>
    requires(!std::same_as<std::decay_t<T>, std::any>) void Remove(const T& item) {
        KnowReferences<std::decay_t<T>>();
        Remove(std::any(item));
    }
    int Count() const { return mSize; }
    bool IsFixedSize() const { return false; }

    [[noreturn]] void GetEnumerator() const;
    [[noreturn]] void CopyTo(std::span<std::any> array, int index) const;
    [[noreturn]] bool IsReadOnly() const;
    [[noreturn]] bool IsSynchronized() const;
    [[noreturn]] const void* SyncRoot() const;

    static bool ItemEquals(const std::any& a, const std::any& b);
    // Values of T (and shared pointers to T, by the object they point at) compare with T's operator==.
    // Values of T compare with T's operator==; references to a T stay references (by identity).
    template <class T>
    static void RegisterEquality() {
        KnowReferences<T>();
        RegisterComparer(typeid(T), [](const std::any& a, const std::any& b) {
            return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
        });
    }

    // Makes the references to an object of T's kind (T itself, or what T points to) known.
    template <class T>
    static void KnowReferences() {
        using Object = std::remove_cv_t<typename Pointee<T>::type>;
        if constexpr ((std::is_object_v<Object> ||
                       std::is_void_v<Object>)&&!std::is_same_v<Object, char>) {  // a C string is a text
            static const bool known = (AddReferenceKind<Object>(), true);
            (void)known;
        }
    }

private:
    using Comparer = std::function<bool(const std::any&, const std::any&)>;
    using AddressOf = const void* (*)(const std::any&);
    static void RegisterComparer(std::type_index type, Comparer comparer);
    static void RegisterReference(std::type_index type, AddressOf address);
    // The address of the object an item refers to, when the item is a known reference.
    static bool ReferenceAddress(const std::any& item, const void*& address);

    template <class T>
    struct Pointee {
        using type = T;
    };
    template <class T>
    struct Pointee<T*> {
        using type = T;
    };
    template <class T>
    struct Pointee<std::shared_ptr<T>> {
        using type = T;
    };
    // The object itself, not the base-class part a pointer may name.
    template <class T>
    static const void* Whole(const T* p) {
        if constexpr (std::is_polymorphic_v<T>)
            return p ? dynamic_cast<const void*>(p) : nullptr;
        else
            return static_cast<const void*>(p);
    }
    template <class T>
    static void AddReferenceKind() {
        RegisterReference(typeid(T*), [](const std::any& a) { return Whole<T>(*std::any_cast<T*>(&a)); });
        RegisterReference(typeid(const T*), [](const std::any& a) { return Whole<T>(*std::any_cast<const T*>(&a)); });
        RegisterReference(typeid(std::shared_ptr<T>),
                          [](const std::any& a) { return Whole<T>(std::any_cast<std::shared_ptr<T>>(&a)->get()); });
        RegisterReference(typeid(std::shared_ptr<const T>), [](const std::any& a) {
            return Whole<T>(std::any_cast<std::shared_ptr<const T>>(&a)->get());
        });
    }
    int WrappedCount() const;
    void RequireGrowable() const;

    std::vector<std::any>* _data = nullptr;  // a growable list (ours or the caller's)
    std::span<std::any> mArray;              // or a fixed-length array
    std::shared_ptr<std::vector<std::any>> mOwned;
    std::vector<bool> modifyFlag;
    int mSize = 0;
    bool isDirty = true;
};

}  // namespace Common::Base
