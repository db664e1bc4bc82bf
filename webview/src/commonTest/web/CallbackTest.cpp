/*
 * Tests Callback, a function wrapper whose equality, hash and printed text come from the identity
 * it gets when built from code, not from the code itself. Every copy shares that identity, and an
 * empty callback stands for none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "web/Callback.h"

namespace {

using webview::Callback;

TEST(Callback, ComparesByIdentitySharedByCopies) {
    const auto code = [](std::string) {};
    const Callback<std::string> first = code;
    const Callback<std::string> copy = first;
    const Callback<std::string> second = code;
    EXPECT_EQ(first, copy);
    EXPECT_EQ(first.hashCode(), copy.hashCode());
    EXPECT_EQ(first.toString(), copy.toString());
    // Both callbacks come from the same lambda, yet they differ, because each construction from
    // code gets a fresh identity.
    EXPECT_NE(first, second);
    EXPECT_NE(first.toString(), second.toString());
    // first and copy merge into one set entry and second adds another, so the set holds 2.
    EXPECT_EQ((std::unordered_set<Callback<std::string>>{first, copy, second}.size()), 2u);
}

TEST(Callback, EmptyStandsForNone) {
    const Callback<> none;
    const Callback<> alsoNone = nullptr;
    const Callback<> some = [] {};
    EXPECT_FALSE(none);
    EXPECT_TRUE(some);
    EXPECT_EQ(none, alsoNone);
    EXPECT_NE(none, some);
    EXPECT_EQ(none.hashCode(), 0);
    EXPECT_EQ(none.toString(), "null");
    // Calling an empty callback throws std::bad_function_call, as calling an empty std::function
    // does.
    EXPECT_THROW(none(), std::bad_function_call);

    // Made from a function that holds nothing, it is none too, not a callback that throws when called.
    for (const Callback<>& fromNothing : {Callback<>(std::function<void()>()), Callback<>(static_cast<void (*)()>(nullptr))}) {
        EXPECT_FALSE(fromNothing);
        EXPECT_EQ(fromNothing, none);
        EXPECT_EQ(fromNothing.toString(), "null");
    }
}

TEST(Callback, CallsItsFunctionThroughEveryCopy) {
    std::vector<std::string> received;
    const Callback<std::string> callback = [&received](std::string result) { received.push_back(std::move(result)); };
    const auto copy = callback;
    callback("2");
    copy("4");
    EXPECT_EQ(received, (std::vector<std::string>{"2", "4"}));
}

TEST(Callback, PrintsItsIdentity) {
    const Callback<> callback = [] {};
    const std::string text = callback.toString();
    ASSERT_EQ(text.rfind("Callback@", 0), 0u) << text;
    // The text after the nine-character "Callback@" prefix is read as hex and must equal the hash
    // taken as an unsigned 32-bit value.
    EXPECT_EQ(std::stoul(text.substr(9), nullptr, 16), static_cast<std::uint32_t>(callback.hashCode()));
}

}  // namespace
