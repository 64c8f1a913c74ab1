#include "app/frame_pacing.h"

#include <algorithm>

#include "common/base/timer_manager.h"
#include "common/net/http_network.h"
#include "common/ui/lock_canvas_manager.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "engine/tween/tween.h"
#include "engine/web/web_request.h"

namespace App {
namespace {

// The longest sleep of an idle window with nothing due: every wait the game knows of is announced,
// this only bounds one that is not.
constexpr double kLongestIdleWait = 10;
// A routine waiting on a condition is looked at this often while the window sleeps.
constexpr double kConditionPollSeconds = 0.25;
// Frames in a row that showed nothing new and heard no event before the window goes idle.
constexpr int kQuietFramesBeforeIdle = 3;
// Slow motion (the guide's bobbing hand, a pulsing pair) is shown in steps of about this many
// pixels, at no fewer frames a second than the slowest rate: the eye does not miss the frames in
// between, and the machine sleeps through them.
constexpr double kSlowMotionStepPixels = 2;
constexpr double kSlowestMotionFrameRate = 8;

// Real seconds until something that moves on its own is due: a routine, delayed call, timer,
// re-send of the message channel, the end of a timed screen lock, the audio device falling quiet,
// or a frame asked for by Update code. A running tween is due every frame, unless
// `tweensMoveSlowly`: the last frame showed how fast things move, and the slow-motion rate is
// enough for them.
double SecondsUntilDue(bool tweensMoveSlowly = false) {
    if (Engine::WebRequest::inFlight() > 0 || (Engine::Tween::runningCount() > 0 && !tweensMoveSlowly)) return 0;
    const Engine::Scheduler& scheduler = Engine::Scheduler::Get();
    double due = scheduler.SecondsUntilDue();
    if (scheduler.waitsOnACondition()) due = std::min(due, kConditionPollSeconds);
    due = std::min(due, Engine::Time::secondsUntilRequestedFrame());
    due = std::min(due, Engine::Audio::SecondsUntilDue());
    due = std::min(due, Common::Base::TimerManager::SecondsUntilDue());
    if (auto* channel = Common::Net::HttpNetwork::GetInstance()) due = std::min(due, channel->SecondsUntilResend());
    if (auto* lock = Common::UI::LockCanvasManager::GetInstance(); lock && lock->lockTime() > 0)
        due = std::min(due, double(lock->lockTime()));
    return due;
}

}  // namespace

double PacingWait(int& quietFrames) {
    const double frameSeconds = 1.0 / std::max(1, Engine::Application::targetFrameRate());
    const bool quiet = !Engine::RenderDevice::lastFrameShown() && !Engine::RenderDevice::eventsArrived();
    quietFrames = quiet ? quietFrames + 1 : 0;
    if (quietFrames >= kQuietFramesBeforeIdle) {
        const double due = SecondsUntilDue();
        if (due > frameSeconds) {
            // Nothing moves while it sleeps: the sleep is game time, not the next frame's delta.
            Engine::Clock::BeginIdleWait();
            return std::min(due, kLongestIdleWait);
        }
    }
    const double motion = Engine::RenderDevice::lastFrameMotion();  // pixels a second
    if (!quiet && !Engine::RenderDevice::eventsArrived() && motion * frameSeconds < kSlowMotionStepPixels) {
        // Input cuts the longer wait short.
        const double step = motion > 0 ? kSlowMotionStepPixels / motion : 1 / kSlowestMotionFrameRate;
        const double wait = std::min({SecondsUntilDue(true), step, 1 / kSlowestMotionFrameRate});
        if (wait > frameSeconds) return wait;
    }
    return 0;
}

}  // namespace App
