/*
 * Holds the less travelled paths of the event bus: table lookups that miss the cache, logging, and
 * the removal of events. The cache keeps raw pointers to table entries, so removals here go
 * through Erase, which clears those pointers before the entry disappears.
 */
#include "common/base/messenger.h"

#include <algorithm>
#include <cstdint>

namespace Common::Event {

Messenger::EventTable& Messenger::Table() { return S().table; }

Messenger::Entry* Messenger::LookupSlow(std::string_view eventType, CachedLookup& cached) {
    auto it = Table().find(eventType);
    // A miss is not cached, so an event added later is found at once.
    if (it == Table().end()) return nullptr;
    cached.data = eventType.data();
    cached.name.assign(eventType);
    cached.entry = &it->second;
    return &it->second;
}

void Messenger::ForgetLookups() {
    // Clearing the pointer is enough, because Lookup tests it before the stored address and name.
    for (size_t i = 0; i < kLookupCacheSize; ++i) LookupCache()[i].entry = nullptr;
}

void Messenger::LogNoHandler(std::string_view eventType) {
    Common::Base::GLogger::LogInformation(1, "event", "no handler for:" + std::string(eventType));
}

void Messenger::LogTypeError(std::string_view eventType) {
    Common::Base::GLogger::LogError("event", "event type error:" + std::string(eventType));
}

void Messenger::Erase(EventTable::iterator it) {
    // Must come before the erase: a running broadcast may still be walking this listener list.
    Retire(it->second);
    ForgetLookups();  // the entry's node goes; nodes of other entries never move
    Table().erase(it);
}

std::vector<std::string>& Messenger::PermanentMessages() { return S().permanent; }

void Messenger::MarkAsPermanent(std::string_view eventType) {
    OnMainThread();
    // Duplicates do no harm, as Cleanup only asks whether a name is present.
    PermanentMessages().emplace_back(eventType);
}

void Messenger::Cleanup() {
    OnMainThread();
    const auto& keep = PermanentMessages();
    // Names are copied first, since erasing inside the loop would invalidate its iterator.
    std::vector<std::string> drop;
    for (const auto& [name, entry] : Table())
        if (std::find(keep.begin(), keep.end(), name) == keep.end()) drop.push_back(name);
    for (const auto& name : drop) Erase(Table().find(name));
}

Messenger::BroadcastException Messenger::CreateBroadcastSignatureException(std::string_view eventType) {
    return BroadcastException("Broadcasting message \"" + std::string(eventType) +
                              "\" but listeners have a different signature than the broadcaster.");
}

void Messenger::OnListenerRemoved(std::string_view eventType) {
    auto it = Table().find(eventType);
    // An event whose last listener has gone is dropped, so HasEvent then reports false.
    if (it != Table().end() && !it->second.value.has_value()) Erase(it);
}

size_t Messenger::ListenerCount(std::string_view eventType) {
    auto it = Table().find(eventType);
    return it == Table().end() ? 0 : it->second.count;
}

}  // namespace Common::Event
