/*
 * Edits a growable list or a fixed-length array through one set of operations, recording each
 * change in a flag per element and one flag for the whole. Searches run through ItemEquals, which
 * tries references first, then built-in value types, then registered comparers. The reference and
 * comparer tables are shared by the whole process behind a reader-writer lock, while the lists
 * themselves have no lock.
 */
#include "common/base/list_data.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace Common::Base {

namespace {
// Untyped references (void pointers, shared pointers to void) compare by address from the start.
const bool kVoidKnown = (ListData::KnowReferences<void*>(), true);
}  // namespace

// The vector sits on the heap behind a shared pointer, so _data stays valid when the ListData is
// copied; such copies share elements but keep their own flags and count.
ListData::ListData() : mOwned(std::make_shared<std::vector<std::any>>()) { _data = mOwned.get(); }

// The caller's vector must outlive this object. Every element present at wrapping starts out
// flagged as changed.
ListData::ListData(std::vector<std::any>& data)
    : _data(&data), modifyFlag(data.size(), true), mSize(int(data.size())) {}

ListData::ListData(std::span<std::any> array)
    : mArray(array), modifyFlag(array.size(), true), mSize(int(array.size())) {}

int ListData::WrappedCount() const { return _data ? int(_data->size()) : int(mArray.size()); }

void ListData::RequireGrowable() const {
    // A null _data marks the fixed-length mode. Callers check this before touching anything, so a
    // refused call leaves elements and flags as they were.
    if (!_data) throw NotSupportedError("Collection was of a fixed size.");
}

void ListData::SetIsDirty(bool dirty) {
    isDirty = dirty;
    // Only marking clean touches the element flags; SetIsDirty(true) raises the overall flag
    // alone.
    if (!dirty) modifyFlag.assign(modifyFlag.size(), false);
}

const std::any& ListData::operator[](int index) const {
    if (index < 0 || index >= WrappedCount())
        throw std::out_of_range("index " + std::to_string(index) + " out of range");
    return _data ? (*_data)[size_t(index)] : mArray[size_t(index)];
}

void ListData::Set(int index, std::any value) {
    if (index < 0 || index >= WrappedCount())
        throw std::out_of_range("index " + std::to_string(index) + " out of range");
    (_data ? (*_data)[size_t(index)] : mArray[size_t(index)]) = std::move(value);
    // The flags can be shorter than the list, as after Clear on an array. With no flags left,
    // Set(2) yields false, false, true.
    if (size_t(index) >= modifyFlag.size()) modifyFlag.resize(size_t(index) + 1, false);
    modifyFlag[size_t(index)] = true;
    isDirty = true;
}

int ListData::Add(std::any item) {
    RequireGrowable();
    _data->push_back(std::move(item));
    modifyFlag.push_back(true);
    isDirty = true;
    mSize = WrappedCount();
    return mSize - 1;
}

void ListData::Insert(int index, std::any item) {
    RequireGrowable();
    if (index < 0 || index > WrappedCount())
        throw std::out_of_range("index " + std::to_string(index) + " out of range");
    _data->insert(_data->begin() + index, std::move(item));
    // Padding keeps the insert position below within the flags when they lag behind the list.
    if (size_t(index) > modifyFlag.size()) modifyFlag.resize(size_t(index), false);
    modifyFlag.insert(modifyFlag.begin() + index, true);
    // Each later index now holds a different element, so it counts as changed: three clean flags
    // become false, true, true, true after Insert(1).
    for (size_t i = size_t(index) + 1; i < modifyFlag.size(); ++i) modifyFlag[i] = true;
    isDirty = true;
    mSize = WrappedCount();
}

void ListData::RemoveAt(int index) {
    RequireGrowable();
    if (index < 0 || index >= WrappedCount())
        throw std::out_of_range("index " + std::to_string(index) + " out of range");
    _data->erase(_data->begin() + index);
    if (size_t(index) < modifyFlag.size()) modifyFlag.erase(modifyFlag.begin() + index);
    // Elements that moved down count as changed too: RemoveAt(1) on three clean ones leaves false,
    // true. Removing the last element flags none, so only isDirty shows it.
    for (size_t i = size_t(index); i < modifyFlag.size(); ++i) modifyFlag[i] = true;
    isDirty = true;
    mSize = WrappedCount();
}

void ListData::Remove(const std::any& item) {
    // Only the first equal element goes; when there is none, nothing is flagged.
    const int index = IndexOf(item);
    if (index >= 0) RemoveAt(index);
}

void ListData::Clear() {
    if (_data)
        _data->clear();
    else
        for (auto& slot : mArray) slot.reset();  // the array keeps its length
    modifyFlag.clear();
    isDirty = true;
    mSize = 0;
}

