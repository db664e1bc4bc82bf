/*
 * Checks composition, layout, drawing and native-view lifetime through HeadlessHost, which runs a
 * body at a fixed size and exposes the resulting layout, draw operations and hosted native views
 * without a display. Tests change MutableState, call frame() to compose again, then read layout(),
 * drawOps() and nativeViews(), and use setSize() and dispose() for resizing and teardown. The host
 * composes the first frame when constructed, so nativeViews() is filled right after construction.
 * BarOverView builds a bar over a native view with a hook for running code mid-body.
 * NativeViewLifecycle tags each factory and release callback with the run that made it, to show
 * which run's callbacks are kept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/ui/Composition.h"
#include "platform/ui/HeadlessHost.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/State.h"
#include "platform/ui/Theme.h"
#include "platform/ui/NativeView.h"

namespace platform::ui {
namespace {

using uikit::CGRectMake;
using uikit::UIView;

// 0xAARRGGBB, fully opaque.
constexpr uint32_t primary = 0xFF6200EE;
constexpr uint32_t track = 0x3D6200EE;  // primary at alpha round(0.24 * 255) = 61

// The app screen's shape: an optional bar above a native view that fills what is left.
struct BarOverView : testing::Test {
    MutableState<bool> barShown{false};
    MutableState<float> progress{0.5f};
    int factoryCalls = 0;
    std::vector<std::shared_ptr<UIView>> released;
    // Runs inside the Column between the bar and the native view, for tests that throw or drop the
    // host mid-frame.
    std::function<void()> betweenBarAndView;

    std::unique_ptr<HeadlessHost> show() {
        return std::make_unique<HeadlessHost>(uikit::CGSize{320, 480}, [this] {
            Theme([this] {
                Column(Modifier(), [this] {
                    if (barShown.get()) ProgressBar(progress.get(), Modifier().fillWidth());
                    if (betweenBarAndView) betweenBarAndView();
                    NativeView(
                        [this] {
                            // Counts creations, showing the native view is reused across frames
                            // rather than recreated.
                            ++factoryCalls;
                            return std::make_shared<UIView>();
                        },
                        Modifier().fillSize(), [this](std::shared_ptr<UIView> view) { released.push_back(view); });
                });
            });
        });
    }
};

TEST_F(BarOverView, BarComingAndGoingMovesTheNativeViewWithoutRecreatingIt) {
    auto host = show();
    ASSERT_EQ(host->nativeViews().size(), 1u);
    const auto view = host->nativeViews()[0];
    // Without the bar the native view fills the whole 320x480 host.
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 480));

    barShown.set(true);
    // Setting state only requests a frame; nothing is laid out again until frame() runs.
    EXPECT_TRUE(host->frameRequested());
    host->frame();
    // Elements are listed in tree order; the bar takes 4 points and the fill-size view gets 480 -
    // 4 = 476 below it.
    EXPECT_THAT(host->layout(), testing::ElementsAre(LaidOutElement{"Column", CGRectMake(0, 0, 320, 480)},
                                                     LaidOutElement{"ProgressBar", CGRectMake(0, 0, 320, 4)},
                                                     LaidOutElement{"NativeView", CGRectMake(0, 4, 320, 476)}));
    EXPECT_EQ(view->frame(), CGRectMake(0, 4, 320, 476));

    progress.set(0.75f);
    host->frame();
    barShown.set(false);
    host->frame();
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 320, 480));

    ASSERT_EQ(host->nativeViews().size(), 1u);
    EXPECT_EQ(host->nativeViews()[0], view);
    // One factory call and no release across three frames show the same instance was moved each
    // time.
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_TRUE(released.empty());
}

TEST_F(BarOverView, ResizeLaysOutAgainWithoutRecomposing) {
    barShown.set(true);
    auto host = show();
    // Resizing lays out again at once without requesting a frame, since no state changed: the view
    // gets 100 - 4 = 96 points and the bar narrows to 200.
    host->setSize({200, 100});
    EXPECT_EQ(host->nativeViews()[0]->frame(), CGRectMake(0, 4, 200, 96));
    // The first draw op is the track, which covers the whole bar.
    EXPECT_EQ(host->drawOps().front().rect, CGRectMake(0, 0, 200, 4));
    EXPECT_FALSE(host->frameRequested());
}

TEST_F(BarOverView, DisposeReleasesTheNativeViewOnce) {
    auto host = show();
    const auto view = host->nativeViews()[0];
    // Releases hosted views right away; destroying the host afterwards must not release them
    // again.
    host->dispose();
    EXPECT_THAT(released, testing::ElementsAre(view));
    EXPECT_TRUE(host->nativeViews().empty());
    host.reset();
    EXPECT_EQ(released.size(), 1u);
}

TEST_F(BarOverView, AFrameThatThrowsShowsWhatItReachedAndLaterFramesRecover) {
    // Throws only while the bar is shown, after the bar is emitted and before the native view.
    betweenBarAndView = [this] {
        if (barShown.get()) throw std::runtime_error("body broke");
    };
    auto host = show();
    const auto view = host->nativeViews()[0];

    barShown.set(true);
    EXPECT_THROW(host->frame(), std::runtime_error);
    // The failed frame never reached the native view, so the view left and was released.
    EXPECT_THAT(released, testing::ElementsAre(view));
    EXPECT_TRUE(host->nativeViews().empty());
    // Only what was emitted before the throw is laid out, and the column wraps to the bar's 4
    // points.
    EXPECT_EQ(host->layout(), (std::vector<LaidOutElement>{{"Column", CGRectMake(0, 0, 320, 4)},
                                                           {"ProgressBar", CGRectMake(0, 0, 320, 4)}}));

    barShown.set(false);
    // Recovery builds a fresh view through the factory, hence two factory calls and a different
    // instance.
    host->frame();
    ASSERT_EQ(host->nativeViews().size(), 1u);
    EXPECT_NE(host->nativeViews()[0], view);
    EXPECT_EQ(factoryCalls, 2);
}

// The host a body drops lives on until the frame has ended, then everything leaves.
TEST_F(BarOverView, ABodyThatDropsItsHostLetsTheFrameEndFirst) {
    std::unique_ptr<HeadlessHost> host = show();
    betweenBarAndView = [&] {
        if (barShown.get()) host.reset();
    };
    const auto view = host->nativeViews()[0];

    barShown.set(true);
    // A raw pointer, because host.reset() runs during this call and nulls the unique_ptr while the
    // frame is still running on the object.
    HeadlessHost* running = host.get();
    running->frame();
    EXPECT_EQ(host, nullptr);
    // After the frame ends the dropped host is torn down, releasing its view exactly once.
    EXPECT_THAT(released, testing::ElementsAre(view));
    EXPECT_EQ(factoryCalls, 1);
}

// One progress value and the draw ops expected for a bar of 240x4.
struct IndicatorCase {
    float progress;
    std::vector<DrawRect> ops;
};

TEST(ProgressBar, DrawsTrackAndClampedFillFromTheLeadingEdge) {
    const auto bar = CGRectMake(0, 0, 240, 4);
    // Progress is clamped to 0..1: 0.5 fills 120 of 240, 1.5 fills all 240, and negative or NaN
    // values draw only the track with no fill op.
    const std::vector<IndicatorCase> cases{
        {0.0f, {{bar, {track}}}},
        {0.5f, {{bar, {track}}, {CGRectMake(0, 0, 120, 4), {primary}}}},
        {1.5f, {{bar, {track}}, {bar, {primary}}}},
        {-1.0f, {{bar, {track}}}},
        {std::numeric_limits<float>::quiet_NaN(), {{bar, {track}}}},
    };
    for (const auto& c : cases) {
        // The progress is captured by value, and each case gets its own host.
        HeadlessHost host({320, 480}, [progress = c.progress] { Theme([=] { ProgressBar(progress); }); });
        EXPECT_EQ(host.drawOps(), c.ops) << "progress " << c.progress;
    }
}

TEST(Column, StacksChildrenAndSizesThemByTheirModifiers) {
    HeadlessHost host({300, 200}, [] {
        Column(Modifier(), [] {
            ProgressBar(0.5f);
            NativeView([] { return std::make_shared<UIView>(); }, Modifier(), {});
            NativeView([] { return std::make_shared<UIView>(); }, Modifier().fillWidth(), {});
            ProgressBar(0.5f, Modifier().fillWidth());
            NativeView([] { return std::make_shared<UIView>(); }, Modifier().fillSize(), {});
            // Nothing is left for this one.
            ProgressBar(0.5f);
        });
    });
    // Heights add down the column, 4 + 0 + 0 + 4 = 8, so the fill-size view gets 200 - 8 = 192 and
    // the last bar sits at y 200 with no height left, keeping its 240 width.
    EXPECT_THAT(host.layout(),
                testing::ElementsAre(LaidOutElement{"Column", CGRectMake(0, 0, 300, 200)},
                                     LaidOutElement{"ProgressBar", CGRectMake(0, 0, 240, 4)},
                                     LaidOutElement{"NativeView", CGRectMake(0, 4, 0, 0)},
                                     LaidOutElement{"NativeView", CGRectMake(0, 4, 300, 0)},
                                     LaidOutElement{"ProgressBar", CGRectMake(0, 4, 300, 4)},
                                     LaidOutElement{"NativeView", CGRectMake(0, 8, 300, 192)},
                                     LaidOutElement{"ProgressBar", CGRectMake(0, 200, 240, 0)}));
}

// A plain column wraps its child's 240x4, fillWidth stretches to 300 while keeping content height,
// and fillSize takes the rest even with no children.
TEST(Column, WrapsItsContentUnlessFilling) {
    HeadlessHost host({300, 200}, [] {
        Column(Modifier(), [] {
            Column(Modifier(), [] { ProgressBar(0.5f); });
            Column(Modifier().fillWidth(), [] { ProgressBar(0.5f); });
            Column(Modifier().fillSize(), [] {});
        });
    });
    const auto layout = host.layout();
    // Outer column, two inner columns with a bar each and one empty column make 6 entries; indices
    // 1, 3 and 5 are the inner columns.
    ASSERT_EQ(layout.size(), 6u);
    EXPECT_EQ(layout[1].frame, CGRectMake(0, 0, 240, 4));
    EXPECT_EQ(layout[3].frame, CGRectMake(0, 4, 300, 4));
    EXPECT_EQ(layout[5].frame, CGRectMake(0, 8, 300, 192));
}

// The element keeps what it was given on the run that made its view; later runs hand over new
// factories and callbacks that must not be used.
struct NativeViewLifecycle : testing::Test {
    // What a release saw: the run that made the callback, the view, and whether the host still
    // listed the view.
    struct Release {
        int generation;
        std::shared_ptr<UIView> view;
        bool stillInHierarchy;
    };

    MutableState<bool> shown{true};
    // Raised between frames to hand over new callbacks without making the element leave.
    MutableState<int> generation{0};
    std::vector<int> factoryGenerations;
    std::vector<Release> releases;
    std::unique_ptr<HeadlessHost> host;

    void SetUp() override {
        host = std::make_unique<HeadlessHost>(uikit::CGSize{100, 100}, [this] {
            if (!shown.get()) return;
            // Captured per run, so each factory and release lambda carries the run it came from.
            const int made = generation.get();
            NativeView(
                [this, made] {
                    factoryGenerations.push_back(made);
                    return std::make_shared<UIView>();
                },
                Modifier().fillSize(),
                [this, made](std::shared_ptr<UIView> view) {
                    // Checks the host's list at release time, to show the view is removed before
                    // the callback runs.
                    const auto& hosted = host->nativeViews();
                    releases.push_back({made, view, std::find(hosted.begin(), hosted.end(), view) != hosted.end()});
                });
        });
    }
};

TEST_F(NativeViewLifecycle, LeavingRemovesTheViewThenCallsTheFirstRunsReleaseOnce) {
    ASSERT_EQ(host->nativeViews().size(), 1u);
    const auto view = host->nativeViews()[0];
    EXPECT_EQ(view->frame(), CGRectMake(0, 0, 100, 100));

    generation.set(1);
    host->frame();
    generation.set(2);
    host->frame();
    EXPECT_EQ(host->nativeViews()[0], view);
    EXPECT_THAT(factoryGenerations, testing::ElementsAre(0));
    EXPECT_TRUE(releases.empty());

    // Hiding makes the element leave: run 0's release fires once, and the view is already out of
    // nativeViews().
    shown.set(false);
    host->frame();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].generation, 0);
    EXPECT_EQ(releases[0].view, view);
    EXPECT_FALSE(releases[0].stillInHierarchy);
    EXPECT_TRUE(host->nativeViews().empty());

    // After leaving there is nothing more to release.
    host->dispose();
    EXPECT_EQ(releases.size(), 1u);
}

// Leaving and re-entering at generation 3 makes a new element with that run's factory and release,
// so the second release reports 3.
TEST_F(NativeViewLifecycle, ReenteringMakesANewViewWithThatRunsCallbacks) {
    const auto first = host->nativeViews()[0];
    shown.set(false);
    host->frame();
    generation.set(3);
    shown.set(true);
    host->frame();
    ASSERT_EQ(host->nativeViews().size(), 1u);
    const auto second = host->nativeViews()[0];
    EXPECT_NE(second, first);
    EXPECT_THAT(factoryGenerations, testing::ElementsAre(0, 3));

    host->dispose();
    ASSERT_EQ(releases.size(), 2u);
    EXPECT_EQ(releases[1].generation, 3);
    EXPECT_EQ(releases[1].view, second);
}

}  // namespace
}  // namespace platform::ui
