#pragma once
// A wrapper around an untyped list (elements are std::any) that flags, per element, what changed
// since its owner last marked it clean (SetIsDirty(false)). It wraps the caller's list itself, or
// a fixed-length array whose length-changing operations fail as on any fixed-size array.
//
// Element equality (IndexOf, Contains, Remove): both empty, or the same type and equal value for
// numbers, bool, std::string, C strings and shared pointers; other types never compare equal.
// The generic collection members this wrapper does not offer (enumeration, CopyTo, IsReadOnly,
// IsSynchronized, SyncRoot) fail with NotImplementedError.
#include <any>
#include <memory>
#include <span>
#include <stdexcept>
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

private:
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
