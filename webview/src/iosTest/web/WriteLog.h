#pragma once
// Records, in one list, every change of the followed state fields as "name=value" (and, if asked,
// the log lines among them), so that the order of a callback's writes shows. A write equal to the
// held value is no change and is not listed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/log/testing/CapturedLog.h"
#include "platform/ui/State.h"
#include "web/WebViewNavigator.h"
#include "web/WebViewState.h"

namespace webview::testing {

class WriteLog {
public:
    void follow(std::string name, std::function<std::string()> read) {
        followers_.push_back(std::make_unique<Follower>(*this, std::move(name), std::move(read)));
    }
    // Every field that the navigation delegate and the property observer write.
    void followAll(const WebViewState& state, const WebViewNavigator& navigator) {
        follow("loadingState", [&state] { return state.loadingState().toString(); });
        follow("lastLoadedUrl", [&state] { return values::textOf(state.lastLoadedUrl()); });
        follow("pageTitle", [&state] { return values::textOf(state.pageTitle()); });
        follow("errors", [&state] {
            std::string text;
            for (const auto& error : state.errorsForCurrentRequest()) text += (text.empty() ? "" : ", ") + error.toString();
            return "[" + text + "]";
        });
        follow("canGoBack", [&navigator] { return values::textOf(navigator.canGoBack()); });
        follow("canGoForward", [&navigator] { return values::textOf(navigator.canGoForward()); });
    }

    // Lists the lines logged from now on among the changes, each as "log <message>" before the
    // change that followed it; takeLogLines() lists those logged since the last change.
    void interleave(const platform::logging::testing::CapturedLog& log) {
        capturedLog_ = &log;
        logged_ = log.messages().size();
    }
    void takeLogLines() {
        if (!capturedLog_) return;
        const auto messages = capturedLog_->messages();
        for (; logged_ < messages.size(); ++logged_) entries.push_back("log " + messages[logged_]);
    }

    std::vector<std::string> entries;

private:
    class Follower final : public platform::ui::detail::StateReader {
    public:
        Follower(WriteLog& log, std::string name, std::function<std::string()> read)
            : log_(log), name_(std::move(name)), read_(std::move(read)) {
            auto* previous = platform::ui::detail::exchangeCurrentReader(this);
            read_();
            platform::ui::detail::exchangeCurrentReader(previous);
        }
        void onStateChanged() override {
            auto* previous = platform::ui::detail::exchangeCurrentReader(nullptr);
            log_.takeLogLines();
            log_.entries.push_back(name_ + "=" + read_());
            platform::ui::detail::exchangeCurrentReader(previous);
        }

    private:
        WriteLog& log_;
        std::string name_;
        std::function<std::string()> read_;
    };

    std::vector<std::unique_ptr<Follower>> followers_;
    const platform::logging::testing::CapturedLog* capturedLog_ = nullptr;
    std::size_t logged_ = 0;
};

}  // namespace webview::testing
