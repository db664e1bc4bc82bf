/*
 * Tests NSURL construction from text. It checks which strings yield a URL and which yield nil, and
 * that accepted text is kept exactly as written. It also covers how URLEscapingRawCharacters
 * escapes characters no URL may hold, scheme and host for absolute versus relative URLs, and
 * equality by text.
 */
#include <utility>

#include <gtest/gtest.h>

#include "platform/foundation/NSURL.h"

namespace platform::foundation {
namespace {

struct URLCase {
    const char* text;
    bool isURL;
};

class URLWithStringTest : public testing::TestWithParam<URLCase> {};

TEST_P(URLWithStringTest, GivesNilExactlyForTextThatIsNoURL) {
    const auto& [text, isURL] = GetParam();
    auto url = NSURL::URLWithString(text);
    ASSERT_EQ(url != nullptr, isURL) << text;
    // initWithString must accept and reject exactly the same texts as URLWithString.
    EXPECT_EQ(NSURL::initWithString(text) != nullptr, isURL) << text;
    if (url) {
        // Both report the original text unchanged; nothing is normalized.
        EXPECT_EQ(url->absoluteString(), text);
        EXPECT_EQ(url->description(), text);
    }
}

// Texts without a scheme ("foo/bar", "#fragment", "//host/path") are relative references and
// accepted. A space, "<" or a non-ASCII byte fails the character check. "%zz" and port 99999 pass
// that check but fail parsing.
INSTANTIATE_TEST_SUITE_P(Texts, URLWithStringTest,
                         testing::Values(URLCase{"https://example.com/page/application-mobile", true},
                                         URLCase{"http://[::1]:8080/a?b=c#d", true},
                                         URLCase{"about:blank", true},
                                         URLCase{"http://x/%41", true},
                                         URLCase{"foo/bar", true},
                                         URLCase{"#fragment", true},
                                         URLCase{"//host/path", true},
                                         URLCase{"", false},
                                         URLCase{"http://exa mple.com", false},
                                         URLCase{"a b", false},
                                         URLCase{"http://x/<b>", false},
                                         URLCase{"http://x/\xc3\xbc", false},
                                         URLCase{"%zz", false},
                                         URLCase{"http://x:99999/", false}));

// Engines keep these characters raw in a loaded page's URL: the URL is made all the same, those
// characters escaped and everything else as written.
TEST(NSURLTest, EscapingRawCharactersMakesTheURLAnEngineReports) {
    // Each pair maps engine-reported text to the expected result. A "%" not followed by two hex
    // digits becomes "%25", so "%zz" gives "%25zz" while "%41" stays. The bytes C3 BC and 7F
    // become "%C3%BC%7F".
    const std::pair<const char*, const char*> cases[] = {
        {"https://x/page", "https://x/page"},
        {"http://x/a|b", "http://x/a%7Cb"},
        {"http://x/p?q=|^{}`\\#f|^{}", "http://x/p?q=%7C%5E%7B%7D%60%5C#f%7C%5E%7B%7D"},
        {"http://x/%zz%2?%41", "http://x/%25zz%252?%41"},
        {"data:text/html,<p>a b</p>", "data:text/html,%3Cp%3Ea%20b%3C/p%3E"},
        {"http://x/\xc3\xbc\x7f", "http://x/%C3%BC%7F"},
    };
    for (const auto& [reported, expected] : cases) {
        auto url = NSURL::URLEscapingRawCharacters(reported);
        ASSERT_NE(url, nullptr) << reported;
        EXPECT_EQ(url->absoluteString(), expected) << reported;
        EXPECT_NE(NSURL::URLWithString(expected), nullptr) << expected;
    }
    // URLWithString itself never escapes, so the raw "|" still makes it return nil.
    EXPECT_EQ(NSURL::URLWithString("http://x/a|b"), nullptr) << "text with them is still no URL";
    EXPECT_EQ(NSURL::URLEscapingRawCharacters(""), nullptr);
    // Escaping "|" leaves the out-of-range port, which parsing still rejects.
    EXPECT_EQ(NSURL::URLEscapingRawCharacters("http://x:99999/|"), nullptr) << "escaping mends no structure";
}

TEST(NSURLTest, AbsoluteURLKnowsSchemeAndHostRelativeOneDoesNot) {
    // The port is not part of the reported host.
    auto absolute = NSURL::URLWithString("https://example.com:8443/a");
    ASSERT_TRUE(absolute);
    EXPECT_EQ(absolute->scheme(), "https");
    EXPECT_EQ(absolute->host(), "example.com");

    auto relative = NSURL::URLWithString("foo/bar");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->scheme(), std::nullopt);
    EXPECT_EQ(relative->host(), std::nullopt);
}

TEST(NSURLTest, EqualByText) {
    EXPECT_TRUE(NSURL::URLWithString("https://x/")->isEqual(*NSURL::URLWithString("https://x/")));
    // No normalization: a trailing slash alone makes two URLs unequal.
    EXPECT_FALSE(NSURL::URLWithString("https://x/")->isEqual(*NSURL::URLWithString("https://x")));
}

}  // namespace
}  // namespace platform::foundation
