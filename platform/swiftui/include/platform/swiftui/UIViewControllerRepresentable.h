#pragma once
// A view that wraps a view controller. The framework asks the wrapper for its controller once, when
// it first places the wrapper, and holds it while the wrapper stays in its window; the controller's
// view fills the place. Whenever the framework updates the wrapper (right after creation, and when
// the window changes size) it calls updateUIViewController.
#include <concepts>
#include <memory>

#include "platform/swiftui/View.h"
#include "platform/uikit/UIViewController.h"

namespace platform::swiftui {

// What the framework passes to the wrapper's calls. The stand-in has no coordinator, transaction or
// environment to offer, so it carries nothing.
struct UIViewControllerRepresentableContext {};

// The controller-type-independent face the framework calls.
class AnyUIViewControllerRepresentable : public View {
public:
    using Context = UIViewControllerRepresentableContext;

    AnyView body() const final { return nullptr; }
    virtual std::shared_ptr<uikit::UIViewController> makeController(Context& context) const = 0;
    virtual void updateController(uikit::UIViewController& controller, Context& context) const = 0;
};

template <std::derived_from<uikit::UIViewController> Controller>
class UIViewControllerRepresentable : public AnyUIViewControllerRepresentable {
public:
    virtual std::shared_ptr<Controller> makeUIViewController(Context& context) const = 0;
    virtual void updateUIViewController(Controller& controller, Context& context) const = 0;

private:
    std::shared_ptr<uikit::UIViewController> makeController(Context& context) const final {
        return makeUIViewController(context);
    }
    void updateController(uikit::UIViewController& controller, Context& context) const final {
        updateUIViewController(static_cast<Controller&>(controller), context);
    }
};

}  // namespace platform::swiftui
