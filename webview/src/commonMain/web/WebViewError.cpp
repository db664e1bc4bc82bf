/*
 * Hashes as 31 * code + hash(description) and prints as WebViewError(code=..., description=...).
 */
#include "web/WebViewError.h"

#include "web/ValueSupport.h"

namespace webview {

std::int32_t WebViewError::hashCode() const { return values::hashFields(code, description); }

std::string WebViewError::toString() const {
    return values::recordText("WebViewError", {{"code", values::textOf(code)}, {"description", description}});
}

}  // namespace webview
