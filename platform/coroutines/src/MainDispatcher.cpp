// The main dispatcher is one GSource on the default main context with a FIFO queue behind it:
// posting is a push plus, when the queue was empty, marking the source ready. An empty queue
// leaves the source unready (ready time -1), so an idle program never wakes the main loop.
// Each dispatch runs only the work queued before it began, so work that posts more work cannot
// starve the other sources. Used on the main context's thread only; nothing locks.
#include <glib.h>

#include <deque>
#include <exception>
#include <functional>
#include <string>

#include "platform/coroutines/Dispatcher.h"
#include "platform/coroutines/detail/Launch.h"
#include "platform/glib/Owned.h"
#include "platform/log/Log.h"

namespace platform::coroutines {

Dispatcher::~Dispatcher() = default;

namespace detail {
void reportEscapedException(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const CancellationException&) {
    } catch (const std::exception& error) {
        logging::log().e([&] { return std::string("Task failed: ") + error.what(); });
    } catch (...) {
        logging::log().e([] { return std::string("Task failed with a non-standard exception"); });
    }
}
}  // namespace detail

namespace {

class MainDispatcher final : public Dispatcher {
public:
    MainDispatcher() : source_(g_source_new(&sourceFuncs, sizeof(QueueSource))) {
        reinterpret_cast<QueueSource*>(source_.get())->owner = this;
        g_source_set_name(source_.get(), "platform::coroutines main dispatcher");
        g_source_set_ready_time(source_.get(), -1);
        g_source_attach(source_.get(), g_main_context_default());
    }
    MainDispatcher(const MainDispatcher&) = delete;
    MainDispatcher& operator=(const MainDispatcher&) = delete;
    ~MainDispatcher() override { g_source_destroy(source_.get()); }

    void dispatch(std::function<void()> work) override {
        queue_.push_back(std::move(work));
        if (queue_.size() == 1) g_source_set_ready_time(source_.get(), 0);
    }

private:
    struct QueueSource {
        GSource base;
        MainDispatcher* owner;
    };

    static gboolean dispatchSource(GSource* source, GSourceFunc, gpointer) {
        reinterpret_cast<QueueSource*>(source)->owner->runQueued();
        return G_SOURCE_CONTINUE;
    }

    void runQueued() {
        for (auto count = queue_.size(); count > 0 && !queue_.empty(); --count) {
            auto work = std::move(queue_.front());
            queue_.pop_front();
            try {
                work();
            } catch (...) {
                detail::reportEscapedException(std::current_exception());
            }
        }
        if (queue_.empty()) g_source_set_ready_time(source_.get(), -1);
    }

    static inline GSourceFuncs sourceFuncs = {nullptr, nullptr, &MainDispatcher::dispatchSource, nullptr, nullptr, nullptr};

    glib::Owned<GSource> source_;
    std::deque<std::function<void()>> queue_;
};

}  // namespace

Dispatcher& mainDispatcher() {
    static MainDispatcher dispatcher;
    return dispatcher;
}

}  // namespace platform::coroutines
