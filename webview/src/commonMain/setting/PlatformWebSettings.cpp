/*
 * Gives the option records their hash and text forms. The Android and desktop records hash and
 * print every field, so records that are equal under operator== hash alike. The iOS record has no
 * fields and only one instance, so its hash is that of its fixed name and its text is that name
 * alone.
 */
#include "setting/PlatformWebSettings.h"

#include "web/ValueSupport.h"

namespace webview {

using values::textOf;

std::int32_t PlatformWebSettings::AndroidWebSettings::hashCode() const {
    // Lists every field that operator== compares. A field added to the record needs adding here
    // and in toString too.
    return values::hashFields(supportZoom, allowFileAccess, textZoom, useWideViewPort, standardFontFamily,
                              defaultFontSize, loadsImagesAutomatically, isAlgorithmicDarkeningAllowed,
                              safeBrowsingEnabled);
}

std::string PlatformWebSettings::AndroidWebSettings::toString() const {
    return values::recordText("AndroidWebSettings",
                              {{"supportZoom", textOf(supportZoom)},
                               {"allowFileAccess", textOf(allowFileAccess)},
                               {"textZoom", textOf(textZoom)},
                               {"useWideViewPort", textOf(useWideViewPort)},
                               {"standardFontFamily", standardFontFamily},
                               {"defaultFontSize", textOf(defaultFontSize)},
                               {"loadsImagesAutomatically", textOf(loadsImagesAutomatically)},
                               {"isAlgorithmicDarkeningAllowed", textOf(isAlgorithmicDarkeningAllowed)},
                               {"safeBrowsingEnabled", textOf(safeBrowsingEnabled)}});
}

std::int32_t PlatformWebSettings::DesktopWebSettings::hashCode() const {
    return values::hashFields(offScreenRendering, transparent);
}

std::string PlatformWebSettings::DesktopWebSettings::toString() const {
    return values::recordText("DesktopWebSettings",
                              {{"offScreenRendering", textOf(offScreenRendering)}, {"transparent", textOf(transparent)}});
}

const PlatformWebSettings::IOSWebSettings& PlatformWebSettings::IOSWebSettings::instance() {
    // A function-local static is built once, on the first call, even when several threads call at
    // the same time. With the constructor private, it is the only instance, so address equality in
    // operator== holds for every reference handed out.
    static const IOSWebSettings shared;
    return shared;
}

// Hashes the fixed name, so the value is the same on every call and for every reference.
std::int32_t PlatformWebSettings::IOSWebSettings::hashCode() const { return values::hashOf(toString()); }

std::string PlatformWebSettings::IOSWebSettings::toString() const { return "IOSWebSettings"; }

}  // namespace webview
