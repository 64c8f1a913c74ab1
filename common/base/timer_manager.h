#pragma once
// One-shot and repeating timers on a millisecond clock of the manager's own, advanced by Tick()
// (TimerRunner calls it every frame) from a real, unscaled stopwatch: game time scale and pauses
// do not touch it. Each Tick adds the whole milliseconds since the previous Tick (the fraction is
// dropped, so the clock runs slightly behind real time); the first Tick adds nothing.
//
// A timer is due `start` + 1 ms after the clock value of the last Tick; a repeating one is put
// back, `interval` after its previous due tick, before its action runs, so after a long frame it
// catches up by firing once per elapsed interval within one Tick. Timers due together fire in
// queue order (earlier due tick first; of equal ones, the later created first when nothing else
// is queued).
//
// AddTimer, DelTimer and Clear may be called from any thread: the id counter and the queue are
// guarded by one lock, which Tick never holds while an action runs.
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>

#include "common/base/keyed_priority_queue.h"
#include "common/base/timer_data.h"
#include "engine/core/context.h"

namespace Common::Base {

class TimerManager {
public:
    using Queue = KeyedPriorityQueue<uint32_t, std::shared_ptr<AbsTimerData>, uint64_t>;

    static uint32_t AddTimer(uint32_t start, int32_t interval, std::function<void()> handler) {
        auto p = std::make_shared<TimerData<>>();
        GetTimerData(*p, start, interval);
        p->SetAction(std::move(handler));
        return AddTimer(std::move(p));
    }
    template <class... Args>
    requires(sizeof...(Args) >= 1 && sizeof...(Args) <= 3) static uint32_t
        AddTimer(uint32_t start, int32_t interval, std::type_identity_t<std::function<void(Args...)>> handler,
                 Args... args) {
        auto p = std::make_shared<TimerData<Args...>>();
        GetTimerData(*p, start, interval);
        p->SetAction(std::move(handler));
        p->SetArgs(std::move(args)...);
        return AddTimer(std::move(p));
    }

    static void DelTimer(uint32_t timerId);
    static void Tick();
    static void Clear();

    // The manager clock in milliseconds.
    static uint64_t clock() { return S().unTick.load(std::memory_order_relaxed); }
    static int pendingCount();
    // Real seconds from the last Tick until the soonest timer is due; infinity with none pending.
    static double SecondsUntilDue();
    // Back to a clock at 0 with the stopwatch stopped and no timer pending (ids keep counting), as
    // after start-up; for hosts that restart the game in-process and for tests.
    static void Restart();

    // "H:MM:SS"-like: hours, minutes, seconds, each at least two digits ("100:00:00").
    static std::string GetTimeFmt(uint32_t second);
    // The local date-time of a Unix time stamp in seconds (decimal text), with the zone offset in
    // force at the epoch. std::invalid_argument / std::out_of_range for text that does not parse.
    static std::tm UnixConvertDate(const std::string& timeStamp);
    // Seconds since 1970-01-01 00:00:00 UTC.
    static int64_t UnixTime();

    static void UpdateServerTime(uint64_t servertime);
    static uint64_t GetServerTime();
    static bool IsServerTimeEnable() { return S().serverTimeEnable; }
    static void SetServerTimeEnable(bool enable) { S().serverTimeEnable = enable; }

private:
    static void GetTimerData(AbsTimerData& p, uint32_t start, int32_t interval);
    static uint32_t AddTimer(std::shared_ptr<AbsTimerData> p);
    static uint64_t StopwatchRestart();

    struct State {
        uint32_t nextTimerId = 0;
        Queue queue;
        std::mutex queueLock;
        bool stopWatchRunning = false;
        double stopWatchStart = 0;
        // 64 bits: a 32-bit millisecond clock wraps after 49.7 days and repeating timers would stop.
        std::atomic<uint64_t> unTick{0};  // read by AddTimer on any thread
        int64_t serverTimeSub = 0;
        bool serverTimeEnable = false;
    };
    static State& S() { return Engine::Context::Get<State>(); }
    ATELIER_CONTEXT_STATE(State, Timers);
};

}  // namespace Common::Base
