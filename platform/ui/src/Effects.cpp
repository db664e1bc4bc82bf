/*
 * Ties coroutine work to a place in the composition. EffectTask remembers an Effect under its
 * keys; the Effect launches the block on the main dispatcher once remembered and cancels that job
 * when forgotten or destroyed. rememberTaskScope remembers a PlaceScope whose scope is cancelled
 * in the same two cases, so work launched in it ends when the place leaves.
 */
#include "platform/ui/Effects.h"

#include "platform/coroutines/CoroutineScope.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Remember.h"

namespace platform::ui {

namespace {

// The task starts on remember, not on creation: a place that never gets applied starts nothing.
class Effect final : public RememberObserver {
public:
    explicit Effect(std::function<coroutines::Task<void>()> block) : block_(std::move(block)) {}
    ~Effect() override { stop(); }
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    void onRemembered() override {
        // A new scope and job are made on each remember; the lambda copies block_ so the running
        // task holds its own callable.
        job_ = coroutines::CoroutineScope::create(coroutines::mainDispatcher()).launch(
            [block = block_] { return block(); });
    }
    void onForgotten() override { stop(); }

private:
    void stop() {
        // An Effect that was never remembered has no job, so there is nothing to cancel.
        if (job_) job_->cancel(placeLeftReason);
    }

    std::function<coroutines::Task<void>()> block_;
    std::shared_ptr<coroutines::Job> job_;
};

class PlaceScope final : public RememberObserver {
public:
    PlaceScope() : scope_(coroutines::CoroutineScope::create(coroutines::mainDispatcher())) {}
    ~PlaceScope() override { scope_.cancel(placeLeftReason); }
    PlaceScope(const PlaceScope&) = delete;
    PlaceScope& operator=(const PlaceScope&) = delete;

    // Cancelling on forget as well as in the destructor stops the place's work as soon as it
    // leaves, even while this observer still exists.
    void onForgotten() override { scope_.cancel(placeLeftReason); }
    const coroutines::CoroutineScope& scope() const { return scope_; }

private:
    coroutines::CoroutineScope scope_;
};

}  // namespace

void EffectTask(Keys keys, std::function<coroutines::Task<void>()> block, std::source_location site) {
    group(site, [&] { remember(std::move(keys), [&] { return Effect(std::move(block)); }); });
}

coroutines::CoroutineScope rememberTaskScope() {
    return remember([] { return PlaceScope(); }).scope();
}

}  // namespace platform::ui
