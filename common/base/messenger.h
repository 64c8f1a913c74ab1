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
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "common/base/callback.h"
#include "common/base/g_logger.h"
#include "common/base/type_name.h"
#include "engine/core/assert.h"
#include "engine/core/context.h"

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
        OnMainThread();
        Add(eventType, handler);
    }
    template <class... Args>
    static void AddReturnListener(std::string_view eventType, const CallbackReturn<Args...>& handler) {
        static_assert(sizeof...(Args) <= 3, "the bus takes listeners of up to three arguments");
        OnMainThread();
        Add(eventType, handler);
    }

    template <class... Args>
    static void RemoveListener(std::string_view eventType, const Callback<Args...>& handler) {
        static_assert(sizeof...(Args) <= 3, "the bus takes listeners of up to three arguments");
        OnMainThread();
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
        // What a broadcast reads, so it skips the std::any cast: the value's type and its targets.
        const void* kind = nullptr;
        const void* first = nullptr;
        const void* last = nullptr;
    };
    template <class L>
    static const void* KindOf() {
        static const char kind = 0;
        return &kind;
    }
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using EventTable = std::unordered_map<std::string, Entry, NameHash, std::equal_to<>>;

    struct CachedLookup;
    struct State;
    static State& S();  // inline below, where State is complete: a broadcast takes no call for it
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
        Retire(e);
        e.count = value.targetCount();
        if (value.IsEmpty()) {
            e.value.reset();
            e.kind = e.first = e.last = nullptr;
        } else {
            e.value = value;
            // The targets are shared with the stored copy and never change, so they live as long as it.
            e.kind = KindOf<L>();
            e.first = value.list()->data();
            e.last = value.list()->data() + value.list()->size();
        }
    }

    // Broadcasts call the listener list in place, without taking a reference to it: a value
    // replaced or dropped while one runs is kept here until the outermost broadcast ends.
    static void Retire(Entry& e);
    static void OnMainThread() { ATELIER_ASSERT(Engine::IsMainThread(), "the event bus is main-thread only"); }
    struct BroadcastScope {
        BroadcastScope();
        ~BroadcastScope();
        BroadcastScope(const BroadcastScope&) = delete;
        BroadcastScope& operator=(const BroadcastScope&) = delete;
    };

    // Lookup with a small cache in front of the table, keyed by where the name's characters
    // live (event-name constants stay put) and confirmed by comparing the name itself.
    struct CachedLookup {
        const char* data = nullptr;
        std::string name;
        Entry* entry = nullptr;
    };
    static constexpr size_t kLookupCacheSize = 8;
    // The cache points into the table: both live and go together.
    struct State {
        EventTable table;
        std::vector<std::string> permanent;
        CachedLookup cache[kLookupCacheSize];
        int broadcastDepth = 0;
        std::vector<std::any> retired;  // listener values replaced while a broadcast runs
    };
    ATELIER_CONTEXT_STATE(State, Messenger);
    static CachedLookup* LookupCache() { return S().cache; }

    static bool SameName(const std::string& a, std::string_view b) {
        const size_t n = b.size();
        if (a.size() != n) return false;
        const char* x = a.data();
        const char* y = b.data();
        // Names are short: a few overlapping word loads instead of a call to memcmp.
        if (n >= 8) {
            for (size_t i = 0; i + 8 < n; i += 8)
                if (Load<uint64_t>(x + i) != Load<uint64_t>(y + i)) return false;
            return Load<uint64_t>(x + n - 8) == Load<uint64_t>(y + n - 8);
        }
        if (n >= 4)
            return Load<uint32_t>(x) == Load<uint32_t>(y) && Load<uint32_t>(x + n - 4) == Load<uint32_t>(y + n - 4);
        for (size_t i = 0; i < n; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    template <class W>
    static W Load(const char* p) {
        W w;
        std::memcpy(&w, p, sizeof w);
        return w;
    }
    static Entry* Lookup(std::string_view eventType) {
        CachedLookup& cached = LookupCache()[(reinterpret_cast<uintptr_t>(eventType.data()) >> 3) % kLookupCacheSize];
        if (cached.entry && cached.data == eventType.data() && SameName(cached.name, eventType)) return cached.entry;
        return LookupSlow(eventType, cached);
    }
    static Entry* LookupSlow(std::string_view eventType, CachedLookup& cached);
    static void ForgetLookups();
    // Out of line, so a broadcast's own path stays small enough to inline.
    static void LogNoHandler(std::string_view eventType);
    static void LogTypeError(std::string_view eventType);
    static void Erase(EventTable::iterator it);

    template <class L, class... Args>
    static auto Call(std::string_view eventType, Args&&... args) {
        using R = decltype(std::declval<const L&>().Invoke(std::forward<Args>(args)...));
        OnMainThread();
        OnBroadcasting(eventType);
        Entry* entry = Lookup(eventType);
        if (!entry) {
            LogNoHandler(eventType);
            return R();
        }
        if (entry->kind != KindOf<L>()) {
            LogTypeError(eventType);
            return R();
        }
        using T = typename L::TargetType;
        const BroadcastScope scope;
        return L::InvokeRange(static_cast<const T*>(entry->first), static_cast<const T*>(entry->last),
                              std::forward<Args>(args)...);
    }
};

inline Messenger::State& Messenger::S() { return Engine::Context::Get<State>(); }
inline Messenger::BroadcastScope::BroadcastScope() { ++S().broadcastDepth; }
inline Messenger::BroadcastScope::~BroadcastScope() {
    State& s = S();
    if (--s.broadcastDepth == 0 && !s.retired.empty()) s.retired.clear();
}
inline void Messenger::Retire(Entry& e) {
    State& s = S();
    if (s.broadcastDepth == 0 || !e.value.has_value()) return;
    s.retired.push_back(std::move(e.value));
}

}  // namespace Common::Event
