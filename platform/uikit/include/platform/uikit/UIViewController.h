#pragma once
#include <memory>

#include "platform/uikit/UIView.h"

namespace platform::uikit {

// Owns one view hierarchy; subclasses create their root view.
class UIViewController {
public:
    virtual ~UIViewController() = default;
    virtual std::shared_ptr<UIView> view() = 0;
};

}  // namespace platform::uikit
