// The composer: runs UI functions into a tree of groups and keeps the node tree in step with it.
//
// Design note.
// - A group is identified by (call site, keys) among its parent's children. On a run, each child
//   call takes the first unused old child with its identity (so equal identities keep their old
//   order); old children nobody took leave the UI. A child found where it was before costs O(1).
// - A group's slots are taken in call order; their count is fixed by the first run. Slot values
//   live in their own allocation, so references handed out stay valid while the place lives.
// - A restartable group is a state reader: reads while it is the innermost running restartable
//   group subscribe it. A change marks it invalid; runFrame() re-runs invalid groups one by one,
//   always the earliest in tree order, each at most once per frame (one invalidated again after
//   its run waits for the next frame, so a scope that writes what it reads cannot spin).
// - A run never touches nodes or calls observers. It records: node groups whose child list may
//   have changed (only when some group's children were added, removed or reordered), values that
//   left, values that entered. apply() then does node operations in tree order, then forgets what
//   left in reverse order, then remembers what entered in order, so callbacks only ever see a
//   finished tree. Leaving groups are unsubscribed and dropped from the invalid set at once, and
//   destroyed only after their values were forgotten.
// - A run ends the same way however its body ends. When a body throws, its group keeps the
//   children it reached (kept or new, each ended in turn as the exception passed), the old
//   children it did not reach leave as above, and the frame still applies what its runs
//   recorded before the exception goes on to the host. So after any frame every group in the
//   tree is reachable from the root, the invalid and reshaped sets hold only such groups, and
//   every place that left is forgotten: the next frame starts from a sound tree. The group
//   whose body threw stays subscribed to what it read before the throw; a change to that
//   re-runs it. A group counts as composed (its slot count fixed) only once a run completes.
// - Nothing a body or an observer does can free the composer under a frame, nor start another
//   frame inside it: dispose() asked for during a frame (its runs or its apply) only marks the
//   composer, whose frame stops re-running, applies and then disposes; the frame holds a
//   reference to the composer, so dropping its last owner meanwhile frees it only when the frame
//   has ended; runFrame() inside a frame does nothing (the frame asks the host for another when
//   a scope is left invalid).
// - Waking follows "change state first, then collect whom to wake, then wake them": a state
//   write stores the value, copies its reader list, then notifies; notifying a group only marks
//   it and may ask the host for a frame, never runs anything.
#include "platform/ui/Composition.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <utility>
#include <vector>

#include "NodeTree.h"
#include "platform/ui/Remember.h"
#include "platform/ui/State.h"

namespace platform::ui::detail {

class Composer;

struct Group final : StateReader {
    Group(Composer& owner, Group* parentGroup, std::source_location callSite, Keys groupKeys,
          bool isRestartable)
        : composer(owner), parent(parentGroup), site(callSite), keys(std::move(groupKeys)),
          restartable(isRestartable) {}

    bool is(std::source_location other, const Keys* otherKeys, bool otherRestartable) const {
        return site.line() == other.line() && site.column() == other.column() &&
               restartable == otherRestartable &&
               (site.file_name() == other.file_name() ||
                std::strcmp(site.file_name(), other.file_name()) == 0) &&
               (otherKeys ? keys == *otherKeys : keys.empty());
    }

    void onStateChanged() override;

    Composer& composer;
    Group* parent;
    std::source_location site;
    Keys keys;
    bool restartable;
    std::function<void()> body;  // kept by restartable groups only
    std::vector<std::unique_ptr<Group>> children;
    std::vector<std::unique_ptr<Slot>> slots;
    std::shared_ptr<Node> node;  // set on groups that emit a node
    std::size_t indexInParent = 0;
    bool composed = false;  // finished its first run
    bool leaving = false;
    std::uint64_t ranInFrame = 0;
};

class Composer : public std::enable_shared_from_this<Composer> {
public:
    explicit Composer(std::shared_ptr<Node> root) : root_(std::move(root)) {
        if (!root_) throw std::invalid_argument("a composition needs a root node");
        NodeTree::adoptRoot(*root_);
        rootGroup_ = std::make_unique<Group>(*this, nullptr, std::source_location::current(), Keys(),
                                             true);
        rootGroup_->node = root_;
    }

    static Composer& current() {
        if (!current_ || current_->runs_.empty())
            throw std::logic_error("a UI function was called outside a composition");
        return *current_;
    }

