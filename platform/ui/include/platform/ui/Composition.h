#pragma once
// Runs UI functions into a tree of nodes and keeps it up to date as the state they read changes.
//
// A UI function takes `std::source_location site = std::source_location::current()` as its last
// parameter and wraps its body in restartableGroup(site, ...). Its identity is its call site (plus
// optional keys) among its parent's children, so its remembered values and nodes survive re-runs
// and the coming and going of conditional siblings.
#include <functional>
#include <memory>
#include <source_location>

#include "platform/ui/Keys.h"
#include "platform/ui/Node.h"

namespace platform::ui {

namespace detail {
class Composer;
}

class Composition {
public:
    explicit Composition(std::shared_ptr<Node> root);
    // Disposes. From inside the composition's own frame (a UI body or an observer dropping its
    // owner) the frame ends first and then disposes; the runtime stays alive until then.
    ~Composition();
    Composition(const Composition&) = delete;
    Composition& operator=(const Composition&) = delete;

    // Composes the content at once and applies it; replaces any earlier content.
    void setContent(std::function<void()> content);
    // Called whenever the composition wants runFrame() (a state it read changed).
    void setFrameRequester(std::function<void()> requester);
    // Re-runs the invalidated scopes in tree order, then applies their changes. When a UI body
    // throws, what it reached is applied and what it did not reach leaves; then the exception
    // goes on to the caller, and later frames work on that tree.
    void runFrame();
    bool hasInvalidations() const;
    // Everything leaves the UI: nodes are removed, remembered values forgotten, effects cancelled.
    // Asked for from inside a frame, it happens when the frame ends.
    void dispose();

    const std::shared_ptr<Node>& root() const;

private:
    std::shared_ptr<detail::Composer> composer_;
};

// A group whose body is kept and re-run alone when a state it read changes. The body outlives
// this call: capture values or remembered objects, never locals by reference.
void restartableGroup(std::source_location site, std::function<void()> body);
void restartableGroup(std::source_location site, Keys keys, std::function<void()> body);

// A group that runs once per run of its parent: for a conditional section or a loop body.
void group(std::source_location site, std::function<void()> body);
void group(std::source_location site, Keys keys, std::function<void()> body);

namespace detail {
Node& emitNodeGroup(std::source_location site, const std::function<std::shared_ptr<Node>()>& factory,
                    const std::function<void(Node&)>& update, std::function<void()> content);
}

// A group that owns one node, made by `factory` on the group's first run; `update` runs on every
// run of the group; the nodes that `content` emits become the node's children. `content` is a
// restartable scope of its own (either function may be empty).
template <class N>
N& emitNode(std::source_location site, std::function<std::unique_ptr<N>()> factory,
            std::function<void(N&)> update, std::function<void()> content) {
    Node& node = detail::emitNodeGroup(
        site, [&factory] { return std::shared_ptr<Node>(factory()); },
        [&update](Node& made) {
            if (update) update(static_cast<N&>(made));
        },
        std::move(content));
    return static_cast<N&>(node);
}

}  // namespace platform::ui
