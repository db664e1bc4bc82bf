/*
 * Tests the composition runtime against a tree of test nodes. It covers how remembered values keep
 * their slots, how call sites and keys identify groups, and which restartable scopes rerun after
 * state writes, and in what order. It also checks how apply orders node changes and forget and
 * remember callbacks, and how throws and disposal from inside a frame leave the tree. Each test
 * builds content with setContent, writes MutableState cells, calls runFrame, then checks the tree
 * shape, the event log and its own counters.
 */
#include "platform/ui/Composition.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "TestTree.h"
#include "platform/ui/Remember.h"
#include "platform/ui/State.h"

namespace platform::ui {
namespace {

using testing::Box;
using testing::Events;
using testing::Leaf;
using testing::shape;
using testing::TestNode;
using testing::Witness;
using ::testing::ElementsAre;

// Each test gets a fresh root, event log and composition bound to that root. tree() renders the
// root as text such as root(a,b).
class CompositionTest : public ::testing::Test {
protected:
    Events events;
    std::shared_ptr<TestNode> root = std::make_shared<TestNode>("root", &events);
    Composition composition{root};

    std::string tree() const { return shape(*root); }
};

// Counts how often a place's value was made.
struct Made {
    // Each construction takes the next serial from the shared counter, so the counter always
    // equals the number of values built.
    explicit Made(int& counter) : serial(++counter) {}
    int serial;
};

// A UI function that remembers one value and reports where it lives.
void Remembering(std::map<std::string, const Made*>& seen, std::string name, int& made,
                 std::source_location site = std::source_location::current()) {
    // The default site is the caller's line, so each line that calls Remembering is its own group
    // and keeps its own remembered value.
    restartableGroup(site, [&seen, name, &made] { seen[name] = &remember([&made] { return Made(made); }); });
}

TEST_F(CompositionTest, RememberedValuesStayInTheirSlotsAcrossReruns) {
    MutableState<int> tick(0);
    int made = 0;
    const Made* first = nullptr;
    const Made* second = nullptr;
    int runs = 0;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            // Reading tick subscribes this scope, so the write below reruns it.
            tick.get();
            ++runs;
            first = &remember([&] { return Made(made); });
            second = &remember([&] { return Made(made); });
        });
    });
    const Made* firstBefore = first;
    const Made* secondBefore = second;

    tick.set(1);
    composition.runFrame();

    // The rerun finds both values in their slots: made stays 2, and first and second keep their
    // addresses and serials 1 and 2.
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(first, firstBefore);
    EXPECT_EQ(second, secondBefore);
    EXPECT_EQ(first->serial, 1);
    EXPECT_EQ(second->serial, 2);
}

TEST_F(CompositionTest, CallSitesTellCallsOfOneFunctionApart) {
    MutableState<int> tick(0);
    std::map<std::string, const Made*> seen;
    int made = 0;
    composition.setContent([&] {
        tick.get();
        Remembering(seen, "top", made);
        // Both loop iterations share one call line, yet the test expects them to keep separate
        // values, loop0 with serial 2 and loop1 with serial 3.
        for (int i = 0; i < 2; ++i) Remembering(seen, "loop" + std::to_string(i), made);
        Remembering(seen, "bottom", made);
    });
    auto before = seen;

    tick.set(1);
    composition.runFrame();

    // Still four values after the rerun, so every call matched its old slot.
    EXPECT_EQ(made, 4);
    EXPECT_EQ(seen, before);
    EXPECT_EQ(seen["top"]->serial, 1);
    EXPECT_EQ(seen["loop0"]->serial, 2);
    EXPECT_EQ(seen["loop1"]->serial, 3);
    EXPECT_EQ(seen["bottom"]->serial, 4);
}

