// Script results of the WebKitGTK engine as Foundation objects, and script errors.
#include <algorithm>
#include <cmath>
#include <functional>

#include <gmock/gmock.h>

#include "EngineFixture.h"

namespace platform::webkit::gtk::testing {
namespace {

using namespace foundation;
using ::testing::HasSubstr;

// A script and the Foundation object its evaluation must match, both by isEqual and by the printed
// description.
struct ResultCase {
    std::string script;
    id expected;
};

class ScriptTest : public EngineTest {
protected:
    // Each test evaluates against a finished page with a title and a paragraph, so the fixture
    // waits for the load to end before any script runs.
    void SetUp() override {
        EngineTest::SetUp();
        // A null base URL loads the page as about:blank with an opaque origin.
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
        // Both checks are needed: isEqual compares contents, while description also pins the
        // printed form, so "1 + 1" must print exactly as numberWithDouble(2) does.
        EXPECT_TRUE(result->isEqual(*expected)) << script << " gave " << result->description();
        EXPECT_EQ(result->description(), expected->description()) << script;
    }
}

TEST_F(ScriptTest, BooleansPrintAsTheirNumbersAndNaNStaysANumber) {
    EXPECT_EQ(evaluate("false").first->description(), "0");
    // The cast gives null if NaN came back as anything but an NSNumber, and the ASSERT stops the
    // test before doubleValue dereferences it.
    auto notANumber = std::dynamic_pointer_cast<NSNumber>(evaluate("NaN").first);
    ASSERT_NE(notANumber, nullptr);
    EXPECT_TRUE(std::isnan(notANumber->doubleValue()));
}

TEST_F(ScriptTest, UndefinedIsNeitherResultNorError) {
    // An undefined value gives a nil result and no error.
    auto [result, error] = evaluate("undefined");
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(error, nullptr);
}

TEST_F(ScriptTest, FailuresAreErrorsWithTheEnginesMessage) {
    auto [thrownResult, thrown] = evaluate("throw new Error('boom')");
    EXPECT_EQ(thrownResult, nullptr);
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->domain(), "WKErrorDomain");
    // A script that throws gives code 4, and the error's message carries the thrown text.
    EXPECT_EQ(thrown->code(), 4);
    EXPECT_THAT(thrown->localizedDescription(), HasSubstr("boom"));

