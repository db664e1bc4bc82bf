/*
 * Tests detail::NavigationEvent, a variant of navigation commands whose members are records.
 * Printing shows the member name and each field in order. Equality and hash go by member and field
 * content: headers compare as maps, post bodies by bytes and callbacks by identity. is/get_if give
 * typed access. The loadHtml helper fixes html to "hi" and leaves historyUrl absent, so cases vary
 * only baseUrl, mimeType and encoding.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "web/NavigationEvent.h"

namespace {

using webview::Callback;
using webview::detail::NavigationEvent;

NavigationEvent loadHtml(std::optional<std::string> baseUrl, std::optional<std::string> mimeType,
                         std::optional<std::string> encoding) {
    // Positional order is html, baseUrl, mimeType, encoding, historyUrl.
    return NavigationEvent::LoadHtml{"hi", std::move(baseUrl), std::move(mimeType), std::move(encoding), std::nullopt};
}

TEST(NavigationEvent, PrintsEveryMember) {
    const Callback<std::string> callback = [](std::string) {};
    // Headers inserted as k then a print sorted as "{a=b, k=v}". Absent optionals and an empty
    // callback print "null", and bytes print as signed values.
    const std::pair<NavigationEvent, std::string> cases[] = {
        {NavigationEvent::Back{}, "Back"},
        {NavigationEvent::Forward{}, "Forward"},
        {NavigationEvent::Reload{}, "Reload"},
        {NavigationEvent::StopLoading{}, "StopLoading"},
        {NavigationEvent::LoadUrl{"u", {}}, "LoadUrl(url=u, additionalHttpHeaders={})"},
        {NavigationEvent::LoadUrl{"u", {{"k", "v"}, {"a", "b"}}}, "LoadUrl(url=u, additionalHttpHeaders={a=b, k=v})"},
        {loadHtml(std::nullopt, std::nullopt, std::nullopt),
         "LoadHtml(html=hi, baseUrl=null, mimeType=null, encoding=null, historyUrl=null)"},
        {NavigationEvent::LoadHtml{"h", "b", "m", "e", "y"}, "LoadHtml(html=h, baseUrl=b, mimeType=m, encoding=e, historyUrl=y)"},
        {NavigationEvent::PostUrl{"u", {1, -1}}, "PostUrl(url=u, postData=[1, -1])"},
        {NavigationEvent::PostUrl{"u", {}}, "PostUrl(url=u, postData=[])"},
        {NavigationEvent::EvaluateJavaScript{"1+1", {}}, "EvaluateJavaScript(script=1+1, callback=null)"},
        {NavigationEvent::EvaluateJavaScript{"1+1", callback},
         "EvaluateJavaScript(script=1+1, callback=" + callback.toString() + ")"},
    };
    // A callback's text is its own toString, so the expected string is built from the same
    // callback.
    for (const auto& [event, text] : cases) EXPECT_EQ(event.toString(), text);
}

struct Comparison {
    const char* name;
    NavigationEvent left;
    NavigationEvent right;
    bool equal;
};

TEST(NavigationEvent, EqualityFollowsMemberAndFields) {
    const Callback<std::string> callback = [](std::string) {};
    const Callback<std::string> sameCode = [](std::string) {};
    // Each call builds a new array, so "post bodies in distinct arrays" compares content and not
    // storage. The 0xFF cast to int8_t is -1, which is why {0x01, 0x7F} differs from it.
    const auto body = [] { return webview::Bytes{0x01, static_cast<std::int8_t>(0xFF)}; };
    const Comparison cases[] = {
        {"back alike", NavigationEvent::Back{}, NavigationEvent::Back{}, true},
        {"back and forward", NavigationEvent::Back{}, NavigationEvent::Forward{}, false},
        {"back and reload", NavigationEvent::Back{}, NavigationEvent::Reload{}, false},
        {"back and stop", NavigationEvent::Back{}, NavigationEvent::StopLoading{}, false},
        {"html alike", loadHtml(std::nullopt, std::nullopt, std::nullopt),
         loadHtml(std::nullopt, std::nullopt, std::nullopt), true},
        {"html absent and empty base", loadHtml(std::nullopt, std::nullopt, std::nullopt), loadHtml("", std::nullopt, std::nullopt),
         false},
        {"html mime and encoding swapped", loadHtml(std::nullopt, "a", "b"), loadHtml(std::nullopt, "b", "a"), false},
        {"url headers by content", NavigationEvent::LoadUrl{"u", {{"a", "1"}}}, NavigationEvent::LoadUrl{"u", {{"a", "1"}}},
         true},
        {"url headers differ", NavigationEvent::LoadUrl{"u", {{"a", "1"}}}, NavigationEvent::LoadUrl{"u", {{"a", "2"}}}, false},
        {"url and post", NavigationEvent::LoadUrl{"u", {}}, NavigationEvent::PostUrl{"u", {}}, false},
        {"post bodies in distinct arrays", NavigationEvent::PostUrl{"u", body()}, NavigationEvent::PostUrl{"u", body()}, true},
        {"post body shorter", NavigationEvent::PostUrl{"u", body()}, NavigationEvent::PostUrl{"u", {0x01}}, false},
        {"post body other byte", NavigationEvent::PostUrl{"u", body()}, NavigationEvent::PostUrl{"u", {0x01, 0x7F}}, false},
        {"script same callback", NavigationEvent::EvaluateJavaScript{"s", callback},
         NavigationEvent::EvaluateJavaScript{"s", callback}, true},
        {"script no callbacks", NavigationEvent::EvaluateJavaScript{"s", {}}, NavigationEvent::EvaluateJavaScript{"s", {}},
         true},
        {"script callback on one side", NavigationEvent::EvaluateJavaScript{"s", callback},
         NavigationEvent::EvaluateJavaScript{"s", {}}, false},
        {"script distinct callbacks of the same code", NavigationEvent::EvaluateJavaScript{"s", callback},
         NavigationEvent::EvaluateJavaScript{"s", sameCode}, false},
        {"script differs", NavigationEvent::EvaluateJavaScript{"s", callback},
         NavigationEvent::EvaluateJavaScript{"t", callback}, false},
    };
    // Each case runs in both directions, and matching hashes are required only where the case is
    // equal.
    for (const auto& [name, left, right, equal] : cases) {
        EXPECT_EQ(left == right, equal) << name;
        EXPECT_EQ(right == left, equal) << name;
        if (equal) {
            EXPECT_EQ(left.hashCode(), right.hashCode()) << name;
            // The std::hash specialization must agree with equality in the same way hashCode does,
            // so events work as keys in unordered containers.
            EXPECT_EQ(std::hash<NavigationEvent>{}(left), std::hash<NavigationEvent>{}(right)) << name;
        }
    }
}

TEST(NavigationEvent, RecordsHashTheirFieldsInOrder) {
    using webview::values::hashOf;
    const webview::Bytes body{1, -1};
    // The hash is 31 * hash(url) + hash(body). For body {1, -1} the bytes fold from 1: 31 * 1 + 1
    // = 32, then 31 * 32 - 1 = 991.
    EXPECT_EQ(NavigationEvent(NavigationEvent::PostUrl{"u", body}).hashCode(), 31 * hashOf(std::string("u")) + 991);
    // An empty callback hashes to 0, leaving only the script's hash times 31.
    EXPECT_EQ(NavigationEvent(NavigationEvent::EvaluateJavaScript{"s", {}}).hashCode(), 31 * hashOf(std::string("s")));
    // Swapping mimeType and encoding changes the hash, because fields fold by position.
    EXPECT_NE(loadHtml(std::nullopt, "a", "b").hashCode(), loadHtml(std::nullopt, "b", "a").hashCode());
}

TEST(NavigationEvent, ExposesTheHeldMember) {
    const NavigationEvent event = NavigationEvent::LoadUrl{"u", {{"a", "1"}}};
    EXPECT_TRUE(event.is<NavigationEvent::LoadUrl>());
    EXPECT_FALSE(event.is<NavigationEvent::Back>());
    ASSERT_NE(event.get_if<NavigationEvent::LoadUrl>(), nullptr);
    // get_if returns a pointer into the held member, and null for any other member type.
    EXPECT_EQ(event.get_if<NavigationEvent::LoadUrl>()->url, "u");
    EXPECT_EQ(event.get_if<NavigationEvent::PostUrl>(), nullptr);
}

}  // namespace
