/*
 * Helpers for driving a Composition directly with TestNode trees. Box and Leaf emit nodes through
 * emitNode at their caller's source location, passing a TestNode factory and an updater that
 * counts updates, and shape prints a tree for comparing structure. Attach, detach, remember and
 * forget events go into one shared Events list, so a test can check their order.
 */
#pragma once
// A tiny node type and a few UI functions made of it, for driving a Composition directly.
#include <memory>
#include <source_location>
#include <string>
#include <vector>

#include "platform/ui/Composition.h"
#include "platform/ui/Node.h"
#include "platform/ui/Remember.h"

namespace platform::ui::testing {

using Events = std::vector<std::string>;

class TestNode : public Node {
public:
    // events may be null, and then nothing is recorded.
    TestNode(std::string name, Events* events = nullptr) : name(std::move(name)), events_(events) {}
    std::string name;
    int updates = 0;

protected:
    void onAttached() override { record("attach " + name); }
    void onDetached() override { record("detach " + name); }

private:
    void record(std::string event) {
        if (events_) events_->push_back(std::move(event));
    }
    Events* events_;
};

// "root(a,b(c))": names in child order.
inline std::string shape(const Node& node) {
    // Casts every node to TestNode unchecked, so the tree must hold only TestNodes.
    std::string text = static_cast<const TestNode&>(node).name;
    if (node.children().empty()) return text;
    text += "(";
    for (std::size_t i = 0; i < node.children().size(); ++i) {
        if (i) text += ",";
        text += shape(*node.children()[i]);
    }
    return text + ")";
}

inline TestNode& Box(std::string name, std::function<void()> content, Events* events = nullptr,
                     std::source_location site = std::source_location::current()) {
    // site defaults to where Box is called, so separate call sites are separate positions.
    return emitNode<TestNode>(
        site, [name, events] { return std::make_unique<TestNode>(name, events); },
        [](TestNode& node) { ++node.updates; }, std::move(content));
}

inline TestNode& Leaf(std::string name, Events* events = nullptr,
                      std::source_location site = std::source_location::current()) {
    // A Box with no content, forwarding its caller's site rather than this line's.
    return Box(std::move(name), {}, events, site);
}

// Tells when its place is applied and when it leaves.
class Witness : public RememberObserver {
public:
    // Keeps events by pointer, so the list must outlive the witness.
    Witness(std::string name, Events& events) : name_(std::move(name)), events_(&events) {}
    void onRemembered() override { events_->push_back("remember " + name_); }
    void onForgotten() override { events_->push_back("forget " + name_); }

private:
    std::string name_;
    Events* events_;
};

}  // namespace platform::ui::testing
