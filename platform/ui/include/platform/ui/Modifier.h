#pragma once
// How an element sizes itself within the space its parent offers.

namespace platform::ui {

class Modifier {
public:
    Modifier() = default;

    // Takes the full width and the full height offered.
    Modifier fillSize() const;
    // Takes the full width offered; the height stays the element's own.
    Modifier fillWidth() const;

    bool fillsWidth() const { return fillWidth_; }
    bool fillsHeight() const { return fillHeight_; }

    bool operator==(const Modifier&) const = default;

private:
    bool fillWidth_ = false;
    bool fillHeight_ = false;
};

}  // namespace platform::ui
