/*
 * Checks which URLs `usesBlockedPort` refuses, one URL at a time: the case of the scheme does not
 * matter, an IPv6 literal host works, and port 0 counts as blocked.
 */
#include <gtest/gtest.h>

#include "BlockedPorts.h"

namespace platform::webkit::gtk {
namespace {

TEST(BlockedPortsTest, BlocksTheListedPortsOfWebURLsOnly) {
    // A URL with no port, with a non-web scheme, or that does not parse is never blocked.
    const std::pair<const char*, bool> cases[] = {
        {"http://127.0.0.1:1/", true},       {"https://example.com:6000/a", true}, {"HTTP://x:10080/", true},
        {"http://[::1]:25/", true},          {"http://x:0/", true},                {"http://x:6665/", true},
        {"http://x:6669/", true},            {"http://x/", false},                 {"http://x:80/", false},
        {"http://x:6001/", false},           {"http://x:65535/", false},           {"ftp://x:21/", false},
        {"about:blank", false},              {"not a url", false},
    };
    for (const auto& [uri, blocked] : cases) EXPECT_EQ(usesBlockedPort(uri), blocked) << uri;
}

}  // namespace
}  // namespace platform::webkit::gtk
