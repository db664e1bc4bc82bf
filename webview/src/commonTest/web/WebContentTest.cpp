/*
 * Tests WebContent and WebViewError. WebContent is a variant of what a view shows: a URL with
 * headers, inline data with optional fields, a POST with a byte body, or NavigatorOnly. The tests
 * check equality and hash by content, printed text, and getCurrentUrl for each member, including
 * the exception NavigatorOnly throws. fold recomputes record hashes from field hashes so expected
 * values can be written out.
 */
#include <gtest/gtest.h>

#include <limits>

#include "web/ValueSupport.h"
#include "web/WebContent.h"
#include "web/WebViewError.h"

namespace {

using webview::Bytes;
using webview::IllegalStateException;
using webview::WebContent;
using webview::WebViewError;
using webview::values::hashOf;

// Starting at 0 lets the first field's hash pass through unchanged (31 * 0 + h). Unsigned
// arithmetic wraps at 32 bits, so {1, 2} gives 31 * 1 + 2 = 33.
std::int32_t fold(std::initializer_list<std::int32_t> fieldHashes) {
    std::uint32_t hash = 0;
    for (const auto field : fieldHashes) hash = 31u * hash + static_cast<std::uint32_t>(field);
    return static_cast<std::int32_t>(hash);
}

TEST(WebContentPost, ComparesAndHashesTheBodyByContent) {
    const Bytes body{1, 2, 3};
    // The copy holds the same bytes in separate storage, so equality must compare content.
    const Bytes sameBytesElsewhere(body);
    const WebContent post = WebContent::Post{"https://a.test/", body};
    const WebContent same = WebContent::Post{"https://a.test/", sameBytesElsewhere};
    EXPECT_EQ(post, same);
    EXPECT_EQ(post.hashCode(), same.hashCode());
    // The record hash is 31 * hash(url) + hash(body).
    EXPECT_EQ(post.hashCode(), fold({hashOf(std::string("https://a.test/")), hashOf(body)}));

    EXPECT_NE(post, (WebContent::Post{"https://a.test/", {1, 2, 4}}));
    EXPECT_NE(post, (WebContent::Post{"https://a.test/", {1, 2}}));
    EXPECT_NE(post, (WebContent::Post{"https://b.test/", body}));
}

TEST(WebContentPost, PrintsTheBodyAsSignedBytes) {
    // 128 and 255 cast to int8_t become -128 and -1, which is how they print.
    const Bytes body{0, 127, static_cast<std::int8_t>(128), static_cast<std::int8_t>(255)};
    EXPECT_EQ(WebContent(WebContent::Post{"u", body}).toString(), "Post(url=u, postData=[0, 127, -128, -1])");
    EXPECT_EQ(WebContent(WebContent::Post{"u", {}}).toString(), "Post(url=u, postData=[])");
}

TEST(WebContentData, AbsentFieldsPrintNullAndHashZero) {
    const WebContent::Data data{"<p>hi</p>", std::nullopt, "utf-8", std::nullopt, std::nullopt};
    EXPECT_EQ(WebContent(data).toString(),
              "Data(data=<p>hi</p>, baseUrl=null, encoding=utf-8, mimeType=null, historyUrl=null)");
    // Each absent optional field adds 0 to the fold.
    EXPECT_EQ(data.hashCode(), fold({hashOf(std::string("<p>hi</p>")), 0, hashOf(std::string("utf-8")), 0, 0}));

    const WebContent::Data full{"d", "b", "e", "m", "h"};
    EXPECT_EQ(WebContent(full).toString(), "Data(data=d, baseUrl=b, encoding=e, mimeType=m, historyUrl=h)");
    // Data's field order is data, baseUrl, encoding, mimeType, historyUrl, with encoding before
    // mimeType. Swapping those two values makes the records unequal.
    EXPECT_NE(full, (WebContent::Data{"d", "b", "m", "e", "h"}));
    // An empty baseUrl is not the same as an absent one.
    EXPECT_NE(WebContent(data), (WebContent::Data{"<p>hi</p>", "", "utf-8", std::nullopt, std::nullopt}));
}

TEST(WebContentUrl, EqualUrlAndHeadersAreNoChange) {
    const WebContent url = WebContent::Url{"https://a.test/", {{"X-B", "2"}, {"X-A", "1"}}};
    const WebContent again = WebContent::Url{"https://a.test/", {{"X-A", "1"}, {"X-B", "2"}}};
    // Headers compare as maps, so insertion order does not matter, and printing sorts them by
    // name.
    EXPECT_EQ(url, again);
    EXPECT_EQ(url.hashCode(), again.hashCode());
    EXPECT_NE(url, (WebContent::Url{"https://a.test/", {{"X-A", "1"}}}));
    EXPECT_EQ(url.toString(), "Url(url=https://a.test/, additionalHttpHeaders={X-A=1, X-B=2})");
    EXPECT_EQ(WebContent(WebContent::Url{"https://a.test/", {}}).toString(),
              "Url(url=https://a.test/, additionalHttpHeaders={})");
}

TEST(WebContent, VariantsNeverEqualEachOther) {
    const WebContent contents[] = {
        WebContent::Url{"u", {}},
        WebContent::Data{"u", std::nullopt, "", std::nullopt, std::nullopt},
        WebContent::Post{"u", {}},
        WebContent::NavigatorOnly{},
    };
    // Every pair is compared, and only the diagonal may be equal, even though several members
    // carry the same "u".
    for (std::size_t i = 0; i < std::size(contents); ++i)
        for (std::size_t j = 0; j < std::size(contents); ++j)
            EXPECT_EQ(contents[i] == contents[j], i == j) << contents[i].toString() << " vs " << contents[j].toString();
    EXPECT_EQ(WebContent(WebContent::NavigatorOnly{}).hashCode(), WebContent(WebContent::NavigatorOnly{}).hashCode());
}

TEST(WebContent, CurrentUrlPerVariant) {
    const std::pair<WebContent, std::optional<std::string>> cases[] = {
        {WebContent::Url{"https://u.test/", {}}, "https://u.test/"},
        {WebContent::Post{"https://p.test/", {1}}, "https://p.test/"},
        {WebContent::Data{"d", "https://b.test/", "utf-8", std::nullopt, std::nullopt}, "https://b.test/"},
        {WebContent::Data{"d", std::nullopt, "utf-8", "text/html", "h"}, std::nullopt},
    };
    // For Data the current URL is its baseUrl, so it is absent when baseUrl is absent, even if
    // historyUrl is set.
    for (const auto& [content, url] : cases) EXPECT_EQ(content.getCurrentUrl(), url) << content.toString();
}

TEST(WebContent, CurrentUrlOfNavigatorOnlyIsUnsupported) {
    const WebContent content = WebContent::NavigatorOnly{};
    // NavigatorOnly has no URL: getCurrentUrl throws IllegalStateException with the message
    // "Unsupported".
    try {
        content.getCurrentUrl();
        FAIL() << "expected IllegalStateException";
    } catch (const IllegalStateException& error) {
        EXPECT_STREQ(error.what(), "Unsupported");
    }
    // The same call can be caught as std::logic_error, so IllegalStateException derives from it.
    EXPECT_THROW(content.getCurrentUrl(), std::logic_error);
}

TEST(WebViewError, PrintsAndHashesCodeThenDescription) {
    const WebViewError error{-1, "The Internet connection appears to be offline."};
    EXPECT_EQ(error.toString(), "WebViewError(code=-1, description=The Internet connection appears to be offline.)");
    // The code folds first, then the description: 31 * (-1) + hash(description).
    EXPECT_EQ(error.hashCode(), -31 + hashOf(error.description));
    EXPECT_EQ(error, (WebViewError{-1, "The Internet connection appears to be offline."}));
    EXPECT_NE(error, (WebViewError{-2, error.description}));
    EXPECT_NE(error, (WebViewError{-1, ""}));
    const WebViewError extreme{std::numeric_limits<std::int32_t>::min(), ""};
    EXPECT_EQ(extreme.toString(), "WebViewError(code=-2147483648, description=)");
    // 31 * INT32_MIN wraps back to INT32_MIN because 31 is odd, and the empty description adds 0.
    EXPECT_EQ(extreme.hashCode(), std::numeric_limits<std::int32_t>::min());
}

}  // namespace
