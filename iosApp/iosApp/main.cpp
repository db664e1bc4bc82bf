#include "iosApp/iOSApp.h"
#include "platform/swiftui/App.h"

// The arguments are the operating system's; the app reads none of them.
int main(int, char**) {
    platform::swiftui::appMain<webview::iOSApp>();
    return 0;
}
