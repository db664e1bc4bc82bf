#pragma once
// A node of the UI tree. Groups emit nodes; the composition owns the tree's shape and changes it
// only while applying a frame, so a node never sees a half-built set of children.
#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

namespace detail {
class NodeTree;
}

class Node {
public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    // True while the node hangs (through its parents) under a composition's root.
    bool isAttached() const { return attached_; }

    // Asks the owning host for a new layout and draw: the request travels to the root of the tree.
    void requestLayout();
    // Installed by the host on its root node; called on every requestLayout() below it.
    void setLayoutRequester(std::function<void()> requester);

protected:
    // After the node entered an attached tree (during apply, parents before children).
    virtual void onAttached() {}
    // After the node was removed from an attached tree (children before parents).
    virtual void onDetached() {}

private:
    friend class detail::NodeTree;

    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    bool attached_ = false;
    std::function<void()> layoutRequester_;
};

}  // namespace platform::ui
