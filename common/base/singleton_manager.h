#pragma once
// The registry of created singletons, with one teardown call over all of them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/type_name.h"
#include "engine/core/object.h"

namespace Common::Base {

class SingletonManager {
public:
    struct Entry {
        const void* object;
        std::string typeName;          // namespace and class
        std::function<void()> uninit;  // empty when the type offers no OnUninitSingleton
        Engine::ObjectId sceneObject;  // scene objects: their id, dead once destroyed; plain objects: 0
        bool gone() const { return sceneObject != 0 && !Engine::ObjectTable::IsLive(sceneObject); }
    };

    // Accepts any object; a type with a public OnUninitSingleton() gets it called at teardown.
    template <class T>
    static void AddSingleton(T* singleton) {
        Entry e{singleton, FullTypeName<T>(), {}, 0};
        if constexpr (requires(T * t) { t->OnUninitSingleton(); })
            e.uninit = [singleton] { singleton->OnUninitSingleton(); };
        if constexpr (std::is_base_of_v<Engine::Object, T>)
            e.sceneObject = static_cast<const Engine::Object*>(singleton)->id();
        sSingletons().push_back(std::move(e));
    }

    // Walks the registry in order of addition and calls each OnUninitSingleton. The list is kept,
    // so a second call runs every hook again.
    static void DestroySingletons();

    // Drops the entries of an object that is going away.
    static void Forget(const void* singleton);

    static const std::vector<Entry>& singletons() { return sSingletons(); }

private:
    static std::vector<Entry>& sSingletons();
};

}  // namespace Common::Base
