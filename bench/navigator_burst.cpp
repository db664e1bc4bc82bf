// Commands issued in one burst, before the main loop runs again, then carried out in order by a
// listening event loop: each command's task waits for the loop to take the one before it, so the
// burst leaves every one of them pending at once. Time per command must not grow with the burst.
//
// Measured twice: on pages the allocator keeps from an earlier burst (the runtime's own cost), and
// on fresh pages (freed memory handed back between bursts), where first touching the memory the
// pending commands hold adds a cost per page that a virtual machine can make larger than the rest.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <malloc.h>
#include <sys/resource.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/coroutines/CoroutineScope.h"
#include "platform/coroutines/testing/RunLoop.h"
#include "web/WebViewNavigator.h"
#include "webview/testing/RecordingWebView.h"

namespace {

using platform::coroutines::CoroutineScope;
using platform::coroutines::testing::runUntilIdle;
using webview::WebViewNavigator;
using webview::WebViewNavigatorHost;
using webview::testing::RecordingWebView;


long pageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// One navigator with its loop listening; the burst and its carrying out are what a run times.
class Burst {
public:
    explicit Burst(std::int64_t commands)
        : navigator_(std::make_shared<WebViewNavigator>(commandScope_)), webView_(std::make_shared<RecordingWebView>()) {
        webView_->calls.reserve(commands);
        loopScope_.launch([navigator = navigator_, webView = webView_] {
            return WebViewNavigatorHost::handleNavigationEvents(navigator, webView);
        });
        runUntilIdle();
    }
    ~Burst() {
        commandScope_.cancel();
        loopScope_.cancel();
        runUntilIdle();
    }
    Burst(const Burst&) = delete;
    Burst& operator=(const Burst&) = delete;

    void run(const std::vector<std::string>& urls) {
        for (const auto& url : urls) navigator_->loadUrl(url, {});
        while (webView_->calls.size() < urls.size()) g_main_context_iteration(g_main_context_default(), FALSE);
    }

    bool carriedOutInOrder(const std::vector<std::string>& urls) const {
        for (std::size_t i = 0; i < urls.size(); ++i)
            if (webView_->calls[i] != "loadUrl " + urls[i] + " {}") return false;
        return true;
    }

private:
    CoroutineScope commandScope_ = CoroutineScope::create();
    CoroutineScope loopScope_ = CoroutineScope::create();
    std::shared_ptr<WebViewNavigator> navigator_;
    std::shared_ptr<RecordingWebView> webView_;
};

void burstOfCommands(benchmark::State& state, bool freshPages) {
    // Freed memory stays with the allocator; only the fresh-pages runs hand it back.
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    const auto commands = state.range(0);
    std::vector<std::string> urls;
    urls.reserve(commands);
    for (std::int64_t i = 0; i < commands; ++i) urls.push_back("https://example.test/" + std::to_string(i));
    if (freshPages)
        malloc_trim(0);
    else
        Burst(commands).run(urls);

    bool inOrder = true;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto burst = std::make_unique<Burst>(commands);
        const long faultsBefore = pageFaults();
        state.ResumeTiming();

        burst->run(urls);

        state.PauseTiming();
        faults += pageFaults() - faultsBefore;
        inOrder = inOrder && burst->carriedOutInOrder(urls);
        burst.reset();
        if (freshPages) malloc_trim(0);
        state.ResumeTiming();
    }
    if (!inOrder) state.SkipWithError("the commands were not carried out in the order they were issued");
    state.SetItemsProcessed(state.iterations() * commands);
    state.counters["per_command"] = benchmark::Counter(
        static_cast<double>(commands), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["page_faults_per_command"] =
        static_cast<double>(faults) / static_cast<double>(state.iterations() * commands);
}

void sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgName("commands")->Unit(benchmark::kMillisecond);
    for (std::int64_t commands : {10'000, 30'000, 100'000, 300'000, 1'000'000}) benchmark->Arg(commands);
}

BENCHMARK_CAPTURE(burstOfCommands, reused_pages, false)->Apply(sizes);
BENCHMARK_CAPTURE(burstOfCommands, fresh_pages, true)->Apply(sizes);

}  // namespace
