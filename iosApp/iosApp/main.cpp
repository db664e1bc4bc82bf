#include "iosApp/iOSApp.h"
#include "platform/swiftui/App.h"

int main() {
    platform::swiftui::appMain<webview::iOSApp>();
    return 0;
}