int ListData::IndexOf(const std::any& item) const {
    const int n = WrappedCount();
    for (int i = 0; i < n; ++i)
        if (ItemEquals((*this)[i], item)) return i;
    return -1;
}

namespace {
template <class T>
bool SameAs(const std::any& a, const std::any& b, bool& decided) {
    // The pointer form of any_cast gives null on another type instead of throwing. `decided` tells
    // "not a T" from "a T, but unequal"; b is dereferenced unchecked, so both items must already
    // have the same type.
    const T* x = std::any_cast<T>(&a);
    if (!x) return false;
    decided = true;
    return *x == *std::any_cast<T>(&b);
}
}  // namespace

namespace {
// Which types are values with an equality and which are references: wiring that grows as types
// are first used (from any thread) and never shrinks.
struct Kinds {
    std::shared_mutex mutex;
    std::unordered_map<std::type_index, std::function<bool(const std::any&, const std::any&)>> comparers;
    std::unordered_map<std::type_index, const void* (*)(const std::any&)> references;
};
Kinds& TypeKinds() {
    // Built on first use, because kVoidKnown registers during static initialisation, when a
    // namespace-level object might not be constructed yet.
    static Kinds kinds;
    return kinds;
}
}  // namespace

void ListData::RegisterComparer(std::type_index type, Comparer comparer) {
    auto& k = TypeKinds();
    std::unique_lock lock(k.mutex);
    k.comparers[type] = std::move(comparer);
}

void ListData::RegisterReference(std::type_index type, AddressOf address) {
    auto& k = TypeKinds();
    std::unique_lock lock(k.mutex);
    k.references[type] = address;
}

bool ListData::ReferenceAddress(const std::any& item, const void*& address) {
    auto& k = TypeKinds();
    AddressOf of = nullptr;
    {
        // The lock covers only the lookup; the address function runs after its release.
        std::shared_lock lock(k.mutex);
        if (auto it = k.references.find(item.type()); it != k.references.end()) of = it->second;
    }
    if (!of) return false;
    address = of(item);
    return true;
}

bool ListData::ItemEquals(const std::any& a, const std::any& b) {
    if (&a == &b) return true;  // an object equals itself
    if (!a.has_value() || !b.has_value()) return a.has_value() == b.has_value();
    const void* x = nullptr;
    const void* y = nullptr;
    const bool referenceA = ReferenceAddress(a, x);
    const bool referenceB = ReferenceAddress(b, y);
    // One reference against a non-reference is unequal. Two null references are equal even when
    // their pointer types differ, since both yield a null address.
    if (referenceA || referenceB) return referenceA && referenceB && x == y;
    // SameAs and the registered comparers cast b to a's type without a check, so this test has to
    // come first.
    if (a.type() != b.type()) return false;
    bool decided = false;
    const bool equal = SameAs<int>(a, b, decided) || SameAs<long>(a, b, decided) || SameAs<long long>(a, b, decided) ||
                       SameAs<unsigned>(a, b, decided) || SameAs<unsigned long>(a, b, decided) ||
                       SameAs<unsigned long long>(a, b, decided) || SameAs<short>(a, b, decided) ||
                       SameAs<float>(a, b, decided) || SameAs<double>(a, b, decided) || SameAs<bool>(a, b, decided) ||
                       SameAs<char>(a, b, decided) || SameAs<std::string>(a, b, decided);
    // For ints 3 and 4, SameAs<int> returns false but sets `decided`, the other attempts fail on
    // type, and the answer here is false without a comparer lookup.
    if (decided) return equal;
    if (const auto* s = std::any_cast<const char*>(&a)) return std::strcmp(*s, *std::any_cast<const char*>(&b)) == 0;
    Comparer comparer;
    {
        auto& k = TypeKinds();
        std::shared_lock lock(k.mutex);
        // The comparer is copied out and called unlocked, so one that registers a type itself does
        // not deadlock on the mutex.
        if (auto it = k.comparers.find(a.type()); it != k.comparers.end()) comparer = it->second;
    }
    return comparer && comparer(a, b);
}

void ListData::GetEnumerator() const { throw NotImplementedError("ListData.GetEnumerator"); }
void ListData::CopyTo(std::span<std::any>, int) const { throw NotImplementedError("ListData.CopyTo"); }
bool ListData::IsReadOnly() const { throw NotImplementedError("ListData.IsReadOnly"); }
bool ListData::IsSynchronized() const { throw NotImplementedError("ListData.IsSynchronized"); }
const void* ListData::SyncRoot() const { throw NotImplementedError("ListData.SyncRoot"); }

}  // namespace Common::Base
