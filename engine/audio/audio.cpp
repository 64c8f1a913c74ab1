/*
 * Owns the one audio backend of the current context and decides which kind runs. Nothing is opened
 * until backend() is first asked for, directly or by loading a clip; the Use methods install a
 * particular backend instead. Each installation passes through Install, which replaces the old
 * backend, raises the generation number and makes sure a frame handler gives the backend its idle
 * time. Shutdown undoes this, and a later backend() call starts again with the default choice.
 */
#include "engine/audio/audio.h"

#include <cstdlib>
#include <limits>
#include <string_view>
#include <utility>

#include "engine/audio/mixer_backend.h"
#include "engine/audio/silent_backend.h"
#include "engine/core/application.h"
#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace Engine {

namespace {
struct AudioState {
    std::unique_ptr<AudioBackend> backend;
    // Changes whenever a backend is installed or a live one is shut down, so a holder of
    // backend-bound data can compare numbers: 1 at first, 2 after the first install, 3 after its
    // shutdown.
    unsigned generation = 1;
    int idleHandler = 0;
};
ATELIER_CONTEXT_STATE(AudioState, Audio);
AudioState& State() { return Context::Get<AudioState>(); }

void Install(std::unique_ptr<AudioBackend> backend) {
    auto& s = State();
    s.backend = std::move(backend);
    ++s.generation;
    if (!s.idleHandler)
        s.idleHandler = Frame::AddHandler(FrameStage::Effects, [] {
            // Looks the backend up on every run instead of capturing it, so one handler serves all
            // later replacements.
            if (auto& b = State().backend) b->Idle();
        });
}

void StartDefault() {
    const char* env = std::getenv("ATELIER_AUDIO");
    const std::string_view choice = env ? env : "";
    if (choice == "silent") {
        Log::Info("Audio: silent backend (ATELIER_AUDIO=silent)");
        Install(std::make_unique<SilentBackend>());
        return;
    }
    // An explicit "mixer" overrides the headless default; with a display, any value but "silent"
    // tries the mixer.
    if (Application::isHeadless() && choice != "mixer") {
        Log::Info("Audio: silent backend (headless)");
        Install(std::make_unique<SilentBackend>());
        return;
    }
    auto mixer = MixerBackend::Open();
    if (mixer) {
        Log::Info("Audio: " + (*mixer)->description());
        Install(std::move(*mixer));
        return;
    }
    Log::Warning("Audio: no audio device (" + mixer.error() + "); silent backend");
    Install(std::make_unique<SilentBackend>());
}

// The loader is registered as a side effect of initialising this constant.
const bool kClipLoaderRegistered = [] {
    Resources::RegisterLoader<AudioClip>([](const std::string& path) { return AudioClip::Load(path); });
    return true;
}();
}  // namespace

AudioBackend& Audio::backend() {
    (void)kClipLoaderRegistered;
    if (!State().backend) StartDefault();
    return *State().backend;
}

bool Audio::running() { return State().backend != nullptr; }

std::string Audio::backendName() { return running() ? State().backend->name() : std::string(); }

unsigned Audio::generation() { return State().generation; }

Expected<void> Audio::UseMixer() {
    // The device cannot be opened twice: close a running mixer first.
    if (running() && State().backend->name() == MixerBackend::kName) Shutdown();
    // On failure a different backend stays in place, but a mixer closed above is gone and the next
    // backend() call picks a default.
    auto mixer = MixerBackend::Open();
    if (!mixer) {
        Log::Warning("Audio: no audio device (" + mixer.error() + ")");
        return Unexpected(std::move(mixer).error());
    }
    Log::Info("Audio: " + (*mixer)->description());
    Install(std::move(*mixer));
    return {};
}

void Audio::UseSilent() {
    Log::Info("Audio: silent backend");
    Install(std::make_unique<SilentBackend>());
}

void Audio::UseBackend(std::unique_ptr<AudioBackend> backend) { Install(std::move(backend)); }

void Audio::Shutdown() {
    auto& s = State();
    // Zeroing the stored id lets the next Install add the handler again.
    if (s.idleHandler) Frame::RemoveHandler(std::exchange(s.idleHandler, 0));
    if (!s.backend) return;
    s.backend.reset();
    ++s.generation;
}

double Audio::SecondsUntilDue() {
    auto& b = State().backend;
    // Infinity means no work is due; asking does not start a backend.
    return b ? b->SecondsUntilIdleWork() : std::numeric_limits<double>::infinity();
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
    auto file = Resources::Locate(path, {".wav", ".ogg"});
    if (!file) {
        Log::Error("Audio clip not found: " + path);
        return nullptr;
    }
    // This starts a backend if none runs. The clip is named by the last path part, so "sfx/coin"
    // gives "coin".
    auto clip = Audio::backend().LoadClip(*file, std::filesystem::path(path).filename().string());
    if (!clip) {
        Log::Error("Audio clip " + path + " could not be read: " + clip.error());
        return nullptr;
    }
    return std::move(*clip);
}

}  // namespace Engine
