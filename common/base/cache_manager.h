#pragma once
// A cache of engine objects (loaded resources, scene objects) by key, in one global table or in
// per-tag tables so a whole group can be dropped by its tag. A key is unique within its table.
// The cache only refers to objects: it never destroys or unloads one (shared resources stay alive
// while cached, scene objects are held without ownership).
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "common/base/singleton.h"

namespace Common::Base {

class CacheManager : public Singleton<CacheManager> {
public:
    class DuplicateKeyError : public std::invalid_argument {
    public:
        using std::invalid_argument::invalid_argument;
    };
    class InvalidCastError : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    using Tag = std::optional<std::string>;  // none: the global table

    template <class T>
    void AddObject(const std::string& key, std::shared_ptr<T> obj, const Tag& tag = std::nullopt) {
        Insert(key, Entry::Of(std::move(obj)), tag);
    }
    // A scene object is referred to, not owned.
    template <class T>
    void AddObject(const std::string& key, T* obj, const Tag& tag = std::nullopt) {
        Insert(key, Entry::Of(std::shared_ptr<T>(obj, [](T*) {})), tag);
    }

    // The object as a T (its own type or a public base of it); none when absent;
    // InvalidCastError when it is something else.
    template <class T>
    std::shared_ptr<T> GetObject(const std::string& key, const Tag& tag = std::nullopt) const {
        const Entry* e = Find(key, tag);
        if (!e || !e->object) return nullptr;
        if (T* typed = e->template As<T>()) return std::shared_ptr<T>(e->object, typed);
        throw InvalidCastError("cached object \"" + key + "\" is a " + e->typeName + ", not the type asked for");
    }

    void Clear();
    void ClearByKey(const std::string& key, const Tag& tag = std::nullopt);
    void ClearByTag(const std::string& tag);

    // Teardown leaves the tables as they are.
    void OnUninitSingleton() override {}

private:
    // A cached object with what it takes to convert it to a base type: throwing the typed pointer
    // and catching it as the asked-for type applies the language's own derived-to-base rules.
    struct Entry {
        std::shared_ptr<void> object;
        void (*thrower)(void*) = nullptr;
        std::string typeName;

        template <class U>
        static Entry Of(std::shared_ptr<U> obj) {
            Entry e;
            e.thrower = [](void* p) { throw static_cast<U*>(p); };
            e.typeName = typeid(U).name();
            e.object = std::const_pointer_cast<void>(std::static_pointer_cast<const void>(std::move(obj)));
            return e;
        }
        template <class T>
        T* As() const {
            try {
                thrower(object.get());
            } catch (T* typed) {
                return typed;
            } catch (...) {}
            return nullptr;
        }
    };

    void Insert(const std::string& key, Entry entry, const Tag& tag);
    const Entry* Find(const std::string& key, const Tag& tag) const;

    std::map<std::string, Entry> mGlobalObjects;
    std::map<std::string, std::map<std::string, Entry>> mTagedObjects;
};

}  // namespace Common::Base
