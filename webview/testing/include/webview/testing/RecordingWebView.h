/*
 * Appends each call's name and arguments as text to the public calls list, in call order, for a
 * test to compare with expected lines. Arguments are turned into text by values::textOf. Nothing
 * is loaded or navigated, and both history queries report false.
 */
#pragma once
// A web view handle that records every contract call as one line of text.
#include <string>
#include <vector>

#include "web/IWebView.h"

namespace webview::testing {

class RecordingWebView : public IWebView {
public:
    std::vector<std::string> calls;
    std::vector<Callback<std::string>> scriptCallbacks;

    // The comma operator records the query first and then yields false, so navigation back or
    // forward is never offered.
    bool canGoBack() override { return record("canGoBack"), false; }
    bool canGoForward() override { return record("canGoForward"), false; }
    void loadUrl(const std::string& url, const HttpHeaders& headers) override {
        record("loadUrl " + url + " " + values::textOf(headers));
    }
    void loadHtml(const std::optional<std::string>& html, const std::optional<std::string>& baseUrl,
                  const std::optional<std::string>& mimeType, const std::optional<std::string>& encoding,
                  const std::optional<std::string>& historyUrl) override {
        record("loadHtml html=" + values::textOf(html) + " baseUrl=" + values::textOf(baseUrl) +
               " mimeType=" + values::textOf(mimeType) + " encoding=" + values::textOf(encoding) +
               " historyUrl=" + values::textOf(historyUrl));
    }
    void postUrl(const std::string& url, const Bytes& postData) override {
        record("postUrl " + url + " " + values::textOf(postData));
    }
    void goBack() override { record("goBack"); }
    void goForward() override { record("goForward"); }
    void reload() override { record("reload"); }
    void stopLoading() override { record("stopLoading"); }
    // Every call adds exactly one entry to scriptCallbacks, even an empty callback, so entry i
    // belongs to the i-th script and a test can answer it later.
    void evaluateJavaScript(const std::string& script, const Callback<std::string>& callback) override {
        record("evaluateJavaScript " + script + (callback ? " with callback" : " without callback"));
        scriptCallbacks.push_back(callback);
    }

private:
    void record(std::string call) { calls.push_back(std::move(call)); }
};

}  // namespace webview::testing
