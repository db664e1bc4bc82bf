// What the engine decides when nobody is asked, as the platform's web view does without a delegate:
// no dialog of WebKit's own holds a page or a load, and nothing a page sends is saved to disk.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "EngineFixture.h"
#include "platform/coroutines/testing/RunLoop.h"

namespace platform::webkit::gtk::testing {
namespace {

using ::testing::ElementsAreArray;

// Where WebKitGTK saves what it downloads: the user's download folder, else the home folder.
bool anythingSaved() {
    std::vector<std::filesystem::path> folders{g_get_home_dir()};
    if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) folders.emplace_back(downloads);
    for (const auto& folder : folders)
        for (const char* name : {"sent.txt", "saved.txt", "attachment", "unshowable"})
            if (std::filesystem::exists(folder / name)) return true;
    return false;
}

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
    load(http().url("/page/Shown"));
    waitForEnd();
    load(http().url(response.path));
    waitForEnd(2);
    settle();

    std::vector<std::string> expected{"start n1", "commit n1", "finish n1"};
    expected.insert(expected.end(), response.events.begin(), response.events.end());
    EXPECT_THAT(delegate->events, ElementsAreArray(expected));
    EXPECT_EQ(evaluate("document.body.textContent").first->description(), response.shownText);
    EXPECT_FALSE(anythingSaved());
}

INSTANTIATE_TEST_SUITE_P(
    Engine, ResponseTest,
    ::testing::Values(Response{"Attachment", "/attachment", {"start n2", "commit n2", "finish n2"}, "file body"},
                      Response{"TypeNoPageIs", "/unshowable", {"start n2", "fail-provisional n2 WebKitErrorDomain 102"},
                               "next"}),
    [](const auto& info) { return info.param.name; });

using PlatformDefaultsTest = EngineTest;

TEST_F(PlatformDefaultsTest, ALinkToSaveDoesNothing) {
    load(http().url("/page/Saving"));
    waitForEnd();
    evaluate("document.getElementById('save').click()");
    coroutines::testing::runUntil([] { return false; }, std::chrono::seconds(1));

    EXPECT_THAT(delegate->events, ElementsAreArray({"start n1", "commit n1", "finish n1"}));
    EXPECT_EQ(webView->title(), "Saving");
    EXPECT_FALSE(anythingSaved());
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
