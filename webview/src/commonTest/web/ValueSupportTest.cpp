/*
 * Tests the values helpers that give each field type its printed text and hash. Floats print the
 * shortest digits that round-trip, in E notation outside the plain range. Maps print sorted in
 * braces and bytes in brackets. Texts hash as a 31-polynomial that wraps at 32 bits, and
 * hashFields folds field hashes in order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <string>
#include <utility>

#include "web/ValueSupport.h"

namespace {

using namespace webview;

TEST(ValueText, FloatPrintsShortestRoundTripWithEForExtremes) {
    // The boundaries show in the cases: 9999999.0 prints plainly but 1e7 prints "1.0E7", and 0.001
    // prints plainly but 1e-4 prints "1.0E-4". Whole numbers keep a ".0".
    const std::pair<float, std::string> cases[] = {
        {0.0f, "0.0"},
        {-0.0f, "-0.0"},
        {0.5f, "0.5"},
        {1.0f, "1.0"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {-2.5f, "-2.5"},
        {100.0f, "100.0"},
        {123.456f, "123.456"},
        {9999999.0f, "9999999.0"},
        {1e7f, "1.0E7"},
        {1.5e10f, "1.5E10"},
        {-3.25e12f, "-3.25E12"},
        {0.001f, "0.001"},
        {0.0012345f, "0.0012345"},
        {1e-4f, "1.0E-4"},
        {1.2345e-5f, "1.2345E-5"},
        {std::numeric_limits<float>::max(), "3.4028235E38"},
        {1e10f, "1.0E10"},
        {std::numeric_limits<float>::denorm_min(), "1.4E-45"},
        {2 * std::numeric_limits<float>::denorm_min(), "2.8E-45"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
        {std::numeric_limits<float>::infinity(), "Infinity"},
        {-std::numeric_limits<float>::infinity(), "-Infinity"},
    };
    // On failure the raw bits are streamed, so a case such as -0.0 or a NaN can be identified.
    for (const auto& [number, text] : cases) EXPECT_EQ(values::textOf(number), text) << "bits " << std::bit_cast<std::uint32_t>(number);
}

TEST(ValueText, CollectionsPrintInBracesAndBrackets) {
    EXPECT_EQ(values::textOf(HttpHeaders{}), "{}");
    // Entries print ordered by name, not in the order they were inserted.
    EXPECT_EQ(values::textOf(HttpHeaders{{"b", "2"}, {"a", "1"}}), "{a=1, b=2}");
    EXPECT_EQ(values::textOf(Bytes{}), "[]");
    EXPECT_EQ(values::textOf(Bytes{0, 127, -128, -1}), "[0, 127, -128, -1]");
    EXPECT_EQ(values::textOf(std::optional<std::string>{}), "null");
}

TEST(ValueHash, TextHashesAsWrappingPolynomial) {
    const std::pair<std::string, std::int32_t> cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97 * 31 + 98},
        {"polygenelubricants", std::numeric_limits<std::int32_t>::min()},
    };
    // The list includes a text whose polynomial wraps to exactly INT32_MIN, which checks that the
    // arithmetic wraps at 32 bits.
    for (const auto& [text, hash] : cases) EXPECT_EQ(values::hashOf(text), hash) << text;
}

TEST(ValueHash, FieldHashesFollowTheirContent) {
    EXPECT_EQ(values::hashOf(std::optional<std::string>{}), 0);
    // An empty byte array hashes to 1, the fold's starting value.
    EXPECT_EQ(values::hashOf(Bytes{}), 1);
    // Trace for {1, -1}: start at 1, then 31 * 1 + 1 = 32, then 31 * 32 + (-1) = 991.
    EXPECT_EQ(values::hashOf(Bytes{1, -1}), 31 * (31 + 1) - 1);
    // A single header hashes as hash(name) ^ hash(value), here 97 ^ 98 = 3.
    EXPECT_EQ(values::hashOf(HttpHeaders{{"a", "b"}}), 97 ^ 98);
    // -0.0f has the bits 0x80000000, which read as int32 is INT32_MIN.
    EXPECT_EQ(values::hashOf(-0.0f), std::numeric_limits<std::int32_t>::min());
    // A NaN with the sign bit and a payload set still hashes as the single value 0x7FC00000.
    EXPECT_EQ(values::hashOf(std::bit_cast<float>(0xFFC00001u)), 0x7FC00000);
}

TEST(ValueHash, RecordFoldWraps) {
    // With one field there is no seed and no multiply: the result is that field's hash.
    EXPECT_EQ(values::hashFields(std::int32_t{7}), 7);
    EXPECT_EQ(values::hashFields(std::int32_t{1}, std::int32_t{2}, std::int32_t{3}), (1 * 31 + 2) * 31 + 3);
    // 0x7FFFFFFF * 31 is computed unsigned to show the expected wrap, then cast back to int32.
    EXPECT_EQ(values::hashFields(std::numeric_limits<std::int32_t>::max(), std::int32_t{0}),
              static_cast<std::int32_t>(0x7FFFFFFFu * 31u));
}

}  // namespace
