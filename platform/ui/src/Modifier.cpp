/*
 * Each fill method returns a copy with its fill flags set; the original and its other settings are
 * unchanged.
 */
#include "platform/ui/Modifier.h"

namespace platform::ui {

Modifier Modifier::fillSize() const {
    Modifier filled = *this;
    filled.fillWidth_ = true;
    filled.fillHeight_ = true;
    return filled;
}

Modifier Modifier::fillWidth() const {
    Modifier filled = *this;
    filled.fillWidth_ = true;
    return filled;
}

}  // namespace platform::ui
