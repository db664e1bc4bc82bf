// Which of the caller's header fields go on the wire, and the log line for each one refused.
#include <map>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "RequestHeaders.h"
#include "platform/log/testing/CapturedLog.h"

namespace platform::webkit::gtk {
namespace {

using logging::Severity;
using logging::testing::CapturedLog;
using logging::testing::LogLine;
using ::testing::Each;
using ::testing::Field;
using ::testing::UnorderedElementsAre;

// Sets each field on a request, lets addCallerHeaders copy what it accepts into a fresh
// request-kind libsoup header set, and reads every field back into a map keyed by name, so a test
// sees exactly what would go on the wire.
std::map<std::string, std::string> wireFields(const std::map<std::string, std::string>& fields) {
    auto request = foundation::NSMutableURLRequest::initWithURL(foundation::NSURL::URLWithString("http://example.test/"));
    for (const auto& [name, value] : fields) request->setValueForHTTPHeaderField(value, name);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
    addCallerHeaders(*request, headers);
    std::map<std::string, std::string> sent;
    // The callback is a captureless lambda, so it converts to the plain function pointer libsoup
    // expects, and the map reaches it through the data pointer.
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
            (*static_cast<std::map<std::string, std::string>*>(data))[name] = value;
        },
        &sent);
    // The map holds its own std::string copies, so releasing the header set here leaves the result
    // intact.
    soup_message_headers_unref(headers);
    return sent;
}

// Reserved fields are dropped without a log line, whatever their case. X-Host and Hosts stay,
// which shows the match is on the whole name and not a prefix or substring. X-Empty stays too, so
// an empty value is not a reason to refuse a field.
TEST(RequestHeadersTest, FieldsTheLoadingSystemOrTheEngineFillsInAreLeftOutSilentlyWhateverTheirCase) {
    CapturedLog log;
    const auto sent = wireFields({{"authorization", "Basic eA=="},
                                  {"CONNECTION", "close"},
                                  {"Content-Length", "5"},
                                  {"Host", "elsewhere.test"},
                                  {"Proxy-Authenticate", "Basic"},
                                  {"proxy-authorization", "Basic eQ=="},
                                  {"WWW-Authenticate", "Basic"},
                                  {"user-agent", "Caller/1.0"},
                                  {"COOKIE", "caller=1"},
                                  {"X-Host", "kept"},
                                  {"Hosts", "kept"},
                                  {"Content-Type", "text/plain"},
                                  {"X-Empty", ""}});

    // Comparing whole maps also shows no field was added or renamed on the way.
    EXPECT_EQ(sent, (std::map<std::string, std::string>{
                        {"X-Host", "kept"}, {"Hosts", "kept"}, {"Content-Type", "text/plain"}, {"X-Empty", ""}}));
    EXPECT_TRUE(log.lines().empty());
}

TEST(RequestHeadersTest, AFieldThatCannotGoOnTheWireWholeIsRefusedWithALogLine) {
    CapturedLog log;
    // The length argument keeps the NUL inside the string; built from the literal alone, the value
    // would end at "before".
    const auto sent = wireFields({{"X-Nul", std::string("before\0after", 12)},
                                  {"X-Split", "a\r\nInjected: yes"},
                                  {"X-Feed", "a\nb"},
                                  {"X-Return", "a\rb"},
                                  {"Two Words", "x"},
                                  {"X-Colon:", "x"},
                                  {std::string("X-\0Nul", 6), "x"},
                                  {"", "x"},
                                  {"X-Fine", "yes"}});

    EXPECT_EQ(sent, (std::map<std::string, std::string>{{"X-Fine", "yes"}}));
    const std::string badValue = "Header field not sent, its value holds a NUL or a line break: ";
    const std::string badName = "Header field not sent, its name is no token: ";
    // A field refused for its value is logged by its bare name. A field refused for its name is
    // logged with the name quoted and a NUL shown as \x00, so an empty name still gives a readable
    // line. Order is left open because the order in which the request hands over its fields is not
    // assumed.
    EXPECT_THAT(log.messages(), UnorderedElementsAre(badValue + "X-Nul", badValue + "X-Split", badValue + "X-Feed",
                                                     badValue + "X-Return", badName + "\"Two Words\"",
                                                     badName + "\"X-Colon:\"", badName + "\"X-\\x00Nul\"",
                                                     badName + "\"\""));
    EXPECT_THAT(log.lines(), Each(Field(&LogLine::severity, Severity::Warn)));
}

// Lower case and punctuation such as "-", "_", ".", "~" and "!" are all token characters, so each
// of these methods passes.
TEST(RequestHeadersTest, AMethodThatIsNoTokenIsRefusedWithALogLine) {
    CapturedLog log;
    for (const char* method : {"POST", "GET", "get", "M-SEARCH", "X_Y.z~!"})
        EXPECT_TRUE(methodFitsTheWire(method)) << method;
    EXPECT_TRUE(log.lines().empty());

    // Each pair is a method and the form the log shows it in. Bytes outside printable ASCII become
    // lowercase \xNN escapes, so the two UTF-8 bytes of Ö show as \xc3\x96.
    const std::pair<std::string, std::string> refused[] = {{std::string("PO\0ST", 5), "PO\\x00ST"},
                                                           {"PO\r\nST", "PO\\x0d\\x0aST"},
                                                           {"P OST", "P OST"},
                                                           {"POST:", "POST:"},
                                                           {"P\xc3\x96ST", "P\\xc3\\x96ST"},
                                                           {"", ""}};
    for (const auto& [method, shown] : refused) {
        // Clearing the log before each case lets the check below demand exactly one warning for
        // that method alone.
        log.clear();
        EXPECT_FALSE(methodFitsTheWire(method)) << shown;
        EXPECT_EQ(log.lines(), (std::vector<LogLine>{
                                   {Severity::Warn, "Request not sent, its method is no token: \"" + shown + "\""}}));
    }
}

TEST(RequestHeadersTest, AUserAgentThatIsNoUserAgentValueIsRefusedWithALogLine) {
    CapturedLog log;
    EXPECT_TRUE(userAgentFitsTheWire("Agent/1.0 (X11; Linux x86_64)"));
    EXPECT_TRUE(log.lines().empty());
    // The same rule holds for the user agent: a NUL, a line break or a non-ASCII byte gets it
    // refused, each logged in escaped form.
    for (const auto& [agent, shown] : std::vector<std::pair<std::string, std::string>>{
             {std::string("Agent/1\0cut", 11), "Agent/1\\x00cut"},
             {"Agent/1\r\nX-Injected: yes", "Agent/1\\x0d\\x0aX-Injected: yes"},
             {"caf\xc3\xa9", "caf\\xc3\\xa9"}}) {
        log.clear();
        EXPECT_FALSE(userAgentFitsTheWire(agent));
        EXPECT_EQ(log.lines(), (std::vector<LogLine>{{Severity::Warn, "User agent not set, it is no User-Agent value: \"" + shown + "\""}}));
    }
}

}  // namespace
}  // namespace platform::webkit::gtk
