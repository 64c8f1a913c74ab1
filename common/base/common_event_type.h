/*
 * Holds event names as compile-time strings, each spelled like its identifier, with no value
 * repeated across the two structs.
 */
#pragma once
// Event names of the bus.

namespace Common::Event {

// An equal literal written elsewhere may have another address, so compare names by content, not by
// pointer.
struct CommonEventType {
    static constexpr const char* ASSETBUNDLE_DOWNLOAD_COMPLETE = "ASSETBUNDLE_DOWNLOAD_COMPLETE";
    static constexpr const char* GAME_CONFIG_LOADED = "GAME_CONFIG_LOADED";
    static constexpr const char* MUSIC_SWITCH_CHANGED = "MUSIC_SWITCH_CHANGED";
    static constexpr const char* AUDIO_SWITCH_CHANGED = "AUDIO_SWITCH_CHANGED";
    static constexpr const char* UNLOAD_ASSETBUNDLE = "UNLOAD_ASSETBUNDLE";
    static constexpr const char* NETWORK_ERROR = "NETWORK_ERROR";
};

// The game's own events.
struct EventDefine {
    static constexpr const char* USE_ENERGY = "USE_ENERGY";
};

}  // namespace Common::Event
