// The cost of one state write that re-runs the one scope reading it, alone and beside N siblings
// that read nothing: the sibling count must not show in the time.
#include <benchmark/benchmark.h>

#include <memory>
#include <source_location>

#include "platform/ui/Composition.h"
#include "platform/ui/Node.h"
#include "platform/ui/State.h"

namespace {

using namespace platform::ui;

class BenchNode : public Node {
public:
    int value = 0;
};

void Cell(const MutableState<int>* source, std::source_location site = std::source_location::current()) {
    restartableGroup(site, [source, site] {
        int value = source ? source->get() : 0;
        emitNode<BenchNode>(
            site, [] { return std::make_unique<BenchNode>(); }, [value](BenchNode& node) { node.value = value; },
            {});
    });
}

void writeRerunsOneScope(benchmark::State& state) {
    const auto siblings = state.range(0);
    MutableState<int> cell(0);
    Composition composition(std::make_shared<BenchNode>());
    composition.setContent([&cell, siblings] {
        for (int64_t i = 0; i < siblings; ++i) Cell(nullptr);
        Cell(&cell);
    });
    int next = 0;
    for (auto _ : state) {
        cell.set(++next);
        composition.runFrame();
    }
    auto& reader = static_cast<BenchNode&>(*composition.root()->children().back());
    if (reader.value != next) state.SkipWithError("the reading scope did not re-run");
}

BENCHMARK(writeRerunsOneScope)->Arg(0)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