TEST_F(CompositionTest, KeyedChildrenAreMatchedByKeyAmongTheOldChildren) {
    MutableState<std::vector<std::string>> items(std::vector<std::string>{"a", "b", "c"});
    std::map<std::string, const Made*> seen;
    std::map<std::string, TestNode*> nodes;
    int made = 0;
    composition.setContent([&] {
        for (const auto& item : items.get()) {
            // Keying by the item lets each item find its old group when the list reorders.
            group(std::source_location::current(), keys(item), [&, item] {
                seen[item] = &remember([&] { return Made(made); });
                nodes[item] = &Leaf(item, &events);
            });
        }
    });
    auto seenBefore = seen;
    auto nodesBefore = nodes;
    ASSERT_EQ(tree(), "root(a,b,c)");
    events.clear();

    // b is dropped and c moves first. a and c keep their values and nodes, nothing new is made,
    // and only b detaches.
    items.set({"c", "a"});
    composition.runFrame();

    EXPECT_EQ(tree(), "root(c,a)");
    EXPECT_EQ(made, 3);
    for (const char* key : {"a", "c"}) {
        EXPECT_EQ(seen[key], seenBefore[key]) << key;
        EXPECT_EQ(nodes[key], nodesBefore[key]) << key;
    }
    EXPECT_THAT(events, ElementsAre("detach b"));

    events.clear();
    items.set({"a", "c"});  // a pure move
    composition.runFrame();
    EXPECT_EQ(tree(), "root(a,c)");
    EXPECT_EQ(nodes["a"], nodesBefore["a"]);
    // Reordering kept children fires no hooks, because setChildren only hooks nodes whose parent
    // changed.
    EXPECT_TRUE(events.empty());
}

TEST_F(CompositionTest, EqualIdentitiesKeepTheirOldOrder) {
    MutableState<int> count(3);
    std::vector<const Made*> order;
    int made = 0;
    composition.setContent([&] {
        order.clear();
        // Three groups share the key "same". When count drops to 2, the first two keep the first
        // two values in order and nothing new is made.
        for (int i = 0; i < count.get(); ++i)
            group(std::source_location::current(), keys("same"),
                  [&] { order.push_back(&remember([&] { return Made(made); })); });
    });
    auto before = order;

    count.set(2);
    composition.runFrame();

    EXPECT_THAT(order, ElementsAre(before[0], before[1]));
    EXPECT_EQ(made, 3);
}

TEST_F(CompositionTest, AConditionalSectionNeverChangesALaterSiblingsIdentity) {
    MutableState<bool> showBar(false);
    std::map<std::string, const Made*> seen;
    TestNode* web = nullptr;
    int made = 0;
    composition.setContent([&] {
        Box("column", [&] {
            // The optional bar comes before web, yet web's value and node must survive every show
            // and hide.
            if (showBar.get()) Leaf("bar");
            restartableGroup(std::source_location::current(), [&] {
                seen["web"] = &remember([&] { return Made(made); });
                web = &Leaf("web");
            });
        });
    });
    const Made* rememberedBefore = seen["web"];
    TestNode* webBefore = web;

    for (bool show : {true, false, true}) {
        showBar.set(show);
        composition.runFrame();
        EXPECT_EQ(tree(), show ? "root(column(bar,web))" : "root(column(web))");
        EXPECT_EQ(seen["web"], rememberedBefore);
        EXPECT_EQ(web, webBefore);
    }
    // Only one value is made across all three toggles.
    EXPECT_EQ(made, 1);
}

TEST_F(CompositionTest, AGroupThatChangesItsSlotCountIsAnError) {
    MutableState<bool> more(false);
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            remember([] { return 0; });
            // On the rerun this group asks for two slots where it first made one, so runFrame must
            // throw logic_error.
            if (more.get()) remember([] { return 1; });
        });
    });
    more.set(true);
    EXPECT_THROW(composition.runFrame(), std::logic_error);
}

TEST_F(CompositionTest, UiFunctionsOutsideACompositionAreAnError) {
    // With no composition running, both restartableGroup and remember throw logic_error.
    EXPECT_THROW(restartableGroup(std::source_location::current(), [] {}), std::logic_error);
    EXPECT_THROW(remember([] { return 0; }), std::logic_error);
}

TEST_F(CompositionTest, KeyedRememberIsMadeAnewOnlyWhenItsKeysChange) {
    MutableState<int> key(1);
    MutableState<int> other(0);
    int made = 0;
    int serial = 0;
    composition.setContent([&] {
        // Writing other reruns the body while key stays 1, so the value is kept; writing key 2
        // makes a new one with serial 2.
        other.get();
        serial = remember(keys(key.get()), [&] { return Made(made); }).serial;
    });

    other.set(1);
    composition.runFrame();
    EXPECT_EQ(serial, 1);
    key.set(2);
    composition.runFrame();
    EXPECT_EQ(serial, 2);
}

// Re-runs: who runs, when, in which order.
class RerunTest : public CompositionTest {
protected:
    // Run counts per scope name; each run also appends a "run" event in order.
    std::map<std::string, int> runs;

