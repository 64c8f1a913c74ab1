#pragma once
// Runs a function once after a delay in seconds of game time, from a routine on the Delay object
// (a scene-surviving singleton): never inside Call itself, always on a later frame. A function that
// fails ends its own routine only. ClearAllActions cancels every pending call.
#include <functional>
#include <utility>

#include "common/base/callback.h"
#include "common/base/singleton.h"
#include "engine/core/routine.h"

namespace Common::Base {

class Delay : public MonoSingleton<Delay> {
public:
    void Call(std::function<void()> action, float delay) { StartCoroutine(delayAction(delay, std::move(action))); }
    template <class T>
    void Call(Callback<T> callback, float delay, T param) {
        StartCoroutine(delayAction(delay, std::move(callback), std::move(param)));
    }
    template <class T, class U>
    void Call(Callback<T, U> callback, float delay, T param1, U param2) {
        StartCoroutine(delayAction(delay, std::move(callback), std::move(param1), std::move(param2)));
    }

    void ClearAllActions() { StopAllCoroutines(); }

private:
    static Engine::Routine delayAction(float delay, std::function<void()> action) {
        co_await Engine::WaitForSeconds(delay);
        action();
    }
    template <class T>
    static Engine::Routine delayAction(float delay, Callback<T> callback, T param) {
        co_await Engine::WaitForSeconds(delay);
        callback(param);
    }
    template <class T, class U>
    static Engine::Routine delayAction(float delay, Callback<T, U> callback, T param1, U param2) {
        co_await Engine::WaitForSeconds(delay);
        callback(param1, param2);
    }
};

}  // namespace Common::Base
