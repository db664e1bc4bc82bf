/*
 * Climbs parent links to the topmost node and calls that node's layout requester, if one is set,
 * so a request from any depth reaches the root's callback.
 */
#include "platform/ui/Node.h"

namespace platform::ui {

Node::Node() = default;
Node::~Node() = default;

void Node::requestLayout() {
    Node* top = this;
    while (top->parent_) top = top->parent_;
    if (top->layoutRequester_) top->layoutRequester_();
}

void Node::setLayoutRequester(std::function<void()> requester) {
    layoutRequester_ = std::move(requester);
}

}  // namespace platform::ui