    // A restartable scope that counts its runs and reads `cell` when given.
    void Counted(std::string name, const MutableState<int>* cell, std::function<void()> inner = {},
                 std::source_location site = std::source_location::current()) {
        restartableGroup(site, [this, name, cell, inner] {
            ++runs[name];
            events.push_back("run " + name);
            if (cell) cell->get();
            if (inner) inner();
        });
    }
};

TEST_F(RerunTest, AChangeRerunsOnlyTheInnermostScopeThatReadTheCell) {
    MutableState<int> cell(0);
    composition.setContent([&] {
        Counted("outer", nullptr, [&] {
            Counted("inner", nullptr, [&] {
                // A plain group is not restartable: its read subscribes the enclosing scope.
                group(std::source_location::current(), [&] { cell.get(); });
            });
            Counted("sibling", nullptr);
        });
    });

    cell.set(1);
    EXPECT_TRUE(composition.hasInvalidations());
    composition.runFrame();

    // Only inner reruns, and nothing stays invalidated after the frame.
    EXPECT_EQ(runs, (std::map<std::string, int>{{"inner", 2}, {"outer", 1}, {"sibling", 1}}));
    EXPECT_FALSE(composition.hasInvalidations());
}

TEST_F(RerunTest, WritesOutsideAFrameAreBatchedUntilTheNextFrame) {
    MutableState<int> cell(0);
    int frameRequests = 0;
    int seen = -1;
    composition.setFrameRequester([&] { ++frameRequests; });
    composition.setContent([&] { Counted("reader", nullptr, [&] { seen = cell.get(); }); });

    // Three writes before a frame: the reader does not rerun yet and the frame requester fires
    // once. The next frame reruns the reader once, and it sees the last value, 3.
    cell.set(1);
    cell.set(2);
    cell.set(3);
    EXPECT_EQ(runs["reader"], 1);
    EXPECT_EQ(frameRequests, 1);

    composition.runFrame();
    EXPECT_EQ(runs["reader"], 2);
    EXPECT_EQ(seen, 3);
}

TEST_F(RerunTest, InvalidatedScopesRerunInTreeOrder) {
    MutableState<int> a(0), b(0), c(0);
    composition.setContent([&] {
        Counted("a", &a, [&] { Counted("b", &b); });
        Counted("c", &c);
    });
    events.clear();

    // The writes come in the order c, b, a, yet the reruns follow tree order.
    c.set(1);
    b.set(1);
    a.set(1);
    composition.runFrame();

    // b re-runs as part of a, and not once more on its own.
    EXPECT_THAT(events, ElementsAre("run a", "run b", "run c"));
}

TEST_F(RerunTest, AScopeThatLeftIsNeverRerun) {
    MutableState<bool> show(true);
    MutableState<int> cell(0);
    composition.setContent([&] {
        if (show.get()) Counted("gone", &cell);
    });

    cell.set(1);  // invalidates the scope, then it leaves before the frame runs it
    show.set(false);
    composition.runFrame();
    cell.set(2);

    // The scope ran once, and the write after it left invalidates nothing.
    EXPECT_EQ(runs["gone"], 1);
    EXPECT_FALSE(composition.hasInvalidations());
}

TEST_F(RerunTest, AnEmittedNodesContentRerunsWithoutItsParent) {
    MutableState<int> cell(0);
    TestNode* box = nullptr;
    composition.setContent([&] {
        Counted("parent", nullptr, [&] {
            box = &Box("box", [&] {
                ++runs["content"];
                cell.get();
            });
        });
    });

    cell.set(1);
    composition.runFrame();

    EXPECT_EQ(runs["parent"], 1);
    // Only the box's content lambda reruns; parent keeps 1 run and the box's update count stays at
    // 1.
    EXPECT_EQ(box->updates, 1);
    EXPECT_EQ(runs["content"], 2);
}

TEST_F(RerunTest, AScopeWritingWhatItReadsWaitsForTheNextFrame) {
    MutableState<int> cell(0);
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            ++runs["self"];
            // This write during the scope's own run leaves it invalidated after setContent. It
            // reruns only when the next frame runs.
            cell.set(cell.get() + 1);
        });
    });
    EXPECT_EQ(runs["self"], 1);
    EXPECT_TRUE(composition.hasInvalidations());
    composition.runFrame();
    EXPECT_EQ(runs["self"], 2);
}

