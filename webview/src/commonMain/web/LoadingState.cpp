/*
 * Gives each loading phase its hash and text form. The field-free phases hash their fixed names,
 * so any two Initializing or Finished values are equal and hash alike.
 */
#include "web/LoadingState.h"

#include <bit>

namespace webview {

std::int32_t LoadingState::Initializing::hashCode() const { return values::hashOf(toString()); }

std::string LoadingState::Initializing::toString() const { return "Initializing"; }

bool LoadingState::Loading::operator==(const Loading& other) const {
    // Compares raw bits rather than float values: 0.0f and -0.0f differ here, though == calls them
    // equal. A NaN with identical bits matches itself, though NaN != NaN under ==.
    return std::bit_cast<std::uint32_t>(progress) == std::bit_cast<std::uint32_t>(other.progress);
}

std::int32_t LoadingState::Loading::hashCode() const { return values::hashOf(progress); }

std::string LoadingState::Loading::toString() const {
    return values::recordText("Loading", {{"progress", values::textOf(progress)}});
}

std::int32_t LoadingState::Finished::hashCode() const { return values::hashOf(toString()); }

std::string LoadingState::Finished::toString() const { return "Finished"; }

}  // namespace webview