    auto [nodeResult, unsupported] = evaluate("document.body");
    EXPECT_EQ(nodeResult, nullptr);
    ASSERT_NE(unsupported, nullptr);
    EXPECT_EQ(unsupported->domain(), "WKErrorDomain");
    // A DOM node has no Foundation form, so it gives code 5 rather than a result.
    EXPECT_EQ(unsupported->code(), 5);
    EXPECT_FALSE(unsupported->localizedDescription().empty());
}

// Results no Foundation object can stand for, and ones that come close: every handler is called
// once, and a result that contains itself, nests too deep or grows too large gets the unsupported
// result error instead of taking the process down.
TEST_F(ScriptTest, EveryResultCompletesOnceAndTheUnrepresentableOnesAreUnsupported) {
    // calls counts every time the handler runs, so the end of the test can tell a missing
    // completion from a repeated one.
    struct Case {
        std::string script;
        std::function<void(const id&, const std::shared_ptr<NSError>&)> check;
        int calls = 0;
    };
    const auto unsupported = [](const id& result, const std::shared_ptr<NSError>& error) {
        EXPECT_EQ(result, nullptr);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), "WKErrorDomain");
        EXPECT_EQ(error->code(), 5);
    };
    // The starting empty array is one level and each loop pass wraps it once more.
    // nestedArrays(256) gives 256 levels, which must convert, and nestedArrays(257) gives one
    // more, which must not.
    const auto nestedArrays = [](int depth) {
        return "(() => { let v = []; for (let i = 1; i < " + std::to_string(depth) + "; ++i) v = [v]; return v; })()";
    };
    // That is 20 × 1024 × 1024 = 20,971,520 characters, accepted as a single string.
    const std::size_t hugeLength = 20 * 1024 * 1024;
    std::vector<Case> cases = {
        {"(() => { const o = {}; o.self = o; return o; })()", unsupported},
        {"(() => { const a = [1]; a.push(a); return a; })()", unsupported},
        {"(() => { const a = {}; a.b = {a: [a]}; return a; })()", unsupported},
        {nestedArrays(257), unsupported},
        {"(() => { let v = {}; for (let i = 1; i < 300; ++i) v = {v}; return v; })()", unsupported},
        // Shared values count each time they are reached: 2^25 leaves.
        {"(() => { let v = []; for (let i = 0; i < 25; ++i) v = [v, v]; return v; })()", unsupported},
        // One text in many places is its size as many times, alone or within an array.
        {"(() => { const s = 'x'.repeat(1 << 20); return Array(513).fill(s); })()", unsupported},
        {"(() => { const a = ['x'.repeat(1 << 20)]; return Array(513).fill(a); })()", unsupported},
        {"({get x() { throw new Error('getter'); }})", unsupported},
        {nestedArrays(256),
         [](const id& result, const std::shared_ptr<NSError>& error) {
             EXPECT_EQ(error, nullptr);
             int depth = 0;
             // The loop walks the chain of first elements and counts each array it reaches. The
             // innermost array is empty, so its count of 0 ends the walk, and 256 levels count to
             // 256.
             for (auto array = std::dynamic_pointer_cast<NSArray>(result); array; ++depth)
                 array = array->count() ? std::dynamic_pointer_cast<NSArray>(array->objectAtIndex(0)) : nullptr;
             EXPECT_EQ(depth, 256);
         }},
        {"(() => { const o = {a: 1}; return [o, o]; })()",
         [](const id& result, const std::shared_ptr<NSError>& error) {
             EXPECT_EQ(error, nullptr);
             ASSERT_NE(result, nullptr);
             // The same dictionary reached twice without a cycle converts normally and is compared
             // as two equal elements.
             auto element = NSDictionary::dictionaryWithDictionary({{"a", NSNumber::numberWithDouble(1)}});
             EXPECT_TRUE(result->isEqual(*NSArray::arrayWithArray({element, element})));
         }},
        {"'x'.repeat(" + std::to_string(hugeLength) + ")",
         [=](const id& result, const std::shared_ptr<NSError>& error) {
             EXPECT_EQ(error, nullptr);
             auto text = std::dynamic_pointer_cast<NSString>(result);
             ASSERT_NE(text, nullptr);
             EXPECT_EQ(text->string().size(), hugeLength);
         }},
        {"'a\\0b'",
         [](const id& result, const std::shared_ptr<NSError>&) {
             auto text = std::dynamic_pointer_cast<NSString>(result);
             ASSERT_NE(text, nullptr);
             // The explicit length of 3 keeps the embedded NUL, which a plain C-string
             // construction would cut off after "a".
             EXPECT_EQ(text->string(), std::string("a\0b", 3));
         }},
    };
    // Every script is issued before the loop spins, so all completions are awaited in one wait.
    // Capturing entry by reference is sound because cases is not resized afterwards.
    for (auto& entry : cases)
        webView->evaluateJavaScript(entry.script, [&entry](id result, std::shared_ptr<NSError> error) {
            // Only the first call runs the check; any later call just raises the count, and the
            // final loop catches that.
            if (++entry.calls == 1) entry.check(result, error);
        });
    spinUntil([&] { return std::ranges::all_of(cases, [](const Case& entry) { return entry.calls > 0; }); });
    // settle gives a duplicate completion time to arrive after every case has reported once, so
    // the count of exactly 1 is meaningful.
    settle();
    for (const auto& entry : cases) EXPECT_EQ(entry.calls, 1) << entry.script;
}

}  // namespace
}  // namespace platform::webkit::gtk::testing