    const std::shared_ptr<Node>& root() const { return root_; }
    bool hasInvalidations() const { return !invalid_.empty(); }
    void setFrameRequester(std::function<void()> requester) { frameRequester_ = std::move(requester); }

    void setContent(std::function<void()> content) {
        if (disposed_ || disposeRequested_) return;
        rootGroup_->body = std::move(content);
        invalid_.insert(rootGroup_.get());
        runFrame();
    }

    // A failure in a body or an observer ends the frame's runs or its apply early, then goes on to
    // the caller once the frame has ended soundly (the first one, when both fail).
    void runFrame() {
        if (disposed_ || busy_) return;
        const auto alive = shared_from_this();
        std::exception_ptr failure;
        {
            BusyScope busy(*this);
            try {
                FrameScope frame(*this);
                while (Group* next = disposeRequested_ ? nullptr : earliestInvalid()) rerun(*next);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!disposeRequested_) {
                try {
                    apply();
                } catch (...) {
                    if (!failure) failure = std::current_exception();
                }
            }
        }
        if (disposeRequested_)
            disposeNow();
        else if (!invalid_.empty())
            requestFrame();
        if (failure) std::rethrow_exception(failure);
    }

    void dispose() {
        if (disposed_) return;
        if (busy_) {
            disposeRequested_ = true;
            return;
        }
        const auto alive = shared_from_this();
        disposeNow();
    }

    void invalidate(Group& group) {
        if (group.leaving || disposed_ || disposeRequested_) return;
        if (invalid_.insert(&group).second && invalid_.size() == 1 && !inFrame_) requestFrame();
    }

    void runChild(std::source_location site, const Keys* keys, bool restartable,
                  std::function<void()> body) {
        Run& run = runs_.back();
        std::unique_ptr<Group> child = takeOldChild(run, site, keys, restartable);
        if (!child) {
            child = std::make_unique<Group>(*this, run.group, site, keys ? *keys : Keys(), restartable);
            run.reshaped = true;
        }
        Group& group = *child;
        run.group->children.push_back(std::move(child));
        if (restartable) {
            group.body = std::move(body);
            runBody(group, group.body);
        } else {
            runBody(group, body);
        }
    }

    Node& emitNode(std::source_location site, const std::function<std::shared_ptr<Node>()>& factory,
                   const std::function<void(Node&)>& update, std::function<void()> content) {
        Node* emitted = nullptr;
        runChild(site, nullptr, false, [&] {
            Group& group = *runs_.back().group;
            if (!group.node) {
                group.node = factory();
                if (!group.node) throw std::logic_error("a node factory returned no node");
                // A node made on a later run (its factory threw before) joins its parent's node too.
                runs_[runs_.size() - 2].reshaped = true;
            }
            update(*group.node);
            emitted = group.node.get();
            if (content) runChild(site, nullptr, true, std::move(content));
        });
        return *emitted;
    }

    SlotClaim claimSlot(const Keys* keys) {
        Run& run = runs_.back();
        Group& group = *run.group;
        std::size_t index = run.slotCursor++;
        if (index < group.slots.size()) {
            Slot* slot = group.slots[index].get();
            if (slot && (!keys || slot->keys == *keys)) return {slot, index};
            if (slot) retire(std::move(group.slots[index]));
            return {nullptr, index};
        }
        if (group.composed)
            throw std::logic_error("a group asked for more remembered values than on its first run");
        group.slots.emplace_back();
        return {nullptr, index};
    }

    Slot& fillSlot(std::size_t index, std::unique_ptr<Slot> slot) {
        auto& place = runs_.back().group->slots.at(index);
        place = std::move(slot);
        if (place->observer()) toRemember_.push_back(place.get());
        return *place;
    }

private:
    struct Run {
        Group* group;
        std::vector<std::unique_ptr<Group>> oldChildren;
        std::size_t scan = 0;  // first old child not yet taken
        std::size_t slotCursor = 0;
        bool reshaped = false;  // children added, removed or reordered
    };

    // Makes this the running composer for one frame's runs, even when a body throws.
    class FrameScope {
    public:
        explicit FrameScope(Composer& composer)
            : composer_(composer), outer_(std::exchange(current_, &composer)) {
            composer_.inFrame_ = true;
            ++composer_.frame_;
        }
        ~FrameScope() {
            current_ = outer_;
            composer_.inFrame_ = false;
        }
        FrameScope(const FrameScope&) = delete;
        FrameScope& operator=(const FrameScope&) = delete;

