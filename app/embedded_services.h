#pragma once
// The development servers the game can start inside its own process, on a loopback port.
#include <optional>
#include <string>

#include "app/settings.h"

namespace App {

// A start-up failure of this device rather than of the network (the embedded server's accounts
// database cannot be opened, the data folder cannot be written): the start screen says it in place
// of "Network error". The first one noted is kept; `reasonKey` is a string table key.
struct LocalFailure {
    std::string reasonKey;
    std::string detail;  // for the log
};
void NoteLocalFailure(LocalFailure failure);
std::optional<LocalFailure> NotedLocalFailure();
void ForgetLocalFailure();

// When the settings ask for it, starts the embedded servers and points "{embedded}" endpoints at them.
void StartEmbeddedServices(Settings& settings);
void StopEmbeddedServices();

}  // namespace App
