#pragma once
// The engine factory chosen by setWebEngineFactory, for the view to create its engine with.
#include <memory>

#include "platform/webkit/WebEngine.h"

namespace platform::webkit {

// Throws std::logic_error when no factory is chosen.
std::unique_ptr<WebEngine> makeWebEngine(const WKWebViewConfiguration& configuration);

}  // namespace platform::webkit
