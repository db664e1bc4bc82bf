/*
 * Defines the root UI function: a restartable group, keyed by its call site, that shows the sample
 * screen.
 */
#include "WebViewApp.h"

#include "platform/ui/Composition.h"
#include "sample/BasicWebViewSample.h"

namespace webview {

void WebViewApp(std::source_location site) {
    platform::ui::restartableGroup(site, [] { BasicWebViewSample(); });
}

}  // namespace webview
