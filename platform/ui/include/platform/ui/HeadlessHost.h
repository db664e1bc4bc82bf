#pragma once
// A host without a window, for tests: frames run only when asked, and what a window would show is
// exposed as data. Effects run on the main dispatcher; pumping it is the caller's job.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/DrawRect.h"
#include "platform/uikit/CGGeometry.h"
#include "platform/uikit/UIView.h"

namespace platform::ui {

class HostedComposition;

struct LaidOutElement {
    std::string element;  // "Column", "ProgressBar", "NativeView"
    uikit::CGRect frame;
    bool operator==(const LaidOutElement&) const = default;
};

class HeadlessHost {
public:
    // Shows the content's first frame at once.
    HeadlessHost(uikit::CGSize size, std::function<void()> content);
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // One frame: recompose what changed, apply, lay out, draw.
    void frame();
    // Whether a frame was asked for since the last one.
    bool frameRequested() const { return frameRequested_; }
    // Lays out again at the new size.
    void setSize(uikit::CGSize size);
    // Everything leaves the UI; native views are released. A UI body may dispose or destroy its
    // host: the frame ends first.
    void dispose();

    const std::vector<DrawRect>& drawOps() const;
    // Every laid-out element in tree order, with its bounds.
    std::vector<LaidOutElement> layout() const;
    // The native views in the view hierarchy, in the order they entered; each one's frame is its
    // element's bounds.
    const std::vector<std::shared_ptr<uikit::UIView>>& nativeViews() const;

private:
    std::shared_ptr<HostedComposition> composition_;
    bool frameRequested_ = false;
};

}  // namespace platform::ui
