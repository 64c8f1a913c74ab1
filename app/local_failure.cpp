// The start-up failure of this device, noted for the start screen; in a file of its own because
// the browser build has no embedded servers but notes failures all the same.
#include "app/embedded_services.h"
#include "engine/core/log.h"

namespace App {

namespace {
std::optional<LocalFailure> sLocalFailure;
}

void NoteLocalFailure(LocalFailure failure) {
    Engine::Log::Error(failure.detail);
    if (!sLocalFailure) sLocalFailure = std::move(failure);
}

std::optional<LocalFailure> NotedLocalFailure() { return sLocalFailure; }

void ForgetLocalFailure() { sLocalFailure.reset(); }

}  // namespace App
