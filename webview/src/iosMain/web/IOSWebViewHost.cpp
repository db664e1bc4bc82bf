/*
 * Places a WKWebView in the UI through NativeView. A view factory creates and hooks up the web
 * view, and a release callback unhooks it. The observer and the delegate keeper are remembered
 * once per place. The factory and the release are remembered against keys, so they are rebuilt
 * only when those inputs change. For each view the factory runs first and the release later, and
 * the state's handle is set only between the two.
 */
#include "web/IOSWebViewHost.h"

#include "platform/ui/Composition.h"
#include "platform/ui/Remember.h"
#include "platform/ui/NativeView.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/WKWebViewConfiguration.h"
#include "web/ActualWebView.h"
#include "web/IOSWebView.h"
#include "web/WKNavigationDelegate.h"
#include "web/WKWebViewObserver.h"
#include "web/WebViewStateWriter.h"

namespace webview {

namespace host {

namespace {

using platform::webkit::WKWebView;
using ViewFactory = std::function<std::shared_ptr<platform::uikit::UIView>()>;
using ReleaseCallback = std::function<void(std::shared_ptr<platform::uikit::UIView>)>;

// The web view holds its navigation delegate weakly; this keeps the delegate of the view made at
// this place alive from installation until release, without the view owning it.
struct DelegateKeeper {
    // Set by the factory for each new view and reset by the release, so it holds at most the
    // current view's delegate.
    std::shared_ptr<webview::WKNavigationDelegate> delegate;
};

// Captures everything by value, so the factory can run after this composition pass has ended.
ViewFactory makeFactory(Callback<> onCreated, bool captureBackPresses, std::shared_ptr<WebViewState> state,
                        std::shared_ptr<WKWebViewObserver> observer, std::shared_ptr<WebViewNavigator> navigator,
                        std::shared_ptr<DelegateKeeper> keeper) {
    return [=]() -> std::shared_ptr<platform::uikit::UIView> {
        auto configuration = platform::webkit::WKWebViewConfiguration::init();
        // Lets media play inside the page instead of only in full screen.
        configuration->setAllowsInlineMediaPlayback(true);
        auto webView = WKWebView::initWithFrame(platform::uikit::CGRectZero, configuration);
        // Runs once the view exists, before it is configured or hooked up.
        onCreated();
        // captureBackPresses controls both touch input and swipe navigation; false turns off both.
        webView->setUserInteractionEnabled(captureBackPresses);
        webView->setAllowsBackForwardNavigationGestures(captureBackPresses);
        // The user agent is read from the settings once, when the view is made.
        webView->setCustomUserAgent(state->webSettings().customUserAgentString());
        // Registers the observer for each key path in observedKeyPaths, the same list the release
        // removes.
        addObservers(*webView, observer, observedKeyPaths());
        // A new delegate for each view, holding the same state and navigator as the observer.
        keeper->delegate = std::make_shared<webview::WKNavigationDelegate>(state, navigator);
        webView->setNavigationDelegate(keeper->delegate);
        // Last, so that no request made through the handle starts before the view is hooked up.
        WebViewStateWriter::setWebView(*state, std::make_shared<webview::IOSWebView>(webView));
        return webView;
    };
}

// Undoes the factory's hook-ups, then runs onDispose last.
ReleaseCallback makeRelease(std::shared_ptr<WebViewState> state, std::shared_ptr<WKWebViewObserver> observer,
                            Callback<> onDispose, std::shared_ptr<DelegateKeeper> keeper) {
    return [=](const std::shared_ptr<platform::uikit::UIView>& view) {
        // Clears the handle first, so no command goes through the adapter while the view is being
        // unhooked.
        WebViewStateWriter::setWebView(*state, nullptr);
        // A view that is not a WKWebView skips unhooking, but the delegate is still dropped and
        // onDispose still runs.
        auto webView = std::dynamic_pointer_cast<WKWebView>(view);
        if (webView) {
            removeObservers(*webView, observer, observedKeyPaths());
            webView->setNavigationDelegate({});
        }
        // The view held the delegate only weakly, so this drops the last strong reference the host
        // holds.
        keeper->delegate.reset();
        onDispose();
    };
}

}  // namespace

// Built once on first use; add and remove both walk this same list in the same order.
const std::vector<std::string>& observedKeyPaths() {
    static const std::vector<std::string> keyPaths = {"estimatedProgress", "title", "URL", "canGoBack", "canGoForward"};
    return keyPaths;
}

// The host's composable, wrapped in a group for its call site.
void IOSWebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier, bool captureBackPresses,
                std::shared_ptr<WebViewNavigator> navigator, Callback<> onCreated, Callback<> onDispose,
                std::source_location site) {
    platform::ui::group(site, [&] {
        // Remembered without keys, so it is made once for this place with the first run's state
        // and navigator.
        auto& observer = platform::ui::remember([&] { return std::make_shared<WKWebViewObserver>(state, navigator); });
        // One keeper per place, shared by the factory and the release that are built at this
        // place.
        auto& keeper = platform::ui::remember([] { return std::make_shared<DelegateKeeper>(); });
        // Rebuilt whenever any of these keys differs from the previous run; otherwise the stored
        // factory is reused.
        auto& factory =
            platform::ui::remember(platform::ui::keys(onCreated, captureBackPresses, state, observer, navigator), [&] {
                return makeFactory(onCreated, captureBackPresses, state, observer, navigator, keeper);
            });
        // Keyed on the inputs the release uses, apart from the keeper, which stays fixed for the
        // place.
        auto& onRelease = platform::ui::remember(platform::ui::keys(state, observer, onDispose),
                                                 [&] { return makeRelease(state, observer, onDispose, keeper); });
        // Gets the view from the factory and hands it to onRelease when it is released.
        platform::ui::NativeView(factory, modifier, onRelease);
    });
}

}  // namespace host

// The platform's back for the common WebView front. Each argument is forwarded to host::IOSWebView
// inside a group for the caller's site.
void ActualWebView(std::shared_ptr<WebViewState> state, platform::ui::Modifier modifier, bool captureBackPresses,
                   std::shared_ptr<WebViewNavigator> navigator, Callback<> onCreated, Callback<> onDispose,
                   std::source_location site) {
    platform::ui::group(site, [&] {
        host::IOSWebView(std::move(state), std::move(modifier), captureBackPresses, std::move(navigator),
                         std::move(onCreated), std::move(onDispose));
    });
}

}  // namespace webview
