/*
 * Runs timed changes of position and scale from one list of running tweens kept in the context's
 * state. Creating that state hooks `Step` into the frame's Effects stage, which then advances the
 * list. A `Tween` holds just an id, and its methods look the entry up again by that id, so calls
 * on an ended tween do nothing. Entries leave the list before their completion runs, because a
 * completion may itself start or kill tweens.
 */
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/context.h"
#include "engine/core/frame.h"
#include "engine/core/time.h"

namespace Engine {

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return t * (2 - t);
        case Ease::InOutQuad:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump where they meet.
            return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1 - t;
            return 1 - u * u * u;
        }
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * (1 - t) * (1 - t) * (1 - t);
        case Ease::OutBack: {
            constexpr float c1 = 1.70158f, c3 = c1 + 1;
            const float u = t - 1;
            return 1 + c3 * u * u * u + c1 * u * u;
        }
    }
    return t;
}

namespace {

enum class Property { Position, LocalPosition, LocalScale };

struct Running {
    int id;
    Handle<GameObject> object;
    Property property;
    Vec3 from, to;
    float duration, elapsed = 0;
    Ease ease = Tween::kDefaultEase;
    bool unscaled = false;
    float delay = 0;
    bool started = false;  // `from` is read at the first step, so a tween starts where the object is then
    std::function<void()> done;
};

void Step();

struct TweenState {
    TweenState() {
        Frame::AddHandler(FrameStage::Effects, [] { Step(); });
    }
    std::vector<Running> running;
    // Starts at 1 so that a default `Tween`, whose id is 0, matches no entry.
    int nextId = 1;
};

ATELIER_CONTEXT_STATE(TweenState, Tweens);
TweenState& S() { return Context::Get<TweenState>(); }

// The pointer is good only until the list grows or loses an entry; don't hold it across a
// completion call.
Running* Find(int id) {
    for (auto& r : S().running)
        if (r.id == id) return &r;
    return nullptr;
}

void Place(Running& r, Vec3 p) {
    GameObject* go = r.object.get();
    if (!go) return;
    switch (r.property) {
        case Property::Position:
            go->transform().SetPosition(p);
            break;
        case Property::LocalPosition:
            go->transform().SetLocalPosition(p);
            break;
        case Property::LocalScale:
            go->transform().SetLocalScale(p);
            break;
    }
}

// Unlike `Place`, this needs a live object; `Step` checks for one before calling it.
Vec3 Where(const Running& r) {
    const GameObject* go = r.object.get();
    switch (r.property) {
        case Property::Position:
            return go->transform().position();
        case Property::LocalPosition:
            return go->transform().localPosition();
        case Property::LocalScale:
            return go->transform().localScale();
    }
    return {};
}

void Step() {
    auto& s = S();
    // Tweens started by a completion during this pass are not among these ids, so they first
    // advance in the next pass.
    std::vector<int> ids;
    for (auto& r : s.running) ids.push_back(r.id);
    // Completions may start or kill tweens: look every tween up again by id.
    for (int id : ids) {
        Running* r = Find(id);
        if (!r) continue;
        if (!r->object) {
            std::erase_if(s.running, [&](auto& x) { return x.id == id; });
            continue;
        }
        float dt = r->unscaled ? Time::unscaledDeltaTime() : Time::deltaTime();
        if (r->delay > 0) {
            r->delay -= dt;
            if (r->delay > 0) continue;
            // With a delay of 0.03 and frames of 0.02, the first frame leaves 0.01 to wait; the
            // second brings the delay to -0.01, so the tween starts with 0.01 already elapsed.
            dt = -r->delay;  // what the frame had left after the wait
            r->delay = 0;
        }
        if (!r->started) {
            r->from = Where(*r);
            r->started = true;
        }
        r->elapsed += dt;
        // A zero duration skips the division and lands on the target in the first step after any
        // delay.
        if (r->duration > 0 && r->elapsed < r->duration) {
            const float k = Evaluate(r->ease, r->elapsed / r->duration);
            Place(*r, r->from + (r->to - r->from) * k);
            continue;
        }
        Place(*r, r->to);
        // Moved out first because erasing destroys the entry; `r` must not be used after that.
        auto done = std::move(r->done);
        std::erase_if(s.running, [&](auto& x) { return x.id == id; });
        if (done) done();
    }
}

// A null object gives an inactive tween. Others already running on the same property continue, and
// the newest, being last in the list, is placed last.
Tween Start(GameObject* object, Vec3 target, float seconds, Property property) {
    auto& s = S();
    if (!object) return Tween();
    Running r;
    r.id = s.nextId++;
    r.object = object;
    r.property = property;
    r.to = target;
    r.duration = std::max(0.0f, seconds);
    s.running.push_back(std::move(r));
    return Tween(s.running.back().id);
}

}  // namespace

Tween Tween::Move(GameObject* object, Vec3 target, float seconds) {
    return Start(object, target, seconds, Property::Position);
}
Tween Tween::MoveLocal(GameObject* object, Vec3 target, float seconds) {
    return Start(object, target, seconds, Property::LocalPosition);
}
Tween Tween::ScaleLocal(GameObject* object, Vec3 target, float seconds) {
    return Start(object, target, seconds, Property::LocalScale);
}

// Ids are gathered first because `Kill` changes the list. A tween that a completion starts here
// survives, and the count is of those found at the outset.
int Tween::KillAll(GameObject* object, bool complete) {
    std::vector<int> ids;
    for (auto& r : S().running)
        if (r.object.get() == object) ids.push_back(r.id);
    for (int id : ids) Tween(id).Kill(complete);
    return int(ids.size());
}

bool Tween::IsTweening(const GameObject* object) {
    // The null test keeps a null argument from matching tweens whose object is gone.
    for (auto& r : S().running)
        if (r.object.get() == object && object) return true;
    return false;
}

// `nextId` is not reset, so handles from before cannot match later tweens.
void Tween::Clear() { S().running.clear(); }

size_t Tween::runningCount() { return S().running.size(); }

Tween& Tween::SetEase(Ease ease) {
    if (auto* r = Find(mId)) r->ease = ease;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> done) {
    if (auto* r = Find(mId)) r->done = std::move(done);
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (auto* r = Find(mId)) r->unscaled = unscaled;
    return *this;
}

// On a tween already under way this pauses it: the elapsed time and the starting point are kept.
Tween& Tween::SetDelay(float seconds) {
    if (auto* r = Find(mId)) r->delay = std::max(0.0f, seconds);
    return *this;
}

bool Tween::IsActive() const { return Find(mId) != nullptr; }

void Tween::Kill(bool complete) {
    Running* r = Find(mId);
    if (!r) return;
    std::function<void()> done;
    // If the object is gone, the completion is dropped even when `complete` is set.
    if (complete && r->object) {
        Place(*r, r->to);
        done = std::move(r->done);
    }
    const int id = mId;
    std::erase_if(S().running, [&](auto& x) { return x.id == id; });
    if (done) done();
}

}  // namespace Engine
