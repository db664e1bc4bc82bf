/*
 * Keys are equal only with the same length and every pair equal, in order, by the left key's
 * equals.
 */
#include "platform/ui/Keys.h"

#include <algorithm>

namespace platform::ui {

bool Keys::operator==(const Keys& other) const {
    return std::ranges::equal(values_, other.values_,
                              [](const auto& a, const auto& b) { return a->equals(*b); });
}

}  // namespace platform::ui
