#pragma once
// The game's saves ("player_data", "make_over_data"): any text is refused with a reason or read
// into a record that writes back to a text reading back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/makeover/make_over_config.h"
#include "game/merge/element_json.h"

namespace Fuzz {

template <class Record, class Read, class Write>
bool RoundTrips(const uint8_t* data, size_t size, Read read, Write write) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Engine::Expected<Record> record = read(text);
    if (!record) return !record.error().empty();
    const std::string written = write(*record);
    const Engine::Expected<Record> again = read(written);
    return again && write(*again) == written;
}

inline bool PlayerData(const uint8_t* data, size_t size) {
    return RoundTrips<ElementJsonArray>(data, size, ReadElementJsonArray, WriteElementJsonArray);
}

inline bool MakeOverData(const uint8_t* data, size_t size) {
    return RoundTrips<::MakeOverData>(data, size, ReadMakeOverData, WriteMakeOverData);
}

}  // namespace Fuzz