    private:
        Composer& composer_;
        Composer* outer_;
    };

    // Marks the frame's runs and apply, or a disposal's apply, as under way.
    class BusyScope {
    public:
        explicit BusyScope(Composer& composer) : composer_(composer) { composer_.busy_ = true; }
        ~BusyScope() { composer_.busy_ = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Composer& composer_;
    };

    // Pops the run and puts the outer reader back even when the body throws.
    class RunScope {
    public:
        RunScope(Composer& composer, Group& group) : composer_(composer) {
            Run run{&group, std::move(group.children)};
            group.children.clear();
            group.children.reserve(run.oldChildren.size());
            composer_.runs_.push_back(std::move(run));
            if (group.restartable) {
                group.unsubscribeAll();
                composer_.invalid_.erase(&group);
                group.ranInFrame = composer_.frame_;
                outerReader_ = exchangeCurrentReader(&group);
                swappedReader_ = true;
            }
        }
        ~RunScope() {
            if (swappedReader_) exchangeCurrentReader(outerReader_);
            composer_.runs_.pop_back();
        }
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;

    private:
        Composer& composer_;
        StateReader* outerReader_ = nullptr;
        bool swappedReader_ = false;
    };

    void runBody(Group& group, const std::function<void()>& body) {
        RunScope scope(*this, group);
        try {
            if (body) body();
            if (group.composed && runs_.back().slotCursor != group.slots.size())
                throw std::logic_error("a group asked for fewer remembered values than on its first run");
        } catch (...) {
            endRun(group);
            throw;
        }
        endRun(group);
        group.composed = true;
    }

    // The old children the run did not take leave; the group's children are what it reached.
    void endRun(Group& group) {
        Run& run = runs_.back();
        for (auto& old : run.oldChildren) {
            if (!old) continue;
            leave(std::move(old));
            run.reshaped = true;
        }
        if (run.reshaped) markReshaped(group);
        for (std::size_t i = 0; i < group.children.size(); ++i) group.children[i]->indexInParent = i;
    }

    void rerun(Group& group) { runBody(group, group.body); }

    static std::unique_ptr<Group> takeOldChild(Run& run, std::source_location site, const Keys* keys,
                                               bool restartable) {
        auto& old = run.oldChildren;
        while (run.scan < old.size() && !old[run.scan]) ++run.scan;
        for (std::size_t i = run.scan; i < old.size(); ++i) {
            if (!old[i] || !old[i]->is(site, keys, restartable)) continue;
            if (i != run.scan) run.reshaped = true;
            return std::move(old[i]);
        }
        return nullptr;
    }

    void markReshaped(Group& group) {
        Group* owner = &group;
        while (owner && !owner->node) owner = owner->parent;
        if (owner) reshaped_.insert(owner);
    }

    void leave(std::unique_ptr<Group> top) {
        markLeaving(*top);
        leftGroups_.push_back(std::move(top));
    }

    void markLeaving(Group& group) {
        group.leaving = true;
        group.unsubscribeAll();
        invalid_.erase(&group);
        reshaped_.erase(&group);
        for (auto& slot : group.slots)
            if (slot) noteLeaving(*slot);
        for (auto& child : group.children) markLeaving(*child);
    }

    void retire(std::unique_ptr<Slot> slot) {
        noteLeaving(*slot);
        leftSlots_.push_back(std::move(slot));
    }

    void noteLeaving(Slot& slot) {
        RememberObserver* observer = slot.observer();
        if (!observer) return;
        if (slot.remembered)
            toForget_.push_back(observer);
        else
            std::erase(toRemember_, &slot);
    }

    static std::vector<std::size_t> pathOf(const Group& group) {
        std::vector<std::size_t> path;
        for (const Group* at = &group; at->parent; at = at->parent) path.push_back(at->indexInParent);
        std::ranges::reverse(path);
        return path;
    }

    Group* earliestInvalid() const {
        Group* earliest = nullptr;
        std::vector<std::size_t> earliestPath;
        for (Group* group : invalid_) {
            if (group->ranInFrame == frame_) continue;
            auto path = pathOf(*group);
            if (!earliest || path < earliestPath) {
                earliest = group;
                earliestPath = std::move(path);
            }
        }
        return earliest;
    }

