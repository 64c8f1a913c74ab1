/*
 * Keeps the tables behind the cache's templates: the first insert under a tag creates that tag's
 * table, while lookups and removals never create one.
 */
#include "common/base/cache_manager.h"

namespace Common::Base {

void CacheManager::Insert(const std::string& key, Entry entry, const Tag& tag) {
    auto& table = tag ? mTagedObjects[*tag] : mGlobalObjects;
    // emplace leaves an existing entry untouched, so on a duplicate key the first object stays
    // cached and the caller gets the exception.
    if (!table.emplace(key, std::move(entry)).second)
        throw DuplicateKeyError("An item with the same key has already been added. Key: " + key);
}

const CacheManager::Entry* CacheManager::Find(const std::string& key, const Tag& tag) const {
    const std::map<std::string, Entry>* table = &mGlobalObjects;
    if (tag) {
        auto t = mTagedObjects.find(*tag);
        if (t == mTagedObjects.end()) return nullptr;
        table = &t->second;
    }
    auto it = table->find(key);
    // Points into the map, so it holds only until that entry is erased; GetObject copies the
    // shared_ptr out before returning.
    return it == table->end() ? nullptr : &it->second;
}

void CacheManager::Clear() {
    mGlobalObjects.clear();
    for (auto& [tag, table] : mTagedObjects) table.clear();
    mTagedObjects.clear();
}

void CacheManager::ClearByKey(const std::string& key, const Tag& tag) {
    if (!tag) {
        mGlobalObjects.erase(key);
        return;
    }
    auto t = mTagedObjects.find(*tag);
    if (t != mTagedObjects.end()) t->second.erase(key);
}

void CacheManager::ClearByTag(const std::string& tag) { mTagedObjects.erase(tag); }

}  // namespace Common::Base
