#include "web/WebViewNavigator.h"

#include <exception>

#include "platform/coroutines/Cancellation.h"
#include "platform/coroutines/Dispatcher.h"
#include "platform/log/Log.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Remember.h"

namespace webview {

namespace {

using platform::coroutines::Task;

void carryOut(const detail::NavigationEvent& event, IWebView& webView) {
    using Event = detail::NavigationEvent;
    if (event.is<Event::Back>()) {
        webView.goBack();
    } else if (event.is<Event::Forward>()) {
        webView.goForward();
    } else if (event.is<Event::Reload>()) {
        webView.reload();
    } else if (event.is<Event::StopLoading>()) {
        webView.stopLoading();
    } else if (auto* html = event.get_if<Event::LoadHtml>()) {
        webView.loadHtml(html->html, html->baseUrl, html->mimeType, html->encoding, html->historyUrl);
    } else if (auto* load = event.get_if<Event::LoadUrl>()) {
        webView.loadUrl(load->url, load->additionalHttpHeaders);
    } else if (auto* post = event.get_if<Event::PostUrl>()) {
        webView.postUrl(post->url, post->postData);
    } else if (auto* script = event.get_if<Event::EvaluateJavaScript>()) {
        platform::logging::log().i(
            [&] { return "Received NavigationEvent.EvaluateJavaScript: " + script->script; });
        webView.evaluateJavaScript(script->script, script->callback);
    }
}

}  // namespace

WebViewNavigator::WebViewNavigator(platform::coroutines::CoroutineScope coroutineScope)
    : coroutineScope_(std::move(coroutineScope)) {}

void WebViewNavigator::emit(NavigationEvent event) {
    // The task holds the stream, not the navigator, so a command still waiting to be taken stays
    // sound whatever happens to the navigator meanwhile. The emission is made here and only run
    // by the task: a lazy task does nothing until awaited, and the event then exists once, in it.
    coroutineScope_.launch([emission = navigationEvents_.emit(std::move(event))]() mutable { return std::move(emission); });
}

void WebViewNavigator::loadUrl(std::string url, HttpHeaders additionalHttpHeaders) {
    emit(NavigationEvent::LoadUrl{std::move(url), std::move(additionalHttpHeaders)});
}

void WebViewNavigator::loadHtml(std::string html, std::optional<std::string> baseUrl, std::optional<std::string> mimeType,
                                std::optional<std::string> encoding, std::optional<std::string> historyUrl) {
    emit(NavigationEvent::LoadHtml{std::move(html), std::move(baseUrl), std::move(mimeType), std::move(encoding),
                                   std::move(historyUrl)});
}

void WebViewNavigator::postUrl(std::string url, Bytes postData) {
    emit(NavigationEvent::PostUrl{std::move(url), std::move(postData)});
}

void WebViewNavigator::evaluateJavaScript(std::string script, Callback<std::string> callback) {
    emit(NavigationEvent::EvaluateJavaScript{std::move(script), std::move(callback)});
}

void WebViewNavigator::navigateBack() { emit(NavigationEvent::Back{}); }
void WebViewNavigator::navigateForward() { emit(NavigationEvent::Forward{}); }
void WebViewNavigator::reload() { emit(NavigationEvent::Reload{}); }
void WebViewNavigator::stopLoading() { emit(NavigationEvent::StopLoading{}); }

Task<void> WebViewNavigator::handleNavigationEvents(std::shared_ptr<IWebView> webView) {
    co_await platform::coroutines::switchTo(platform::coroutines::mainDispatcher());
    auto subscription = navigationEvents_.subscribe();
    while (true) {
        NavigationEvent event = co_await subscription.next();
        // An event taken after cancellation is not carried out.
        co_await platform::coroutines::ensureActive();
        try {
            carryOut(event, *webView);
        } catch (const std::exception& error) {
            // One failing command must not end the command channel of a live web view.
            platform::logging::log().e(
                [&] { return "NavigationEvent " + event.toString() + " failed: " + error.what(); });
        }
    }
}

Task<void> WebViewNavigatorHost::handleNavigationEvents(std::shared_ptr<WebViewNavigator> navigator,
                                                        std::shared_ptr<IWebView> webView) {
    // A frame of its own that holds the navigator for as long as its loop runs.
    co_await navigator->handleNavigationEvents(std::move(webView));
}

std::shared_ptr<WebViewNavigator> rememberWebViewNavigator(std::optional<platform::coroutines::CoroutineScope> coroutineScope,
                                                           std::source_location site) {
    std::shared_ptr<WebViewNavigator> navigator;
    platform::ui::group(site, [&] {
        if (!coroutineScope) {
            // A section of its own, so that passing a scope on some runs keeps the slots aligned.
            platform::ui::group(std::source_location::current(),
                                [&] { coroutineScope = platform::ui::rememberTaskScope(); });
        }
        const auto scope = *coroutineScope;
        navigator = platform::ui::remember(platform::ui::keys(scope),
                                           [&] { return std::make_shared<WebViewNavigator>(scope); });
    });
    return navigator;
}

}  // namespace webview