    static void collectNodes(const Group& group, std::vector<std::shared_ptr<Node>>& into) {
        for (const auto& child : group.children) {
            if (child->node)
                into.push_back(child->node);
            else
                collectNodes(*child, into);
        }
    }

    void apply() {
        std::vector<std::pair<std::vector<std::size_t>, Group*>> nodeGroups;
        for (Group* group : std::exchange(reshaped_, {})) nodeGroups.emplace_back(pathOf(*group), group);
        std::ranges::sort(nodeGroups);
        for (auto& [path, group] : nodeGroups) {
            std::vector<std::shared_ptr<Node>> desired;
            collectNodes(*group, desired);
            NodeTree::setChildren(*group->node, std::move(desired));
        }

        auto forgotten = std::exchange(toForget_, {});
        auto leftGroups = std::exchange(leftGroups_, {});
        auto leftSlots = std::exchange(leftSlots_, {});
        for (auto it = forgotten.rbegin(); it != forgotten.rend(); ++it) (*it)->onForgotten();
        leftSlots.clear();
        leftGroups.clear();

        for (Slot* slot : std::exchange(toRemember_, {})) {
            slot->remembered = true;
            slot->observer()->onRemembered();
        }
    }

    void disposeNow() {
        disposed_ = true;
        BusyScope busy(*this);
        leave(std::move(rootGroup_));
        NodeTree::setChildren(*root_, {});
        apply();
    }

    void requestFrame() {
        if (frameRequester_) frameRequester_();
    }

    static thread_local Composer* current_;

    std::shared_ptr<Node> root_;
    std::unique_ptr<Group> rootGroup_;
    std::function<void()> frameRequester_;
    std::vector<Run> runs_;
    std::unordered_set<Group*> invalid_;
    std::unordered_set<Group*> reshaped_;  // node groups whose node's children must be recomputed
    std::vector<std::unique_ptr<Group>> leftGroups_;
    std::vector<std::unique_ptr<Slot>> leftSlots_;
    std::vector<RememberObserver*> toForget_;
    std::vector<Slot*> toRemember_;
    std::uint64_t frame_ = 0;
    bool inFrame_ = false;  // its runs are under way
    bool busy_ = false;     // its runs or an apply are under way
    bool disposeRequested_ = false;
    bool disposed_ = false;
};

thread_local Composer* Composer::current_ = nullptr;

void Group::onStateChanged() { composer.invalidate(*this); }

SlotClaim claimSlot(const Keys* keys) { return Composer::current().claimSlot(keys); }

Slot& fillSlot(std::size_t index, std::unique_ptr<Slot> slot) {
    return Composer::current().fillSlot(index, std::move(slot));
}

void throwSlotTypeChanged() {
    throw std::logic_error("a remembered value changed its type between runs of its group");
}

Node& emitNodeGroup(std::source_location site, const std::function<std::shared_ptr<Node>()>& factory,
                    const std::function<void(Node&)>& update, std::function<void()> content) {
    return Composer::current().emitNode(site, factory, update, std::move(content));
}

}  // namespace platform::ui::detail

namespace platform::ui {

Composition::Composition(std::shared_ptr<Node> root)
    : composer_(std::make_shared<detail::Composer>(std::move(root))) {}

Composition::~Composition() { composer_->dispose(); }

void Composition::setContent(std::function<void()> content) { composer_->setContent(std::move(content)); }

void Composition::setFrameRequester(std::function<void()> requester) {
    composer_->setFrameRequester(std::move(requester));
}

void Composition::runFrame() { composer_->runFrame(); }

bool Composition::hasInvalidations() const { return composer_->hasInvalidations(); }

void Composition::dispose() { composer_->dispose(); }

const std::shared_ptr<Node>& Composition::root() const { return composer_->root(); }

void restartableGroup(std::source_location site, std::function<void()> body) {
    detail::Composer::current().runChild(site, nullptr, true, std::move(body));
}

void restartableGroup(std::source_location site, Keys keys, std::function<void()> body) {
    detail::Composer::current().runChild(site, &keys, true, std::move(body));
}

void group(std::source_location site, std::function<void()> body) {
    detail::Composer::current().runChild(site, nullptr, false, std::move(body));
}

void group(std::source_location site, Keys keys, std::function<void()> body) {
    detail::Composer::current().runChild(site, &keys, false, std::move(body));
}

}  // namespace platform::ui
