/*
 * Changes a node's children while keeping parent links and attached flags in step. Attach hooks
 * run parent first; detach hooks run children first.
 */
#include "NodeTree.h"

#include <unordered_set>

namespace platform::ui::detail {

void NodeTree::adoptRoot(Node& root) { root.attached_ = true; }

bool NodeTree::setChildren(Node& parent, std::vector<std::shared_ptr<Node>> desired) {
    // The same pointers in the same order change nothing and request no layout.
    if (desired == parent.children_) return false;
    std::unordered_set<const Node*> kept;
    for (const auto& child : desired) kept.insert(child.get());
    std::vector<std::shared_ptr<Node>> removed;
    for (const auto& child : parent.children_)
        if (!kept.contains(child.get())) removed.push_back(child);

    // A child already under this parent is only moved, so it gets no attach hook. Only nodes with
    // another parent or none count as added.
    std::vector<Node*> added;
    for (const auto& child : desired)
        if (child->parent_ != &parent) added.push_back(child.get());
    parent.children_ = std::move(desired);
    // Parent links are updated before any hook runs, so hooks see the new tree.
    for (const auto& child : removed) child->parent_ = nullptr;
    for (Node* child : added) child->parent_ = &parent;

    for (const auto& child : removed)
        if (child->attached_) detach(*child);
    if (parent.attached_)
        for (Node* child : added) attach(*child);
    parent.requestLayout();
    return true;
}

void NodeTree::attach(Node& node) {
    if (node.attached_) return;
    node.attached_ = true;
    node.onAttached();
    for (const auto& child : node.children_) attach(*child);
}

void NodeTree::detach(Node& node) {
    // Children are detached before their parent, the reverse of attach.
    for (const auto& child : node.children_) detach(*child);
    node.attached_ = false;
    node.onDetached();
}

}  // namespace platform::ui::detail
