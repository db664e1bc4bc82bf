#include <type_traits>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "platform/glib/Owned.h"

namespace platform::glib {
namespace {

// A value of a type with no release of its own is no GObject: its handle must not compile.
static_assert(std::is_invocable_v<Release, GSocket*>);
static_assert(std::is_invocable_v<Release, GBytes*>);
static_assert(!std::is_invocable_v<Release, GMainLoop*>);
static_assert(!std::is_invocable_v<Release, GVariant*>);
static_assert(!std::is_invocable_v<Release, GHashTable*>);
static_assert(!std::is_invocable_v<Release, GList*>);

TEST(OwnedTest, RetainClaimsAFloatingReferenceAndRefLeavesItToItsOwner) {
    auto* floating = static_cast<GObject*>(g_object_new(G_TYPE_INITIALLY_UNOWNED, nullptr));
    {
        auto held = ref(floating);
        EXPECT_TRUE(g_object_is_floating(floating));
    }
    EXPECT_TRUE(g_object_is_floating(floating)) << "a plain hold took the floating reference";

    auto owned = retain(floating);
    EXPECT_FALSE(g_object_is_floating(owned.get()));
    EXPECT_EQ(owned->ref_count, 1u);
}

}  // namespace
}  // namespace platform::glib
