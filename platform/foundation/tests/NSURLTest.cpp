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
    EXPECT_EQ(NSURL::initWithString(text) != nullptr, isURL) << text;
    if (url) {
        EXPECT_EQ(url->absoluteString(), text);
        EXPECT_EQ(url->description(), text);
    }
}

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

TEST(NSURLTest, AbsoluteURLKnowsSchemeAndHostRelativeOneDoesNot) {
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
    EXPECT_FALSE(NSURL::URLWithString("https://x/")->isEqual(*NSURL::URLWithString("https://x")));
}

}  // namespace
}  // namespace platform::foundation
