/*
 * Keeps a millisecond clock and a queue of timers ordered by due tick. A new record gets its id
 * and due tick in GetTimerData and is queued by the private AddTimer; Tick advances the clock,
 * takes out what is due, puts repeating timers back and runs the actions. The queue and the id
 * counter are touched only under queueLock, while the clock is atomic. The remaining functions
 * convert time stamps and estimate the server's time.
 */
#include "common/base/timer_manager.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/time.h"

namespace Common::Base {

void TimerManager::GetTimerData(AbsTimerData& p, uint32_t start, int32_t interval) {
    p.SetNInterval(interval);
    {
        std::lock_guard lock(S().queueLock);
        p.SetNTimerId(++S().nextTimerId);
    }
    // With the clock at 5000, a start of 200 is due at 5201. The sum is made in 64 bits, so a
    // large start cannot wrap.
    const uint64_t due = uint64_t(start) + S().unTick.load(std::memory_order_relaxed) + 1u;
    p.SetUnNextTick(due);
}

uint32_t TimerManager::AddTimer(std::shared_ptr<AbsTimerData> p) {
    // Read before the move below leaves p empty.
    const uint32_t id = p->NTimerId();
    const uint64_t due = p->UnNextTick();
    std::lock_guard lock(S().queueLock);
    S().queue.Enqueue(id, std::move(p), due);
    return id;
}

void TimerManager::DelTimer(uint32_t timerId) {
    std::lock_guard lock(S().queueLock);
    S().queue.Remove(timerId);
}

void TimerManager::Clear() {
    std::lock_guard lock(S().queueLock);
    S().queue.Clear();
}

int TimerManager::pendingCount() {
    std::lock_guard lock(S().queueLock);
    return S().queue.Count();
}

double TimerManager::SecondsUntilDue() {
    std::lock_guard lock(S().queueLock);
    if (S().queue.Count() == 0) return std::numeric_limits<double>::infinity();
    const uint64_t due = S().queue.Peek()->UnNextTick(), now = S().unTick.load(std::memory_order_relaxed);
    // Both ticks are unsigned, so an overdue timer (due 900, now 1000) must be caught before
    // subtracting or the wait would wrap to a huge number.
    return due > now ? double(due - now) / 1000.0 : 0.0;
}

void TimerManager::Restart() {
    std::lock_guard lock(S().queueLock);
    S().queue.Clear();
    // A stopped stopwatch makes the next Tick add 0, so time from before the restart never reaches
    // the new clock.
    S().stopWatchRunning = false;
    S().unTick = 0;
}

uint64_t TimerManager::StopwatchRestart() {
    const double now = Engine::Time::realtimeSinceStartupAsDouble();
    uint64_t elapsed = 0;
    if (S().stopWatchRunning) {
        // The epsilon keeps a step of exactly 1 ms (0.001 s, not exact in binary) from reading 0.
        const double ms = std::floor((now - S().stopWatchStart) * 1000.0 + 1e-6);
        elapsed = ms > 0 ? uint64_t(ms) : 0u;
    }
    S().stopWatchStart = now;
    S().stopWatchRunning = true;
    return elapsed;
}

void TimerManager::Tick() {
    // The clock is stored before any action runs, so a timer added by an action is due at now + 1
    // or later and waits for a later Tick.
    const uint64_t now = S().unTick.load(std::memory_order_relaxed) + StopwatchRestart();
    S().unTick.store(now, std::memory_order_relaxed);
    for (;;) {
        std::shared_ptr<AbsTimerData> data;
        {
            // Peek and dequeue under one hold: a DelTimer from another thread can neither lose a
            // due timer nor see a deleted one fire.
            std::lock_guard lock(S().queueLock);
            if (S().queue.Count() == 0) break;
            data = S().queue.Peek();
            if (data->UnNextTick() > now) break;
            S().queue.Dequeue();
            // An interval of 0 or less is one-shot. With interval 100, due 1000 and now 1250, the
            // timer fires for 1000, 1100 and 1200 and stays queued for 1300. Being queued again
            // already, it can be deleted by its own action.
            if (data->NInterval() > 0) {
                data->SetUnNextTick(data->UnNextTick() + uint64_t(data->NInterval()));
                S().queue.Enqueue(data->NTimerId(), data, data->UnNextTick());
            }
        }
        // Runs unlocked because the action may call AddTimer or DelTimer, which take the same
        // non-recursive mutex.
        data->DoAction();
    }
}

std::string TimerManager::GetTimeFmt(uint32_t second) {
    const uint32_t hours = second / 3600;
    const uint32_t minutes = second % 3600 / 60;
    const uint32_t seconds = second % 3600 % 60;
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

std::tm TimerManager::UnixConvertDate(const std::string& timeStamp) {
    // from_chars takes a '-' but not a '+': one leading '+' is the sign of a positive stamp.
    std::string_view digits(timeStamp);
    if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+') digits.remove_prefix(1);
    // Seven zeros turn seconds into ticks as text: "5" becomes 50000000. Empty text becomes
    // "0000000" and so means the epoch, and stamps beyond about 922 billion seconds are out of
    // range.
    const std::string text = std::string(digits) + "0000000";
    int64_t ticks = 0;  // 100-nanosecond units
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), ticks);
    if (ec == std::errc::result_out_of_range) throw std::out_of_range("time stamp out of range: " + timeStamp);
    if (ec != std::errc() || end != text.data() + text.size())
        throw std::invalid_argument("time stamp is not a decimal integer: " + timeStamp);

    // The local epoch: the zone offset in force at 1970-01-01, not at the resulting date.
    const std::time_t epoch = 0;
    std::tm local{};
    localtime_r(&epoch, &local);
    const int64_t offset = local.tm_gmtoff;
    // The offset is added first and the sum split as UTC: stamp 0 in a zone at +3600 gives
    // 01:00:00.
    const std::time_t t = std::time_t(offset + ticks / 10000000);
    std::tm out{};
    gmtime_r(&t, &out);
    out.tm_isdst = 0;
    out.tm_gmtoff = offset;
    return out;
}

namespace {
double UnixMillisecondsNow() {
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

int64_t TimerManager::UnixTime() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void TimerManager::UpdateServerTime(uint64_t servertime) {
    // Local minus server time: local 10000 and server 9400 store 600, which GetServerTime takes
    // off the current clock again.
    S().serverTimeSub = int64_t(UnixMillisecondsNow() - double(servertime));
    S().serverTimeEnable = true;
}

uint64_t TimerManager::GetServerTime() { return uint64_t(UnixMillisecondsNow() - double(S().serverTimeSub)); }

}  // namespace Common::Base
