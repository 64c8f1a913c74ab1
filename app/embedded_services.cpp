#include "app/embedded_services.h"

#include "engine/core/log.h"

namespace App {

void StartEmbeddedServices(Settings& settings) {
    if (settings.embeddedServer) Engine::Log::Warning("embedded server: not part of this build yet");
}

void StopEmbeddedServices() {}

}  // namespace App
