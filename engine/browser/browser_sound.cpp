#include "engine/browser/browser_sound.h"

#include <emscripten.h>

// SDL keeps its audio context on Module.SDL2, and makes a new one when the game opens its device
// again: looked up at each gesture.
// clang-format off
EM_JS(void, atelier_sound_at_gestures, (), {
    const resume = function() {
        const context = Module.SDL2 && Module.SDL2.audioContext;
        if (context && context.state === "suspended") context.resume();
    };
    for (const type of ["touchend", "pointerup", "mousedown", "keydown", "click"])
        document.addEventListener(type, resume, { capture: true, passive: true });
});
// clang-format on

namespace Engine::Browser {

void StartSoundAtGestures() { atelier_sound_at_gestures(); }

}  // namespace Engine::Browser
