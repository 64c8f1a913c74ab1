// The foundation's hot paths, each beside a reference measured in the same run; the ratios are
// printed at the end. On a busy machine run with --benchmark_repetitions=5: ratios then use medians.
#include <benchmark/benchmark.h>

#include "bench/support/ratio_reporter.h"

#include <cstdio>
#include <functional>
#include <map>
#include <queue>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/base/keyed_priority_queue.h"
#include "common/base/messenger.h"
#include "common/base/timer_manager.h"
#include "engine/core/log.h"

using Common::Base::KeyedPriorityQueue;
using Common::Event::Messenger;

namespace {

// Times a message broadcast, a keyed priority queue and a timer tick, each beside plainer code
// doing comparable work or beside itself at another size. Each benchmark prepares its data before
// the timed loop, and the queue pairs draw theirs from one seeded generator, so both sides see
// identical input. The messenger and the timer manager are used through static calls, so their
// benchmarks tidy up after the loop. The reporter receives all runs first, and main then looks up
// pairs by benchmark name to print the ratios.
int gCounter = 0;
void Count() { ++gCounter; }

// --- event bus -----------------------------------------------------------------------------------

void BM_DirectCall(benchmark::State& state) {
    const int n = int(state.range(0));
    // Each call goes through a std::function, so the reference pays for an indirect call as a
    // stored listener would, but not for finding the listeners by name.
    std::vector<std::function<void()>> calls(size_t(n), [] { ++gCounter; });
    for (auto _ : state) {
        for (auto& f : calls) f();
        benchmark::DoNotOptimize(gCounter);
    }
}
BENCHMARK(BM_DirectCall)->Arg(1)->Arg(100);

void BM_MessengerBroadcast(benchmark::State& state) {
    const int n = int(state.range(0));
    const std::string name = "BENCH_" + std::to_string(n);
    for (int i = 0; i < n; ++i) Messenger::AddListener(name, Callback<>(&Count));
    for (auto _ : state) {
        Messenger::Broadcast(name);
        benchmark::DoNotOptimize(gCounter);
    }
    // The library may call this function several times while it settles on an iteration count, and
    // each call adds n listeners again, so the cleanup belongs here, outside the timed loop.
    Messenger::Cleanup();
}
BENCHMARK(BM_MessengerBroadcast)->Arg(1)->Arg(100);

// --- keyed priority queue ------------------------------------------------------------------------

std::vector<std::pair<unsigned long long, unsigned>> Entries(size_t n) {
    // The fixed seed gives the same entries on every call, which keeps compared benchmarks on
    // equal data.
    std::mt19937_64 rng(42);
    std::vector<std::pair<unsigned long long, unsigned>> out;
    // Keys run from 1 to n without repeats, while priorities lie in 0 to 999999 and may repeat.
    // The priority comes first in the pair, so std::pair orders by it and uses the key only for
    // ties.
    for (size_t i = 0; i < n; ++i) out.emplace_back(rng() % 1000000, unsigned(i + 1));
    return out;
}

void BM_StdPriorityQueuePushPop(benchmark::State& state) {
    const auto entries = Entries(size_t(state.range(0)));
    using Pair = std::pair<unsigned long long, unsigned>;
    for (auto _ : state) {
        // std::greater turns the default max-heap into one that yields the smallest priority
        // first. Building and destroying the queue is part of the timed work, as it is in the
        // keyed benchmark.
        std::priority_queue<Pair, std::vector<Pair>, std::greater<Pair>> queue;
        for (const auto& e : entries) queue.push(e);
        // The sum only keeps the popped keys in use. For 100000 entries it would be 5000050000,
        // which wraps harmlessly in a 32-bit unsigned.
        unsigned sum = 0;
        while (!queue.empty()) {
            sum += queue.top().second;
            queue.pop();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_StdPriorityQueuePushPop)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeyedPriorityQueuePushPop(benchmark::State& state) {
    const auto entries = Entries(size_t(state.range(0)));
    for (auto _ : state) {
        KeyedPriorityQueue<unsigned, unsigned, unsigned long long> queue;
        for (const auto& [priority, key] : entries) queue.Enqueue(key, key, priority);
        unsigned sum = 0;
        while (queue.Count() > 0) sum += queue.Dequeue();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_KeyedPriorityQueuePushPop)->Arg(100000)->Unit(benchmark::kMillisecond);

// Removal by key written as a scan of the heap slots, as a reference for the indexed removal.
class ScanningHeap {
public:
    struct Node {
        unsigned key;
        unsigned long long priority;
    };
    // Larger or equal parents move down one level until the new node's slot is found, then the
    // node is written once. Adding priority 3 to a heap holding 5 moves the 5 to slot 2 and puts
    // the 3 in slot 1.
    void Enqueue(unsigned key, unsigned long long priority) {
        heap.push_back({key, priority});
        size_t i = heap.size() - 1;
        while (i > 1 && priority <= heap[i / 2].priority) {
            heap[i] = heap[i / 2];
            i /= 2;
        }
        heap[i] = {key, priority};
    }
    // Finds the key by walking the slots, so the cost grows with the size of the heap; an absent
    // key changes nothing.
    void Remove(unsigned key) {
        size_t i = 1;
        while (i < heap.size() && heap[i].key != key) ++i;
        if (i == heap.size()) return;
        std::swap(heap[i], heap.back());
        heap.pop_back();
        // The removed node was the last one, so no other node has moved and the order still holds.
        if (i >= heap.size()) return;
        // The node moved in from the end may come from another branch and be smaller than its new
        // parent. With priorities 1, 10, 2, 11, 12, 3, 4, removing the 11 puts the 4 below the 10,
        // so it has to rise to slot 2.
        if (i > 1 && !(heap[i / 2].priority <= heap[i].priority)) {
            while (i > 1 && heap[i].priority <= heap[i / 2].priority) {
                std::swap(heap[i], heap[i / 2]);
                i /= 2;
            }
            return;
        }
        for (;;) {
            size_t best = i;
            const size_t l = 2 * i, r = l + 1;
            if (l < heap.size() && heap[l].priority <= heap[i].priority) best = l;
            // Comparing with best rather than with i picks the smaller of the two children, so the
            // one swapped up can stand above its sibling.
            if (r < heap.size() && heap[r].priority <= heap[best].priority) best = r;
            if (best == i) return;
            std::swap(heap[i], heap[best]);
            i = best;
        }
    }
    // Slot 0 is a filler that is never compared, so the root is slot 1, the parent of i is i / 2
    // and its children are 2i and 2i + 1.
    std::vector<Node> heap{Node{0, 0}};
};

// One removal by key and the re-insertion that keeps the size at n.
void BM_KeyedPriorityQueueRemove(benchmark::State& state) {
    const auto entries = Entries(size_t(state.range(0)));
    KeyedPriorityQueue<unsigned, unsigned, unsigned long long> queue;
    for (const auto& [priority, key] : entries) queue.Enqueue(key, key, priority);
    std::mt19937 rng(7);
    for (auto _ : state) {
        // Every removed key is put back before the next pick, so the chosen key is always present.
        // The scanning benchmark uses the same seed and so removes the same sequence.
        const auto& [priority, key] = entries[rng() % entries.size()];
        benchmark::DoNotOptimize(queue.Remove(key));
        queue.Enqueue(key, key, priority);
    }
}
BENCHMARK(BM_KeyedPriorityQueueRemove)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_ScanningHeapRemove(benchmark::State& state) {
    const auto entries = Entries(size_t(state.range(0)));
    ScanningHeap heap;
    for (const auto& [priority, key] : entries) heap.Enqueue(key, priority);
    std::mt19937 rng(7);
    for (auto _ : state) {
        const auto& [priority, key] = entries[rng() % entries.size()];
        heap.Remove(key);
        heap.Enqueue(key, priority);
        benchmark::DoNotOptimize(heap.heap.data());
    }
}
BENCHMARK(BM_ScanningHeapRemove)->Arg(1000)->Arg(10000)->Arg(100000);

// --- timers --------------------------------------------------------------------------------------

// A Tick that fires nothing, with n timers pending far in the future (n = 0 is the reference).
void BM_TimerTickNoneDue(benchmark::State& state) {
    using Common::Base::TimerManager;
    TimerManager::Restart();
    for (int i = 0; i < state.range(0); ++i) TimerManager::AddTimer(1000000000u, 0, [] {});
    for (auto _ : state) TimerManager::Tick();
    TimerManager::Restart();
}
BENCHMARK(BM_TimerTickNoneDue)->Arg(0)->Arg(100000);

// Prints "<name> / <reference> = ratio" for each measured pair.
}  // namespace

int main(int argc, char** argv) {
    Engine::Log::SetEcho(false);
    benchmark::Initialize(&argc, argv);
    BenchSupport::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    struct Pair {
        std::string name, reference;
        double target = 0;
    };
    // Names must match the registered ones, with the argument after the slash. For removals at ten
    // times the size, a linear cost gives a ratio near 10, a logarithmic one about 1.3 (13.3 / 10
    // levels from 1000 to 10000).
    const std::vector<Pair> pairs{
        {"BM_MessengerBroadcast/1", "BM_DirectCall/1", 3.0},
        {"BM_MessengerBroadcast/100", "BM_DirectCall/100"},
        {"BM_KeyedPriorityQueuePushPop/100000", "BM_StdPriorityQueuePushPop/100000", 2.0},
        {"BM_KeyedPriorityQueueRemove/10000", "BM_KeyedPriorityQueueRemove/1000"},
        {"BM_KeyedPriorityQueueRemove/100000", "BM_KeyedPriorityQueueRemove/10000"},
        {"BM_ScanningHeapRemove/10000", "BM_ScanningHeapRemove/1000"},
        {"BM_ScanningHeapRemove/100000", "BM_ScanningHeapRemove/10000"},
        {"BM_ScanningHeapRemove/100000", "BM_KeyedPriorityQueueRemove/100000"},
        {"BM_TimerTickNoneDue/100000", "BM_TimerTickNoneDue/0"},
    };
    for (const auto& p : pairs) reporter.PrintRatio(p.name, p.reference, p.target);
    benchmark::Shutdown();
    return 0;
}
