// Script results of the WebKitGTK engine as Foundation objects, and script errors.
#include <cmath>

#include <gmock/gmock.h>

#include "EngineFixture.h"

namespace platform::webkit::gtk::testing {
namespace {

using namespace foundation;
using ::testing::HasSubstr;

struct ResultCase {
    std::string script;
    id expected;
};

class ScriptTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        webView->loadHTMLString("<title>Scripts</title><p>text</p>", nullptr);
        waitForEnd();
    }
};

TEST_F(ScriptTest, ValuesBecomeFoundationObjects) {
    const std::vector<ResultCase> cases = {
        {"'text'", NSString::stringWithString("text")},
        {"1 + 1", NSNumber::numberWithDouble(2)},
        {"0.5", NSNumber::numberWithDouble(0.5)},
        {"true", NSNumber::numberWithBool(true)},
        {"null", NSNull::null()},
        {"[1, 'a', null, [false]]",
         NSArray::arrayWithArray({NSNumber::numberWithDouble(1), NSString::stringWithString("a"), NSNull::null(),
                                  NSArray::arrayWithArray({NSNumber::numberWithBool(false)})})},
        {"({b: 'x', a: {c: 1}})",
         NSDictionary::dictionaryWithDictionary(
             {{"b", NSString::stringWithString("x")},
              {"a", NSDictionary::dictionaryWithDictionary({{"c", NSNumber::numberWithDouble(1)}})}})},
    };
    for (const auto& [script, expected] : cases) {
        auto [result, error] = evaluate(script);
        EXPECT_EQ(error, nullptr) << script;
        ASSERT_NE(result, nullptr) << script;
        EXPECT_TRUE(result->isEqual(*expected)) << script << " gave " << result->description();
        EXPECT_EQ(result->description(), expected->description()) << script;
    }
}

TEST_F(ScriptTest, BooleansPrintAsTheirNumbersAndNaNStaysANumber) {
    EXPECT_EQ(evaluate("false").first->description(), "0");
    auto notANumber = std::dynamic_pointer_cast<NSNumber>(evaluate("NaN").first);
    ASSERT_NE(notANumber, nullptr);
    EXPECT_TRUE(std::isnan(notANumber->doubleValue()));
}

TEST_F(ScriptTest, UndefinedIsNeitherResultNorError) {
    auto [result, error] = evaluate("undefined");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(error, nullptr);
}

TEST_F(ScriptTest, FailuresAreErrorsWithTheEnginesMessage) {
    auto [thrownResult, thrown] = evaluate("throw new Error('boom')");
    EXPECT_EQ(thrownResult, nullptr);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->domain(), "WKErrorDomain");
    EXPECT_EQ(thrown->code(), 4);
    EXPECT_THAT(thrown->localizedDescription(), HasSubstr("boom"));

    auto [nodeResult, unsupported] = evaluate("document.body");
    EXPECT_EQ(nodeResult, nullptr);
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->domain(), "WKErrorDomain");
    EXPECT_EQ(unsupported->code(), 5);
    EXPECT_FALSE(unsupported->localizedDescription().empty());
}

}  // namespace
}  // namespace platform::webkit::gtk::testing
