#include "PlatformDefaults.h"

namespace platform::webkit::gtk {
namespace {

gboolean answerWithoutCredentials(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
    webkit_authentication_request_authenticate(request, nullptr);
    return TRUE;
}

// WebKitGTK would save an attachment to the user's folders and drop any other response it cannot show.
gboolean showWhatCanBeShown(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision)))
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

// Answered here, the dialog closes as the handler returns, and the page's script goes on.
gboolean answerScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
        case WEBKIT_SCRIPT_DIALOG_ALERT:
        case WEBKIT_SCRIPT_DIALOG_PROMPT: break;
        case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, FALSE); break;
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM: webkit_script_dialog_confirm_set_confirmed(dialog, TRUE); break;
    }
    return TRUE;
}

// WebKitGTK would show its print dialog and wait in it, the app's main loop held until the user closes it.
gboolean printNothing(WebKitWebView*, WebKitPrintOperation*, gpointer) { return TRUE; }

}  // namespace

void decideAsThePlatformDoes(WebKitWebView* view) {
    g_signal_connect(view, "authenticate", G_CALLBACK(answerWithoutCredentials), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(showWhatCanBeShown), nullptr);
    g_signal_connect(view, "script-dialog", G_CALLBACK(answerScriptDialog), nullptr);
    g_signal_connect(view, "print", G_CALLBACK(printNothing), nullptr);
}

void refuseDownloads(WebKitNetworkSession* session) {
    g_signal_connect(session, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer) { webkit_download_cancel(download); }),
                     nullptr);
}

}  // namespace platform::webkit::gtk
