/*
 * Draws a horizontal progress indicator. It has a track in the theme's primary colour at reduced
 * alpha and a part filled from the left, whose width is the progress fraction. ProgressBar emits
 * one IndicatorNode per call site and, on each run, updates that node's modifier and look. The
 * node takes its size from the offered space and a 240 by 4 default through sizeWithin.
 */
#include "platform/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "LayoutNode.h"
#include "platform/ui/Composition.h"
#include "platform/ui/Theme.h"

namespace platform::ui {
namespace {

constexpr uikit::CGSize defaultSize{240, 4};
constexpr float trackAlpha = 0.24f;

class IndicatorNode final : public LayoutNode {
public:
    std::string_view element() const override { return "ProgressBar"; }

    void setLook(float progress, Color color) {
        // NaN reads as empty and other values clamp to 0..1; for example, 1.5 fills the whole
        // track. An unchanged result skips the layout request.
        const float filled = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
        if (filled == filled_ && color == color_) return;
        filled_ = filled;
        color_ = color;
        requestLayout();
    }

    void draw(std::vector<DrawRect>& ops) const override {
        const auto track = bounds();
        ops.push_back({track, color_.withAlpha(trackAlpha)});
        // With nothing filled, or with a zero-width track, only the track is drawn.
        if (filled_ > 0 && track.size.width > 0) {
            ops.push_back({{track.origin, {track.size.width * filled_, track.size.height}}, color_});
        }
    }

protected:
    uikit::CGRect arrange(uikit::CGRect space) override {
        return {space.origin, sizeWithin(space.size, defaultSize)};
    }

private:
    float filled_ = 0;
    Color color_;
};

}  // namespace

void ProgressBar(float progress, Modifier modifier, std::source_location site) {
    const Color color = currentColors().primary;
    emitNode<IndicatorNode>(
        site, [] { return std::make_unique<IndicatorNode>(); },
        [=](IndicatorNode& node) {
            node.setModifier(modifier);
            node.setLook(progress, color);
        },
        [] {});
}

}  // namespace platform::ui