// Equal writes wake nobody; a pointer compares by address.
TEST_F(RerunTest, AnEqualWriteInvalidatesNobody) {
    auto object = std::make_shared<int>(7);
    MutableState<int> number(1);
    MutableState<std::string> text("x");
    MutableState<std::shared_ptr<int>> pointer(object);
    int frameRequests = 0;
    composition.setFrameRequester([&] { ++frameRequests; });
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            number.get();
            text.get();
            pointer.get();
        });
    });

    // These writes repeat the current values: an equal int, an equal string and the same pointer.
    // None invalidates anything or requests a frame.
    number.set(1);
    text.set("x");
    pointer.set(object);
    EXPECT_FALSE(composition.hasInvalidations());
    EXPECT_EQ(frameRequests, 0);

    // A new pointer to an equal int has another address, so this write invalidates the scope.
    pointer.set(std::make_shared<int>(7));
    EXPECT_TRUE(composition.hasInvalidations());
}

TEST_F(RerunTest, ListMutationsInvalidateItsReaders) {
    StateList<std::string> list;
    std::vector<std::string> seen;
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] { seen = list.toVector(); });
    });

    // Two adds before one frame lead to a single rerun that sees both; clear then empties the next
    // read.
    list.add("one");
    list.add("two");
    composition.runFrame();
    EXPECT_THAT(seen, ElementsAre("one", "two"));

    list.clear();
    composition.runFrame();
    EXPECT_TRUE(seen.empty());
}

// Applying: node operations, then what left is forgotten in reverse, then what entered is remembered.
TEST_F(CompositionTest, ApplyDoesNodesThenForgetsInReverseThenRemembersInOrder) {
    MutableState<bool> first(true);
    composition.setContent([&] {
        if (first.get()) {
            group(std::source_location::current(), [&] {
                remember([&] { return Witness("a1", events); });
                remember([&] { return Witness("a2", events); });
                Box("A", [&] { Leaf("A.child", &events); }, &events);
            });
        } else {
            group(std::source_location::current(), [&] {
                remember([&] { return Witness("b1", events); });
                remember([&] { return Witness("b2", events); });
                Box("B", [&] { Leaf("B.child", &events); }, &events);
            });
        }
    });
    // The first composition attaches a parent before its child, then remembers values in call
    // order.
    EXPECT_THAT(events, ElementsAre("attach A", "attach A.child", "remember a1", "remember a2"));
    events.clear();

    first.set(false);
    composition.runFrame();

    // A's subtree detaches child first and B's attaches parent first. Then a's values are
    // forgotten in reverse and b's are remembered in order.
    EXPECT_THAT(events, ElementsAre("detach A.child", "detach A", "attach B", "attach B.child",
                                    "forget a2", "forget a1", "remember b1", "remember b2"));
    EXPECT_EQ(tree(), "root(B(B.child))");
}

TEST_F(CompositionTest, ObserversSeeTheAppliedTree) {
    struct SeesTree : RememberObserver {
        SeesTree(const Node& root, std::string& seen) : root(root), seen(seen) {}
        // This runs during apply, when the root already holds x.
        void onRemembered() override { seen = shape(root); }
        const Node& root;
        std::string& seen;
    };
    std::string seen;
    composition.setContent([&] {
        Leaf("x");
        remember([&] { return SeesTree(*root, seen); });
    });
    EXPECT_EQ(seen, "root(x)");
}

TEST_F(CompositionTest, ChangedChildrenAskTheHostForALayout) {
    MutableState<bool> show(false);
    int layouts = 0;
    root->setLayoutRequester([&] { ++layouts; });
    composition.setContent([&] {
        Box("box", [&] {
            if (show.get()) Leaf("leaf");
        });
    });
    int afterFirst = layouts;
    // The first composition already asks for a layout, because adding the box changes children in
    // the tree.
    EXPECT_GT(afterFirst, 0);

    show.set(true);
    composition.runFrame();
    EXPECT_GT(layouts, afterFirst);
    // Clears the requester, which holds the local counter by reference.
    root->setLayoutRequester({});
}

