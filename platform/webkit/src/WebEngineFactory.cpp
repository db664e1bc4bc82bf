/*
 * Keeps two engine factories, a chosen one and the system's, and builds each engine from the
 * chosen one when it is set, falling back to the system's.
 */
#include "WebEngineFactory.h"

#include <stdexcept>

namespace platform::webkit {
namespace {

// Function-local statics are created on first use, so setters called during other static
// initialization still find them.
WebEngineFactory& chosenFactory() {
    static WebEngineFactory factory;
    return factory;
}

WebEngineFactory& systemFactory() {
    static WebEngineFactory factory;
    return factory;
}

}  // namespace

void setWebEngineFactory(WebEngineFactory factory) { chosenFactory() = std::move(factory); }

void setSystemWebEngineFactory(WebEngineFactory factory) { systemFactory() = std::move(factory); }

std::unique_ptr<WebEngine> makeWebEngine(const WKWebViewConfiguration& configuration) {
    auto& factory = chosenFactory() ? chosenFactory() : systemFactory();
    if (!factory) throw std::logic_error("no web engine: none chosen and no app started the system's");
    auto engine = factory(configuration);
    if (!engine) throw std::logic_error("the web engine factory gave no engine");
    return engine;
}

}  // namespace platform::webkit
