#pragma once
// Everything of the web view framework in one include.
#include "platform/webkit/WKNavigation.h"
#include "platform/webkit/WKNavigationDelegate.h"
#include "platform/webkit/WKWebView.h"
#include "platform/webkit/WKWebViewConfiguration.h"
#include "platform/webkit/WebEngine.h"