TEST_F(CompositionTest, DisposeTakesEverythingOutOfTheUi) {
    MutableState<int> cell(0);
    int runs = 0;
    composition.setContent([&] {
        remember([&] { return Witness("outer", events); });
        Box("box", [&] {
            ++runs;
            cell.get();
            remember([&] { return Witness("inner", events); });
        }, &events);
    });
    events.clear();

    composition.dispose();
    // Dispose detaches the box, then forgets the inner value before the outer one, leaving only
    // the bare root.
    EXPECT_THAT(events, ElementsAre("detach box", "forget inner", "forget outer"));
    EXPECT_EQ(tree(), "root");

    // After dispose, a write reruns nothing and leaves nothing invalidated.
    cell.set(1);
    composition.runFrame();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(composition.hasInvalidations());
}

TEST_F(CompositionTest, APlaceThatEntersAndLeavesInOneFrameIsNeverRememberedNorForgotten) {
    MutableState<bool> show(false);
    MutableState<int> gate(0);
    composition.setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            if (gate.get() > 0) show.set(false);
            restartableGroup(std::source_location::current(), [&] {
                if (!show.get()) return;
                group(std::source_location::current(), [&] { remember([&] { return Witness("brief", events); }); });
                gate.set(1);  // makes the outer scope, not yet run in this frame, remove the section
            });
        });
    });

    // Showing the section makes the inner scope remember brief and set gate. The frame must then
    // settle with no remember or forget event and nothing left invalidated.
    show.set(true);
    composition.runFrame();

    EXPECT_THAT(events, ::testing::IsEmpty());
    EXPECT_FALSE(composition.hasInvalidations());
}

// A UI body that throws ends its frame early; what it did not reach leaves, what it made enters,
// and the next frames run on a sound tree.
enum class Thrower { Body, NodeFactory, RememberedValueFactory };

class ThrowingFrameTest : public CompositionTest, public ::testing::WithParamInterface<Thrower> {
protected:
    // Throws from the body itself, from a node factory, or from a remembered value's factory.
    static void throwFrom(Thrower thrower) {
        switch (thrower) {
        case Thrower::Body:
            throw std::runtime_error("body broke");
        case Thrower::NodeFactory:
            emitNode<TestNode>(
                std::source_location::current(),
                []() -> std::unique_ptr<TestNode> { throw std::runtime_error("factory broke"); }, {}, {});
            return;
        case Thrower::RememberedValueFactory:
            remember([]() -> int { throw std::runtime_error("value broke"); });
            return;
        }
    }

    // A section that remembers a value and holds a scope reading `tick`.
    void Section(const std::string& name, const MutableState<int>& tick) {
        // Keying by name lets a and b keep their identities whether or not the x section sits
        // between them.
        group(std::source_location::current(), keys(name), [this, name, &tick] {
            remember([&] { return Witness(name, events); });
            restartableGroup(std::source_location::current(), [this, name, &tick] {
                tick.get();
                Leaf(name, &events);
            });
        });
    }
};

TEST_P(ThrowingFrameTest, LeavesWhatItDidNotReachAndKeepsWhatItMade) {
    MutableState<int> phase(0);
    MutableState<int> tick(0);
    composition.setContent([&] {
        Box("column", [&] {
            const bool broken = phase.get() == 1;
            Section("a", tick);
            if (broken) {
                group(std::source_location::current(), [&] {
                    remember([&] { return Witness("x", events); });
                    Leaf("x", &events);
                    throwFrom(GetParam());
                });
            }
            Section("b", tick);
        });
    });
    ASSERT_EQ(tree(), "root(column(a,b))");
    events.clear();

    tick.set(1);  // b's scope waits to re-run when the throw cuts the frame short
    phase.set(1);
    // The throw comes after x is built and before b is reached. b leaves, x stays, and b's pending
    // invalidation is dropped.
    EXPECT_THROW(composition.runFrame(), std::runtime_error);
    EXPECT_EQ(tree(), "root(column(a,x))");
    // As in a normal apply, node operations come first, then forgets, then remembers.
    EXPECT_THAT(events, ElementsAre("detach b", "attach x", "forget b", "remember x"));
    EXPECT_FALSE(composition.hasInvalidations());
    events.clear();

    // Going back reverses the change: x leaves, and b's Witness and leaf are made anew.
    phase.set(0);
    composition.runFrame();
    EXPECT_EQ(tree(), "root(column(a,b))");
    EXPECT_THAT(events, ElementsAre("detach x", "attach b", "forget x", "remember b"));
    events.clear();

    // Both sections' scopes rerun on this write, but nothing in the tree changes and no event is
    // logged.
    tick.set(2);
    composition.runFrame();
    EXPECT_EQ(tree(), "root(column(a,b))");
    EXPECT_TRUE(events.empty());
}

