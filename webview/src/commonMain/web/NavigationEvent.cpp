/*
 * Gives each navigator command its hash and text form. Commands without fields hash their fixed
 * names, so any two Back events are equal and hash alike. The others hash their fields in
 * declaration order and print them by name. Plain strings are shown as they are, while optional,
 * header and byte fields go through textOf. The callback of EvaluateJavaScript counts by identity:
 * events with the same script but separately made callbacks differ, while copies of one event stay
 * equal.
 */
#include "web/NavigationEvent.h"

namespace webview::detail {

using values::textOf;

std::int32_t NavigationEvent::Back::hashCode() const { return values::hashOf(toString()); }

std::string NavigationEvent::Back::toString() const { return "Back"; }

std::int32_t NavigationEvent::Forward::hashCode() const { return values::hashOf(toString()); }

std::string NavigationEvent::Forward::toString() const { return "Forward"; }

std::int32_t NavigationEvent::Reload::hashCode() const { return values::hashOf(toString()); }

std::string NavigationEvent::Reload::toString() const { return "Reload"; }

std::int32_t NavigationEvent::StopLoading::hashCode() const { return values::hashOf(toString()); }

std::string NavigationEvent::StopLoading::toString() const { return "StopLoading"; }

// The header map counts too, so the same URL with different extra headers is a different event.
std::int32_t NavigationEvent::LoadUrl::hashCode() const { return values::hashFields(url, additionalHttpHeaders); }

std::string NavigationEvent::LoadUrl::toString() const {
    return values::recordText("LoadUrl", {{"url", url}, {"additionalHttpHeaders", textOf(additionalHttpHeaders)}});
}

std::int32_t NavigationEvent::LoadHtml::hashCode() const {
    return values::hashFields(html, baseUrl, mimeType, encoding, historyUrl);
}

std::string NavigationEvent::LoadHtml::toString() const {
    // html is a required string and is shown raw. The four optional fields go through textOf, so
    // an absent value prints distinctly from an empty one.
    return values::recordText("LoadHtml", {{"html", html},
                                           {"baseUrl", textOf(baseUrl)},
                                           {"mimeType", textOf(mimeType)},
                                           {"encoding", textOf(encoding)},
                                           {"historyUrl", textOf(historyUrl)}});
}

std::int32_t NavigationEvent::PostUrl::hashCode() const { return values::hashFields(url, postData); }

std::string NavigationEvent::PostUrl::toString() const {
    return values::recordText("PostUrl", {{"url", url}, {"postData", textOf(postData)}});
}

// The callback's part in the hash follows its identity, not its code, matching how operator==
// compares it.
std::int32_t NavigationEvent::EvaluateJavaScript::hashCode() const { return values::hashFields(script, callback); }

std::string NavigationEvent::EvaluateJavaScript::toString() const {
    // Callback::toString gives "null" when no callback was given, otherwise "Callback@" followed
    // by its identity hash in hexadecimal.
    return values::recordText("EvaluateJavaScript", {{"script", script}, {"callback", callback.toString()}});
}

}  // namespace webview::detail
