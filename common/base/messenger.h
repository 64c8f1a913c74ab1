#pragma once
// The string-keyed event bus. Listeners are Callback / CallbackReturn values of zero to three
// arguments; an event's listener type is fixed by its first listener, and a broadcast reaches them
// only when the sender names exactly the same argument types (Broadcast<bool> never reaches
// Callback<int> listeners). Everything is synchronous and main-thread only.
//
// Re-entrancy: a broadcast calls the listeners that were registered when it began, in order, even
// one that an earlier listener removes; listeners added meanwhile are reached from the next
// broadcast on. Listeners bound to a destroyed scene object are skipped.
#include <any>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "common/base/callback.h"
#include "common/base/g_logger.h"
#include "common/base/type_name.h"

namespace Common::Event {

class Messenger {
public:
    class ListenerException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };
    class BroadcastException : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    template <class... Args>
    static void AddListener(std::string_view eventType, const Callback<Args...>& handler) {
        static_assert(sizeof...(Args) <= 3, "the bus takes listeners of up to three arguments");
        Add(eventType, handler);
    }
    template <class... Args>
    static void AddReturnListener(std::string_view eventType, const CallbackReturn<Args...>& handler) {
        static_assert(sizeof...(Args) <= 3, "the bus takes listeners of up to three arguments");
        Add(eventType, handler);
    }

    template <class... Args>
    static void RemoveListener(std::string_view eventType, const Callback<Args...>& handler) {
        static_assert(sizeof...(Args) <= 3, "the bus takes listeners of up to three arguments");
        using L = Callback<Args...>;
        OnListenerRemoving(eventType, handler);
        auto it = Table().find(eventType);
        if (it != Table().end()) {
            Store(it->second, L::Remove(*std::any_cast<L>(&it->second.value), handler));
        }
        OnListenerRemoved(eventType);
    }

    // The listener type is Callback<Named...> when the sender names the argument types
    // (Broadcast<bool>("X", 1)), otherwise Callback of the decayed argument types.
    template <class... Named, class... Given>
    static void Broadcast(std::string_view eventType, Given&&... args) {
        static_assert(sizeof...(Given) <= 3, "the bus broadcasts up to three arguments");
        if constexpr (sizeof...(Named) == 0) {
            Call<Callback<std::decay_t<Given>...>>(eventType, std::forward<Given>(args)...);
        } else {
            static_assert(sizeof...(Named) == sizeof...(Given), "one argument per named type");
            Call<Callback<Named...>>(eventType, std::forward<Given>(args)...);
        }
    }

    // As Broadcast, for CallbackReturn listeners; the last listener's result, or an empty value.
    template <class... Named, class... Given>
    static std::any RequireValue(std::string_view eventType, Given&&... args) {
        static_assert(sizeof...(Given) <= 3, "the bus broadcasts up to three arguments");
        if constexpr (sizeof...(Named) == 0) {
            return Call<CallbackReturn<std::decay_t<Given>...>>(eventType, std::forward<Given>(args)...);
        } else {
            static_assert(sizeof...(Named) == sizeof...(Given), "one argument per named type");
            return Call<CallbackReturn<Named...>>(eventType, std::forward<Given>(args)...);
        }
    }

    static void MarkAsPermanent(std::string_view eventType);
    // Drops every event (listeners and all) whose name was not marked permanent.
    static void Cleanup();

    static BroadcastException CreateBroadcastSignatureException(std::string_view eventType);

    // Checks made before a listener is added or removed; they raise ListenerException.
    template <class L>
    static void OnListenerAdding(std::string_view eventType, const L& listenerBeingAdded) {
        (void)listenerBeingAdded;
        Entry& e = Table().try_emplace(std::string(eventType)).first->second;
        if (e.value.has_value() && e.value.type() != typeid(L)) {
            throw ListenerException("Attempting to add listener with inconsistent signature for event type " +
                                    std::string(eventType) + ". Current listeners have type " +
                                    Common::Base::Demangle(e.value.type().name()) +
                                    " and listener being added has type " + Common::Base::FullTypeName<L>());
        }
    }
    template <class L>
    static void OnListenerRemoving(std::string_view eventType, const L& listenerBeingRemoved) {
        (void)listenerBeingRemoved;
        auto it = Table().find(eventType);
        if (it == Table().end()) return;
        const Entry& e = it->second;
        if (!e.value.has_value()) {
            throw ListenerException("Attempting to remove listener with for event type \"" + std::string(eventType) +
                                    "\" but current listener is null.");
        }
        if (e.value.type() != typeid(L)) {
            throw ListenerException("Attempting to remove listener with inconsistent signature for event type " +
                                    std::string(eventType) + ". Current listeners have type " +
                                    Common::Base::Demangle(e.value.type().name()) +
                                    " and listener being removed has type " + Common::Base::FullTypeName<L>());
        }
    }
    static void OnListenerRemoved(std::string_view eventType);
    static void OnBroadcasting(std::string_view eventType) { (void)eventType; }

    // Introspection for tools and tests.
    static bool HasEvent(std::string_view eventType) { return Table().find(eventType) != Table().end(); }
    static size_t ListenerCount(std::string_view eventType);
    static std::vector<std::string> permanentMessages() { return PermanentMessages(); }

private:
    struct Entry {
        std::any value;  // a Callback / CallbackReturn; empty when the event holds no listener
        size_t count = 0;
    };
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using EventTable = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

    static EventTable& Table();
    static std::vector<std::string>& PermanentMessages();

    template <class L>
    static void Add(std::string_view eventType, const L& handler) {
        OnListenerAdding(eventType, handler);
        Entry& e = Table().find(eventType)->second;
        const L* current = std::any_cast<L>(&e.value);
        Store(e, current ? L::Combine(*current, handler) : handler);
    }

    template <class L>
    static void Store(Entry& e, const L& value) {
        e.count = value.targetCount();
        if (value.IsEmpty()) e.value.reset();
        else e.value = value;
    }

    template <class L, class... Args>
    static auto Call(std::string_view eventType, Args&&... args) {
        using R = decltype(std::declval<const L&>().Invoke(std::forward<Args>(args)...));
        OnBroadcasting(eventType);
        auto it = Table().find(eventType);
        if (it == Table().end()) {
            Common::Base::GLogger::LogInformation(1, "event", "no handler for:" + std::string(eventType));
            return R();
        }
        const L* listeners = std::any_cast<L>(&it->second.value);
        if (!listeners) {
            Common::Base::GLogger::LogError("event", "event type error:" + std::string(eventType));
            return R();
        }
        // A copy of the value: the listeners may rebind or drop the entry while they run.
        const L hold = *listeners;
        return hold.Invoke(std::forward<Args>(args)...);
    }
};

}  // namespace Common::Event