INSTANTIATE_TEST_SUITE_P(Throwers, ThrowingFrameTest,
                         ::testing::Values(Thrower::Body, Thrower::NodeFactory, Thrower::RememberedValueFactory));

TEST_F(CompositionTest, ANodeWhoseFactoryThrewJoinsTheTreeWhenALaterRunMakesIt) {
    MutableState<int> tick(0);
    bool failing = true;
    EXPECT_THROW(composition.setContent([&] {
        Box("column", [&] {
            tick.get();
            emitNode<TestNode>(
                std::source_location::current(),
                [&] {
                    if (failing) throw std::runtime_error("factory broke");
                    return std::make_unique<TestNode>("late", &events);
                },
                {}, {});
        });
    }), std::runtime_error);
    // The throw leaves the column without the node.
    ASSERT_EQ(tree(), "root(column)");

    failing = false;
    tick.set(1);
    // Once the factory succeeds, the rerun caused by tick builds the node and attaches it under
    // the column.
    composition.runFrame();
    EXPECT_EQ(tree(), "root(column(late))");
}

// Disposing, or dropping the last owner, from inside a run or an apply waits until the frame ends.
struct DisposalFromInside {
    const char* name;
    bool byForgottenValue;  // otherwise by the UI body itself
    bool dropsOwner;        // otherwise calls dispose()
    // Events logged during the second frame.
    Events expected;
};

class DisposalFromInsideTest : public ::testing::TestWithParam<DisposalFromInside> {};

// Runs `act` when forgotten.
class ActsWhenForgotten : public RememberObserver {
public:
    explicit ActsWhenForgotten(std::function<void()> act) : act_(std::move(act)) {}
    void onForgotten() override { act_(); }

private:
    std::function<void()> act_;
};

TEST_P(DisposalFromInsideTest, WaitsUntilTheFrameEnds) {
    const auto& param = GetParam();
    Events events;
    auto root = std::make_shared<TestNode>("root", &events);
    auto owned = std::make_unique<Composition>(root);
    Composition* composition = owned.get();
    // Depending on the case, either drops the only owner or calls dispose. It is called from
    // inside a body run or a forget callback.
    const auto act = [&] {
        if (param.dropsOwner)
            owned.reset();
        else
            owned->dispose();
    };
    MutableState<int> phase(0);
    composition->setContent([&] {
        restartableGroup(std::source_location::current(), [&] {
            const int now = phase.get();
            remember([&] { return Witness("outer", events); });
            Leaf("kept", &events);
            // In phase 1 this remembers a value that acts when forgotten. Phase 2 leaves its
            // group, so the act happens during that frame's apply.
            if (now == 1 && param.byForgottenValue)
                group(std::source_location::current(), [&] { remember([&] { return ActsWhenForgotten(act); }); });
            // When the body acts, the late section is never applied: the only events are kept
            // detaching and outer being forgotten.
            if (now == 2 && !param.byForgottenValue) act();
            if (now == 2) {
                group(std::source_location::current(), [&] {
                    remember([&] { return Witness("late", events); });
                    Leaf("late", &events);
                });
            }
        });
    });
    phase.set(1);
    composition->runFrame();
    events.clear();

    phase.set(2);
    // When a forgotten value acts, the late section is first attached and remembered as usual, and
    // only then does everything leave.
    composition->runFrame();

    EXPECT_EQ(events, param.expected);
    // Either way the root ends bare, and owned is null only in the cases that drop it.
    EXPECT_EQ(shape(*root), "root");
    EXPECT_EQ(owned == nullptr, param.dropsOwner);
    phase.set(3);  // wakes nobody: every scope left
    if (owned) EXPECT_FALSE(owned->hasInvalidations());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisposalFromInsideTest,
    ::testing::Values(
        DisposalFromInside{"DisposedByItsBody", false, false, {"detach kept", "forget outer"}},
        DisposalFromInside{"DroppedByItsBody", false, true, {"detach kept", "forget outer"}},
        DisposalFromInside{"DroppedByAForgottenValue", true, true,
                           {"attach late", "remember late", "detach kept", "detach late", "forget late",
                            "forget outer"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platform::ui
