/*
 * Tests the foundation value types. It covers NSNumber's description, conversions and cross-kind
 * equality, and NSError's descriptions with and without text. It also checks that NSData copies
 * its bytes, the defaults and header fields of a mutable request, and the shared NSNull together
 * with dictionary and array lookups.
 */
#include <cstring>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/foundation/Foundation.h"

namespace platform::foundation {
namespace {

TEST(NSNumberTest, DescribesLikeThePlatform) {
    EXPECT_EQ(NSNumber::numberWithBool(true)->description(), "1");
    EXPECT_EQ(NSNumber::numberWithBool(false)->description(), "0");
    EXPECT_EQ(NSNumber::numberWithLongLong(-42)->description(), "-42");
    EXPECT_EQ(NSNumber::numberWithDouble(0.5)->description(), "0.5");
    // A whole double prints without a fraction, and 0.1 prints as "0.1" rather than its full
    // binary expansion.
    EXPECT_EQ(NSNumber::numberWithDouble(1.0)->description(), "1");
    EXPECT_EQ(NSNumber::numberWithDouble(0.1)->description(), "0.1");
}

TEST(NSNumberTest, ConvertsBetweenKindsAndComparesNumerically) {
    auto half = NSNumber::numberWithDouble(0.5);
    EXPECT_FLOAT_EQ(half->floatValue(), 0.5f);
    EXPECT_TRUE(half->boolValue());
    EXPECT_FALSE(NSNumber::numberWithDouble(0.0)->boolValue());
    // Conversion truncates toward zero: 2.9 gives 2, and -2.9 gives -2.
    EXPECT_EQ(NSNumber::numberWithDouble(2.9)->longLongValue(), 2);
    EXPECT_TRUE(NSNumber::numberWithBool(true)->isBoolean());
    // The boolean kind is kept apart from the value: a long long 1 is not boolean, even though it
    // equals true.
    EXPECT_FALSE(NSNumber::numberWithLongLong(1)->isBoolean());

    // Equality is numeric across kinds: true equals 1 and 1.0 equals 1, but 0.5 does not equal 0.
    // A number never equals a string.
    EXPECT_TRUE(NSNumber::numberWithBool(true)->isEqual(*NSNumber::numberWithLongLong(1)));
    EXPECT_TRUE(NSNumber::numberWithDouble(1.0)->isEqual(*NSNumber::numberWithLongLong(1)));
    EXPECT_FALSE(NSNumber::numberWithDouble(0.5)->isEqual(*NSNumber::numberWithLongLong(0)));
    EXPECT_FALSE(NSNumber::numberWithLongLong(1)->isEqual(*NSString::stringWithString("1")));
}

// A script's result may be any double; one no long long holds saturates and NaN gives 0.
TEST(NSNumberTest, DoublesOutOfIntegerRangeConvertWithoutOverflow) {
    constexpr auto most = std::numeric_limits<long long>::max();
    constexpr auto least = std::numeric_limits<long long>::min();
    const struct {
        double value;
        long long expected;
    } cases[] = {
        {1e300, most},
        {-1e300, least},
        {std::numeric_limits<double>::infinity(), most},
        {-std::numeric_limits<double>::infinity(), least},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {9223372036854775808.0, most},
        {-9223372036854775808.0, least},
        {-2.9, -2},
    };
    for (const auto& row : cases)
        EXPECT_EQ(NSNumber::numberWithDouble(row.value)->longLongValue(), row.expected) << row.value;
}

TEST(NSErrorTest, DescriptionAndLocalizedDescription) {
    auto described = NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCannotConnectToHost, "Could not connect to the server.");
    // The test fixes NSURLErrorCannotConnectToHost at -1004, and the description quotes the given
    // text.
    EXPECT_EQ(described->code(), -1004);
    EXPECT_EQ(described->localizedDescription(), "Could not connect to the server.");
    EXPECT_EQ(described->description(), "Error Domain=NSURLErrorDomain Code=-1004 \"Could not connect to the server.\"");

    auto bare = NSError::errorWithDomain("D", 7);
    // Without a description the text is built from the domain and code, and userInfo is still an
    // empty dictionary rather than null.
    EXPECT_EQ(bare->localizedDescription(), "The operation couldn\u2019t be completed. (D error 7.)");
    ASSERT_TRUE(bare->userInfo());
    EXPECT_EQ(bare->userInfo()->count(), 0u);
}

TEST(NSDataTest, CopiesTheBytes) {
    char source[] = "a=1&b=2";
    auto data = NSData::initWithBytes(source, std::strlen(source));
    // Changing the source after construction does not show in the data, because the bytes were
    // copied.
    source[0] = 'z';
    ASSERT_EQ(data->length(), 7u);
    EXPECT_EQ(std::memcmp(data->bytes(), "a=1&b=2", 7), 0);
    EXPECT_EQ(NSData::initWithBytes(nullptr, 0)->length(), 0u);
    // Null with length 0 yields empty data; null with a nonzero length throws invalid_argument.
    EXPECT_THROW(NSData::initWithBytes(nullptr, 3), std::invalid_argument);
}

TEST(NSURLRequestTest, MutableRequestSetsMethodBodyAndHeaderFields) {
    auto request = NSMutableURLRequest::initWithURL(NSURL::URLWithString("https://x/form"));
    // A fresh request defaults to GET, with no body and no header fields.
    EXPECT_EQ(request->HTTPMethod(), "GET");
    EXPECT_EQ(request->HTTPBody(), nullptr);
    EXPECT_TRUE(request->allHTTPHeaderFields().empty());

    request->setHTTPMethod("POST");
    request->setHTTPBody(NSData::initWithBytes("q", 1));
    request->setValueForHTTPHeaderField("a", "X-Token");
    request->setValueForHTTPHeaderField("b", "x-token");  // same field: replaces
    request->setValueForHTTPHeaderField("text/plain", "Accept");
    // A nullopt value removes "Accept", which was stored under a different case.
    request->setValueForHTTPHeaderField(std::nullopt, "accept");

    EXPECT_EQ(request->HTTPMethod(), "POST");
    EXPECT_EQ(request->HTTPBody()->length(), 1u);
    // The replaced field is kept under its last spelling, "x-token".
    EXPECT_EQ(request->allHTTPHeaderFields(), (std::map<std::string, std::string>{{"x-token", "b"}}));
    EXPECT_EQ(request->valueForHTTPHeaderField("X-TOKEN"), "b");
    EXPECT_EQ(request->URL()->description(), "https://x/form");
}

TEST(CollectionsTest, NullIsSharedAndMissingKeysAreNil) {
    // null() returns the same shared object each time, so pointer comparison works.
    EXPECT_EQ(NSNull::null(), NSNull::null());
    auto dictionary = NSDictionary::dictionaryWithDictionary({{"new", NSNull::null()}});
    EXPECT_EQ(dictionary->objectForKey("new"), NSNull::null());
    EXPECT_EQ(dictionary->objectForKey("old"), nullptr);

    auto array = NSArray::arrayWithArray({NSString::stringWithString("a"), NSNumber::numberWithLongLong(1)});
    // Array equality compares element by element with isEqual, so long long 1 matches double 1.
    EXPECT_TRUE(array->isEqual(*NSArray::arrayWithArray({NSString::stringWithString("a"), NSNumber::numberWithDouble(1)})));
    // Index 2 is one past a two-element array.
    EXPECT_THROW(array->objectAtIndex(2), std::out_of_range);
}

}  // namespace
}  // namespace platform::foundation
