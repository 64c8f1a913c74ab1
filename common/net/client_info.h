#pragma once
// What the channel tells the server about the device and the client build ("dinfo").
#include <functional>
#include <string>

namespace Common::Net {

// The distribution channel and client version; the version check owns them and the start
// scene connects it (HttpNetwork::SetClientInfoSource).
struct ClientInfo {
    int channel = 0;
    std::string version;  // three numbers joined by "."
};

// Whole hours of the device's current offset from UTC, truncated toward zero (+5:30 gives 5,
// -3:30 gives -3).
int UtcOffsetWholeHours();
// "Handheld", "Desktop", "Console" or "Unknown".
std::string DeviceTypeName();

}  // namespace Common::Net
