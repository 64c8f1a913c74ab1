#pragma once
// A wrapper around an untyped list (elements are std::any) that flags, per element, what changed
// since its owner last marked it clean (SetIsDirty(false)). It wraps the caller's list itself, or
// a fixed-length array whose length-changing operations fail as on any fixed-size array.
//
// Element equality (IndexOf, Contains, Remove) is the wrapped list's own: an element always equals
// itself (the same stored object); otherwise both empty, or the same type and equal by that type's
// equality: numbers, bool, std::string, C strings, shared pointers of any registered type, and any
// type made known with ListData::RegisterEquality<T>() (its operator==). Unregistered types of
// different objects never compare equal, as plain objects compare by identity.
// The generic collection members this wrapper does not offer (enumeration, CopyTo, IsReadOnly,
// IsSynchronized, SyncRoot) fail with NotImplementedError.
#include <any>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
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
    int Count() const { return mSize; }
    bool IsFixedSize() const { return false; }

    [[noreturn]] void GetEnumerator() const;
    [[noreturn]] void CopyTo(std::span<std::any> array, int index) const;
    [[noreturn]] bool IsReadOnly() const;
    [[noreturn]] bool IsSynchronized() const;
    [[noreturn]] const void* SyncRoot() const;

    static bool ItemEquals(const std::any& a, const std::any& b);
    // Values of T (and shared pointers to T, by the object they point at) compare with T's operator==.
    template <class T>
    static void RegisterEquality() {
        RegisterComparer(typeid(T), [](const std::any& a, const std::any& b) {
            return *std::any_cast<T>(&a) == *std::any_cast<T>(&b);
        });
        RegisterComparer(typeid(std::shared_ptr<T>), [](const std::any& a, const std::any& b) {
            return *std::any_cast<std::shared_ptr<T>>(&a) == *std::any_cast<std::shared_ptr<T>>(&b);
        });
    }

private:
    using Comparer = std::function<bool(const std::any&, const std::any&)>;
    static void RegisterComparer(std::type_index type, Comparer comparer);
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
