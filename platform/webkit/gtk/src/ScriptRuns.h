#pragma once
// The scripts sent to one view's web process and not answered yet. Each completion runs exactly
// once: with WebKit's answer, or with the web-content-process-terminated error when the process ends
// first (WebKit's late answer is then dropped). Until a load brings a web process back, a script gets
// that error without asking WebKit, which would only call its result unsupported.
#include <memory>
#include <string>

#include <webkit/webkit.h>

#include "platform/glib/Owned.h"
#include "platform/webkit/WebEngine.h"

namespace platform::webkit::gtk {

class ScriptRuns {
public:
    explicit ScriptRuns(WebKitWebView* view);
    // WebKit's calls still under way are cancelled; their completions get the terminated error, as the
    // engine ends a web process that a released view leaves with scripts pending.
    ~ScriptRuns();
    ScriptRuns(const ScriptRuns&) = delete;
    ScriptRuns& operator=(const ScriptRuns&) = delete;

    void evaluate(const std::string& script, WebEngine::JavaScriptCompletion completion);
    bool pending() const;

    // The web process is gone: the pending completions get the error on the next main-loop turn.
    void webProcessEnded();
    // A load brings a web process back.
    void webProcessComing();

private:
    struct Book;
    struct Call;
    WebKitWebView* view_;
    glib::Owned<GCancellable> cancellable_;
    std::shared_ptr<Book> book_;
};

}  // namespace platform::webkit::gtk
