#pragma once
// The composition's hands on the node tree: the only code that changes a node's children.
#include <memory>
#include <vector>

#include "platform/ui/Node.h"

namespace platform::ui::detail {

class NodeTree {
public:
    // The host's root counts as attached from the start; no hook runs for it.
    static void adoptRoot(Node& root);
    // Makes `desired` the parent's children: removed nodes are detached (hooks after the removal),
    // then new ones attached. Returns whether anything changed.
    static bool setChildren(Node& parent, std::vector<std::shared_ptr<Node>> desired);

private:
    static void attach(Node& node);
    static void detach(Node& node);
};

}  // namespace platform::ui::detail
