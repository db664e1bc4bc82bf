/*
 * Tests LoadingState, a variant holding Initializing, Loading with a float progress, or Finished.
 * Equality and hash compare progress by its bit pattern, printing uses a Name(field=value) form,
 * and is/get_if give typed access to the held member. The two helpers build a Loading state from a
 * float or from raw bits.
 */
#include <gtest/gtest.h>

#include <bit>
#include <unordered_set>

#include "web/LoadingState.h"

namespace {

using webview::LoadingState;

LoadingState loading(float progress) { return LoadingState::Loading{progress}; }
// bit_cast lets a case pick exact float bits, such as NaN payloads that no float literal can
// write.
LoadingState loadingBits(std::uint32_t bits) { return loading(std::bit_cast<float>(bits)); }

struct Comparison {
    const char* name;
    LoadingState left;
    LoadingState right;
    bool equal;
};

TEST(LoadingState, EqualityFollowsVariantAndProgressBits) {
    // Under plain float ==, 0.0 and -0.0 would be equal and NaN would never equal itself. These
    // cases show the opposite, so comparison goes by bits.
    const Comparison cases[] = {
        {"same progress", loading(0.5f), loading(0.5f), true},
        {"zero and negative zero", loading(0.0f), loading(-0.0f), false},
        {"same NaN bits", loadingBits(0x7FC00000u), loadingBits(0x7FC00000u), true},
        {"different NaN bits", loadingBits(0x7FC00000u), loadingBits(0x7FC00001u), false},
        {"different progress", loading(0.25f), loading(0.5f), false},
        {"initializing alike", LoadingState::Initializing{}, LoadingState::Initializing{}, true},
        {"finished alike", LoadingState::Finished{}, LoadingState::Finished{}, true},
        {"initializing and finished", LoadingState::Initializing{}, LoadingState::Finished{}, false},
        {"initializing and loading", LoadingState::Initializing{}, loading(0.0f), false},
        {"finished and loading", LoadingState::Finished{}, loading(1.0f), false},
    };
    for (const auto& [name, left, right, equal] : cases) {
        EXPECT_EQ(left == right, equal) << name;
        // Both orders are checked so that equality is shown to be symmetric.
        EXPECT_EQ(right == left, equal) << name;
        // Hashes are compared only for equal pairs, because unequal values may share a hash.
        if (equal) EXPECT_EQ(left.hashCode(), right.hashCode()) << name;
    }
}

TEST(LoadingState, ProgressHashIsItsBitsWithOneNaN) {
    // 0.5f has the bits 0x3F000000, so the hash is the raw bit pattern.
    EXPECT_EQ(loading(0.5f).hashCode(), 0x3F000000);
    // A NaN with payload 0x7FC00001 hashes as 0x7FC00000. Every NaN gets one hash, even though the
    // "different NaN bits" case shows such values compare unequal.
    EXPECT_EQ(loadingBits(0x7FC00001u).hashCode(), 0x7FC00000);
    EXPECT_NE(loading(0.0f).hashCode(), loading(-0.0f).hashCode());
}

TEST(LoadingState, PrintsNameAndProgress) {
    const std::pair<LoadingState, std::string> cases[] = {
        {LoadingState::Initializing{}, "Initializing"},
        {LoadingState::Finished{}, "Finished"},
        {loading(0.5f), "Loading(progress=0.5)"},
        {loading(0.0f), "Loading(progress=0.0)"},
        {loading(1.0f), "Loading(progress=1.0)"},
        {loading(0.1f), "Loading(progress=0.1)"},
        {loadingBits(0x7FC00000u), "Loading(progress=NaN)"},
    };
    for (const auto& [state, text] : cases) EXPECT_EQ(state.toString(), text);
    EXPECT_EQ(LoadingState::Loading{0.5f}.toString(), "Loading(progress=0.5)");
}

TEST(LoadingState, ExposesTheHeldMember) {
    const LoadingState state = loading(0.75f);
    EXPECT_TRUE(state.is<LoadingState::Loading>());
    EXPECT_FALSE(state.is<LoadingState::Finished>());
    ASSERT_NE(state.get_if<LoadingState::Loading>(), nullptr);
    EXPECT_EQ(state.get_if<LoadingState::Loading>()->progress, 0.75f);
    EXPECT_EQ(state.get_if<LoadingState::Initializing>(), nullptr);
}

TEST(LoadingState, WorksAsAHashKey) {
    const std::unordered_set<LoadingState> states{LoadingState::Initializing{}, LoadingState::Finished{}, loading(0.5f),
                                                  loading(0.5f), loading(-0.0f), loading(0.0f)};
    // Of the six entries, the two loading(0.5f) merge, while -0.0 and 0.0 stay apart, leaving 5.
    EXPECT_EQ(states.size(), 5u);
}

}  // namespace
