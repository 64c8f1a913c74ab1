#pragma once
// The development servers the game can start inside its own process, on a loopback port.
#include "app/settings.h"

namespace App {

// When the settings ask for it, starts the embedded servers and points "{embedded}" endpoints at them.
void StartEmbeddedServices(Settings& settings);
void StopEmbeddedServices();

}  // namespace App
