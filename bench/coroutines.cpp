// Costs of the coroutine runtime on the real main loop: a value's trip from emit to a listener
// (the sender waits for the listener each time, as the navigator's commands do), and a launch.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdint>
#include <vector>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/SharedStream.h"
#include "platform/coroutines/testing/RunLoop.h"

namespace {

using namespace platform::coroutines;
using platform::coroutines::testing::runUntilIdle;

// Each step runs one non-blocking iteration of the default context, so the wait spins rather than
// sleeping in poll. The counter is taken by reference, so each pass sees the listener's latest
// increment.
void iterateUntil(const std::int64_t& counter, std::int64_t target) {
    while (counter < target) g_main_context_iteration(g_main_context_default(), FALSE);
}


void emitToDelivery(benchmark::State& state) {
    const auto listenerCount = static_cast<int>(state.range(0));
    auto scope = CoroutineScope::create();
    SharedStream<std::int64_t> stream(1, 0, Overflow::Suspend);
    std::vector<std::int64_t> received(listenerCount, 0);
    for (auto& count : received) {
        scope.launch([&stream, &count]() -> Task<void> {
            auto subscription = stream.subscribe();
            while (true) {
                co_await subscription.next();
                ++count;
            }
        });
    }
    // Lets every listener coroutine reach its subscription before the emitter is launched, so no
    // listener starts after the first value.
    runUntilIdle();
    // The emitter never ends on its own; only scope.cancel() below stops it.
    scope.launch([&stream]() -> Task<void> {
        for (std::int64_t value = 0;; ++value) co_await stream.emit(value);
    });
    std::int64_t delivered = 0;
    // One iteration is one value delivered to every listener. With 2 listeners, iteration 3 spins
    // until both counts reach 3.
    for (auto _ : state) {
        ++delivered;
        for (const auto& count : received) iterateUntil(count, delivered);
    }
    // Cancels the endless emitter and listener loops, then runs the loop so they unwind while
    // stream and received are still alive.
    scope.cancel();
    runUntilIdle();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(emitToDelivery)->Arg(1)->Arg(2)->ArgName("listeners");

void launchAndRun(benchmark::State& state) {
    auto scope = CoroutineScope::create();
    std::int64_t ran = 0;
    std::int64_t launched = 0;
    for (auto _ : state) {
        scope.launch([&ran]() -> Task<void> {
            ++ran;
            co_return;
        });
        // Drains the queued tasks every 1024 launches so pending coroutines do not pile up. With
        // 3000 iterations it drains at 1024 and 2048, and the last 952 run after the loop.
        if (++launched % 1024 == 0) runUntilIdle();
    }
    runUntilIdle();
    // Keeps the increments to ran from being optimized away.
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(launchAndRun);

}  // namespace
