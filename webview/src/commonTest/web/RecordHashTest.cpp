// Record hashes pinned to numbers worked out by hand: the first field's hash, then 31 * hash plus
// each further field's hash in declaration order, wrapping at 32 bits. A Boolean counts 1 or 0,
// an integer itself, an absent text 0, a text its polynomial ("a" = 97, "sans-serif" =
// -1536685117), a header map the sum of hash(name) ^ hash(value). Each record has fields whose
// hashes differ, so folding them in any other order gives another number.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "setting/PlatformWebSettings.h"
#include "web/NavigationEvent.h"
#include "web/WebContent.h"

namespace webview {
namespace {

using AndroidWebSettings = PlatformWebSettings::AndroidWebSettings;
using detail::NavigationEvent;

struct PinnedHash {
    const char* name;
    std::int32_t hash;
    std::int32_t expected;
};

TEST(RecordHash, FoldsTheFieldsInDeclarationOrder) {
    // Across the three Android records every two Boolean fields differ at least once.
    const AndroidWebSettings uncommon{.supportZoom = false,
                                      .textZoom = 2,
                                      .useWideViewPort = true,
                                      .standardFontFamily = "a",
                                      .defaultFontSize = 3,
                                      .safeBrowsingEnabled = false};
    const AndroidWebSettings other{.supportZoom = false,
                                   .textZoom = -1,
                                   .standardFontFamily = "",
                                   .defaultFontSize = 5,
                                   .loadsImagesAutomatically = false,
                                   .isAlgorithmicDarkeningAllowed = true};
    const HttpHeaders headers{{"a", "b"}, {"c", "d"}};  // (97 ^ 98) + (99 ^ 100) = 10
    const PinnedHash cases[] = {
        // ((((((((1*31+0)*31+100)*31+0)*31-1536685117)*31+16)*31+1)*31+0)*31+1
        {"Android defaults", AndroidWebSettings{}.hashCode(), 341921882},
        {"Android uncommon", uncommon.hashCode(), 1893308384},
        {"Android other", other.hashCode(), -887354694},
        // (((104*31+98)*31+109)*31+101)*31+121: html h, baseUrl b, mimeType m, encoding e, historyUrl y
        {"LoadHtml", NavigationEvent(NavigationEvent::LoadHtml{"h", "b", "m", "e", "y"}).hashCode(), 99073703},
        // hash("hi") * 31^4, the four absent fields adding 0
        {"LoadHtml absent fields",
         NavigationEvent(NavigationEvent::LoadHtml{"hi", std::nullopt, std::nullopt, std::nullopt, std::nullopt})
             .hashCode(),
         -1220565887},
        // 117 * 31 + 10
        {"Url", WebContent(WebContent::Url{"u", headers}).hashCode(), 3637},
        {"LoadUrl", NavigationEvent(NavigationEvent::LoadUrl{"u", headers}).hashCode(), 3637},
    };
    for (const auto& [name, hash, expected] : cases) EXPECT_EQ(hash, expected) << name;
}

}  // namespace
}  // namespace webview
