// What the engine decides when nobody is asked, as the platform's web view does without a delegate:
// no dialog of WebKit's own holds a page or a load, and nothing a page sends is saved to disk.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <webkit/webkit.h>

#include "EngineFixture.h"
#include "platform/glib/Owned.h"

namespace platform::webkit::gtk::testing {
namespace {

using ::testing::ElementsAreArray;

// The downloads a view's session starts, and what becomes of them.
class Downloads {
public:
    explicit Downloads(WKWebView& webView)
        : session_(webkit_web_view_get_network_session(WEBKIT_WEB_VIEW(webView.widget()))),
          handler_(g_signal_connect(session_, "download-started", G_CALLBACK(started), this)) {}
    ~Downloads() {
        g_signal_handler_disconnect(session_, handler_);
        for (const auto& download : downloads_) g_signal_handlers_disconnect_by_data(download.get(), this);
    }
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    std::size_t count() const { return downloads_.size(); }
    int cancelled = 0;
    // A file was made for one.
    int written = 0;

private:
    static void started(WebKitNetworkSession*, WebKitDownload* download, Downloads* self) {
        self->downloads_.push_back(glib::retain(download));
        g_signal_connect(download, "created-destination",
                         G_CALLBACK(+[](WebKitDownload*, const char*, Downloads* self) { ++self->written; }), self);
        g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError* error, Downloads* self) {
                             if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
                                 ++self->cancelled;
                         }),
                         self);
    }

    WebKitNetworkSession* session_;
    gulong handler_;
    std::vector<glib::Owned<WebKitDownload>> downloads_;
};

struct Response {
    std::string name;
    std::string path;
    // After the first page's three.
    std::vector<std::string> events;
    // The text of the page shown afterwards.
    std::string shownText;
};

void PrintTo(const Response& response, std::ostream* out) { *out << response.name; }

class ResponseTest : public EngineTest, public ::testing::WithParamInterface<Response> {};

TEST_P(ResponseTest, IsShownWhenItCanBeAndNeverSaved) {
    const auto& response = GetParam();
    Downloads downloads(*webView);
    load(http().url("/page/Shown"));
    waitForEnd();
    load(http().url(response.path));
    waitForEnd(2);
    settle();

    std::vector<std::string> expected{"start n1", "commit n1", "finish n1"};
    expected.insert(expected.end(), response.events.begin(), response.events.end());
    EXPECT_THAT(delegate->events, ElementsAreArray(expected));
    EXPECT_EQ(evaluate("document.body.textContent").first->description(), response.shownText);
    EXPECT_EQ(downloads.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ResponseTest,
    ::testing::Values(Response{"Attachment", "/attachment", {"start n2", "commit n2", "finish n2"}, "file body"},
                      Response{"TypeNoPageIs", "/unshowable", {"start n2", "fail-provisional n2 WebKitErrorDomain 102"},
                               "next"}),
    [](const auto& info) { return info.param.name; });

using PlatformDefaultsTest = EngineTest;

// A link that asks to save its target starts a download, which its session cancels before a file is
// made; the page and its navigation stay as they were.
TEST_F(PlatformDefaultsTest, ALinkToSaveDoesNothing) {
    Downloads downloads(*webView);
    load(http().url("/page/Saving"));
    waitForEnd();
    evaluate("document.getElementById('save').click()");
    spinUntil([&] { return downloads.cancelled == 1; });
    settle();

    EXPECT_EQ(downloads.count(), 1u);
    EXPECT_EQ(downloads.written, 0);
    EXPECT_THAT(delegate->events, ElementsAreArray({"start n1", "commit n1", "finish n1"}));
    EXPECT_EQ(webView->title(), "Saving");
}

// An alert returns at once, a confirm is declined, a prompt gets no text and a request to print does
// nothing, so a script that asks goes on to its end.
TEST_F(PlatformDefaultsTest, ScriptDialogsAreAnsweredAtOnce) {
    load(http().url("/page/Asking"));
    waitForEnd();
    const auto [result, error] =
        evaluate("alert('told'); print(); JSON.stringify([confirm('sure?'), prompt('name?', 'default')])");
    ASSERT_EQ(error, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->description(), "[false,null]");
}

}  // namespace
}  // namespace platform::webkit::gtk::testing
