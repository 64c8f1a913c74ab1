// The browser build's servers: the page's own origin answers the game, version and configuration
// endpoints (atelier-server --web serves the page beside them), so "{embedded}" names it.
#include "app/embedded_services.h"
#include "engine/browser/browser_page.h"
#include "engine/core/log.h"

namespace App {

void StartEmbeddedServices(Settings& settings) {
    if (!settings.embeddedServer) return;
    const std::string origin = Engine::Browser::PageOrigin();
    settings.ResolveEmbedded(origin);
    Engine::Log::Info("servers at the page's origin " + origin);
}

void StopEmbeddedServices() {}

}  // namespace App
