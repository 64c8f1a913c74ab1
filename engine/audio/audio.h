#pragma once
// The sound output of the process. The first use starts a backend: SDL_mixer when a device opens,
// otherwise the silent backend, which keeps the same state (playing, position) without sound.
// Headless runs choose the silent backend unless ATELIER_AUDIO=mixer; ATELIER_AUDIO=silent forces
// it anywhere. The log says which backend runs and why. Once a frame (the Effects stage) the backend
// may close a device that has been quiet for a moment.
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"
#include "engine/core/expected.h"

namespace Engine {

class Audio {
public:
    // The running backend; starts the default one when none runs.
    static AudioBackend& backend();
    static bool running();
    static std::string backendName();
    // Changes whenever the backend changes, so sources know their channel is gone.
    static unsigned generation();

    // Starts SDL_mixer, or says why no device opens (the running backend then stays).
    static Expected<void> UseMixer();
    static void UseSilent();
    static void UseBackend(std::unique_ptr<AudioBackend> backend);
    // Closes the device; the next use starts a backend again.
    static void Shutdown();

    // Real seconds until the running backend has work of its own to do between sounds (closing its
    // idle device): the frame loop may sleep until then. Infinity when there is none.
    static double SecondsUntilDue();
};

}  // namespace Engine
