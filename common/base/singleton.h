#pragma once
// The three singleton bases. Each keeps one instance slot per concrete type T (CRTP):
//   Singleton<T>           a plain object, created on first GetInstance(), alive for the process
//   MonoSingleton<T>       a scene component that survives scene changes; the first one wins
//   MonoSceneSingleton<T>  a scene component that is the instance while its scene lives
#include <utility>

#include "common/base/g_logger.h"
#include "common/base/singleton_manager.h"
#include "common/base/type_name.h"
#include "engine/core/assert.h"
#include "engine/core/component.h"
#include "engine/core/context.h"
#include "engine/core/log.h"

namespace Common::Base {

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    static T* GetInstance() {
        ATELIER_ASSERT(Engine::IsMainThread(), "singletons are reached from the main thread");
        if (!sInstance) {
            T* instance = new T();
            sInstance = instance;  // before the hook: a GetInstance() inside it sees this one
            instance->OnInitSingleton();
            SingletonManager::AddSingleton(instance);  // after the hook
            Engine::Context::AtTeardown([] { DestroyInstance(); });
        }
        return sInstance;
    }

    virtual void OnUninitSingleton() {}
    virtual void OnInitSingleton() {}

    // Deletes the instance and its registry entry; the next GetInstance() makes a new one. The
    // engine context does this at teardown; tests that relaunch a model in-process do it early.
    static void DestroyInstance() {
        T* instance = std::exchange(sInstance, nullptr);
        if (!instance) return;
        SingletonManager::Forget(instance);
        delete instance;
    }

protected:
    Singleton() = default;
    static inline T* sInstance = nullptr;
};

template <class T>
class MonoSingleton : public Engine::Behaviour {
public:
    // The registered instance; none before one exists or once its object has been destroyed.
    static T* GetInstance() {
        ATELIER_ASSERT(Engine::IsMainThread(), "singletons are reached from the main thread");
        return sInstance.get();
    }
    static bool IsEnable() { return bool(sInstance); }

    virtual void OnUninitSingleton() {}

protected:
    virtual void OnSingletonAwake() {}

    // The creation step; subclasses hook in through OnSingletonAwake.
    void Awake() final {
        if (sInstance) {
            GLogger::LogError("", "Singleton " + SimpleTypeName<T>() + " already created!");
            return;
        }
        T* self = static_cast<T*>(this);
        sInstance = self;
        gameObject()->DontDestroyOnLoad();
        OnSingletonAwake();
        SingletonManager::AddSingleton(self);
    }

    static inline Engine::Handle<T> sInstance;
};

template <class T>
class MonoSceneSingleton : public Engine::Behaviour {
public:
    static T* GetInstance() {
        ATELIER_ASSERT(Engine::IsMainThread(), "singletons are reached from the main thread");
        return sInstance.get();
    }

protected:
    virtual void OnSingletonDestroy() {}
    virtual void OnSingletonAwake() {}

    // Creation and destruction steps are final: subclasses use the two hooks above.
    void Awake() final {
        if (sInstance) Engine::Log::Error("SceneSingleton " + SimpleTypeName<T>() + " already created!");
        sInstance = static_cast<T*>(this);  // the newer object wins
        OnSingletonAwake();
    }

    void OnDestroy() final {
        OnSingletonDestroy();
        // Only the instance itself clears the slot: an older duplicate dying later leaves the
        // live instance in place.
        if (sInstance.get() == static_cast<T*>(this)) sInstance.reset();
    }

    static inline Engine::Handle<T> sInstance;
};

}  // namespace Common::Base
