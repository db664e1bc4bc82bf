/*
 * Checks WebSettings and its platform records. A fresh WebSettings holds the defaults and compares
 * by identity, each instance owns its own Android and desktop records, and its setters store
 * values as given. The Android and desktop records compare, hash and print field by field. The iOS
 * record is one shared instance.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "setting/PlatformWebSettings.h"
#include "setting/WebSettings.h"

namespace {

using webview::WebSettings;
using AndroidWebSettings = webview::PlatformWebSettings::AndroidWebSettings;
using DesktopWebSettings = webview::PlatformWebSettings::DesktopWebSettings;
using IOSWebSettings = webview::PlatformWebSettings::IOSWebSettings;

TEST(WebSettings, StartsWithTheDefaults) {
    const WebSettings settings;
    EXPECT_TRUE(settings.isJavaScriptEnabled());
    EXPECT_EQ(settings.customUserAgentString(), std::nullopt);
    EXPECT_EQ(settings.androidWebSettings(), AndroidWebSettings{});
    EXPECT_FALSE(settings.desktopWebSettings().offScreenRendering);
    EXPECT_FALSE(settings.desktopWebSettings().transparent);
    EXPECT_EQ(&settings.iOSWebSettings(), &IOSWebSettings::instance());
}

// Two default-made settings are unequal, so equality here is identity, not field values.
TEST(WebSettings, ComparesByIdentity) {
    const WebSettings first;
    const WebSettings second;
    EXPECT_EQ(first, first);
    EXPECT_NE(first, second);
}

// A write to one instance's records leaves another instance at its defaults, such as textZoom 100.
TEST(WebSettings, OwnsItsPlatformRecords) {
    WebSettings first;
    const WebSettings second;
    first.androidWebSettings().textZoom = 120;
    first.desktopWebSettings().transparent = true;
    EXPECT_EQ(first.androidWebSettings().textZoom, 120);
    EXPECT_EQ(second.androidWebSettings().textZoom, 100);
    EXPECT_FALSE(second.desktopWebSettings().transparent);
}

// An empty user agent is stored as given and stays distinct from nullopt.
TEST(WebSettings, StoresWritesUnchecked) {
    WebSettings settings;
    settings.setJavaScriptEnabled(false);
    settings.setCustomUserAgentString("");
    EXPECT_FALSE(settings.isJavaScriptEnabled());
    EXPECT_EQ(settings.customUserAgentString(), "");
    settings.setCustomUserAgentString(std::nullopt);
    EXPECT_EQ(settings.customUserAgentString(), std::nullopt);
}

TEST(AndroidWebSettings, ComparesAndHashesByFields) {
    AndroidWebSettings first;
    const AndroidWebSettings second;
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.hashCode(), second.hashCode());
    EXPECT_EQ(std::hash<AndroidWebSettings>{}(first), std::hash<AndroidWebSettings>{}(second));
    first.textZoom = 120;
    EXPECT_NE(first, second);
    // Unequal hashes hold for this pair only; equal hashes are not ruled out in general.
    EXPECT_NE(first.hashCode(), second.hashCode());
}

TEST(AndroidWebSettings, PrintsEveryFieldInOrder) {
    EXPECT_EQ(AndroidWebSettings{}.toString(),
              "AndroidWebSettings(supportZoom=true, allowFileAccess=false, textZoom=100, useWideViewPort=false, "
              "standardFontFamily=sans-serif, defaultFontSize=16, loadsImagesAutomatically=true, "
              "isAlgorithmicDarkeningAllowed=false, safeBrowsingEnabled=true)");
    // A negative zoom and an empty font family print as given; the empty text leaves nothing after
    // '='.
    EXPECT_EQ((AndroidWebSettings{.textZoom = -5, .standardFontFamily = ""}.toString()),
              "AndroidWebSettings(supportZoom=true, allowFileAccess=false, textZoom=-5, useWideViewPort=false, "
              "standardFontFamily=, defaultFontSize=16, loadsImagesAutomatically=true, "
              "isAlgorithmicDarkeningAllowed=false, safeBrowsingEnabled=true)");
}

TEST(DesktopWebSettings, HashesFieldsInDeclarationOrder) {
    // The expected hashes fit 31 * offScreenRendering + transparent, with true as 1: {true, true}
    // gives 32, {true, false} gives 31 and {false, true} gives 1.
    const std::tuple<bool, bool, std::int32_t> cases[] = {
        {false, false, 0}, {true, true, 32}, {false, true, 1}, {true, false, 31}};
    for (const auto& [offScreenRendering, transparent, hash] : cases) {
        const DesktopWebSettings settings{offScreenRendering, transparent};
        // A failing case prints the record's text.
        EXPECT_EQ(settings.hashCode(), hash) << settings.toString();
    }
}

TEST(DesktopWebSettings, PrintsBothFields) {
    EXPECT_EQ(DesktopWebSettings{}.toString(), "DesktopWebSettings(offScreenRendering=false, transparent=false)");
    EXPECT_EQ((DesktopWebSettings{.transparent = true}.toString()),
              "DesktopWebSettings(offScreenRendering=false, transparent=true)");
}

// Both calls return the same address, and the text form is the bare type name.
TEST(IOSWebSettings, IsOneSharedInstance) {
    const auto& shared = IOSWebSettings::instance();
    EXPECT_EQ(&shared, &IOSWebSettings::instance());
    EXPECT_EQ(shared, IOSWebSettings::instance());
    EXPECT_EQ(shared.toString(), "IOSWebSettings");
    EXPECT_EQ(shared.hashCode(), IOSWebSettings::instance().hashCode());
}

}  // namespace
