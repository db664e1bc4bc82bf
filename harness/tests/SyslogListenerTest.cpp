/*
 * Checks that parseSyslogDatagram reads the C library's syslog lines (priority, fixed-width
 * timestamp, ident, optional pid, message) and returns no record for anything else. It also checks
 * that a SyslogListener keeps receiving after a foreign datagram and removes its socket path when
 * destroyed.
 */
#include "harness/SyslogListener.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "support/Certificate.h"

namespace harness {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The fields a parsed record must carry for one sample datagram.
struct Expected {
    int severity;
    std::string ident;
    pid_t pid;
    std::string message;
};

TEST(SyslogDatagram, ReadsTheCLibrarysLines) {
    // Severity is the priority's low three bits: 14 gives 6 (LOG_INFO), 11 gives 3 (LOG_ERR) and
    // 191 gives 7 (LOG_DEBUG). An ident without brackets is expected to give pid 0, and a trailing
    // newline or NUL must be trimmed from the message.
    const std::pair<std::string, Expected> cases[] = {
        {"<14>Dec 16 11:32:07 iosApp[123]: Load url: https://a.test/", {LOG_INFO, "iosApp", 123, "Load url: https://a.test/"}},
        {"<11>Dec  6 01:02:03 demo: started\n", {LOG_ERR, "demo", 0, "started"}},
        {"<191>Jan 01 00:00:00 a[2147483647]: \0"s, {LOG_DEBUG, "a", 2147483647, ""}},
    };
    for (const auto& [datagram, expected] : cases) {
        const auto record = parseSyslogDatagram(datagram);
        ASSERT_TRUE(record) << datagram;
        EXPECT_EQ(record->severity, expected.severity) << datagram;
        EXPECT_EQ(record->ident, expected.ident) << datagram;
        EXPECT_EQ(record->pid, expected.pid) << datagram;
        EXPECT_EQ(record->message, expected.message) << datagram;
    }
}

TEST(SyslogDatagram, PassesOverWhatIsNoSyslogLine) {
    // Each of these must give no record: empty or truncated priorities, non-digit or out-of-range
    // priorities, a structured-format line, headers without a separator or ident, pids that are
    // empty, not numeric, negative or too large, and binary noise.
    const std::string foreign[] = {
        "",
        "<",
        "<>Dec 16 11:32:07 a[1]: m",
        "<abc>Dec 16 11:32:07 a[1]: m",
        "<-1>Dec 16 11:32:07 a[1]: m",
        "<192>Dec 16 11:32:07 a[1]: m",
        "<99999999999999999999999999>Dec 16 11:32:07 a[1]: m",
        "<14",
        "<14>",
        "<14>Dec 16 11:32",
        "<14>1 2026-12-16T11:32:07Z host app 1 - - structured",
        "<14>Dec 16 11:32:07 no separator",
        "<14>Dec 16 11:32:07 : no ident",
        "<14>Dec 16 11:32:07 [5]: no ident",
        "<14>Dec 16 11:32:07 a[]: m",
        "<14>Dec 16 11:32:07 a[12x]: m",
        "<14>Dec 16 11:32:07 a[-3]: m",
        "<14>Dec 16 11:32:07 a[99999999999999999999]: m",
        "<14>Dec 16 11:32:07 a[4294967296]: m",
        "\xff\xfe\0<14>"s,
    };
    for (const auto& datagram : foreign) EXPECT_EQ(parseSyslogDatagram(datagram), std::nullopt) << datagram;
}

TEST(SyslogListener, GoesOnReceivingAfterAForeignDatagram) {
    const support::TemporaryFolder folder("syslog-listener");
    const std::string path = (folder.path() / "log").string();
    {
        // The listener binds the path at construction and receives on its own thread from then on.
        SyslogListener listener(path);
        const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(sender, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte is kept for the terminating NUL, as the listener does for its own address.
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        // The first datagram is foreign, so only the second may become a record.
        for (const std::string datagram : {"<99999999999999999999>Dec 16 11:32:07 a[1]: m", "<14>Dec 16 11:32:07 a[1]: m"})
            ASSERT_EQ(sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&address),
                             sizeof address),
                      static_cast<ssize_t>(datagram.size()));
        close(sender);
        // Blocks until some record has the message "m", or for at most ten seconds.
        const auto line = listener.waitFor([](const SyslogRecord& record) { return record.message == "m"; }, 10s);
        EXPECT_TRUE(line);
        // Exactly one record means the foreign datagram added nothing.
        EXPECT_EQ(listener.records().size(), 1u);
    }
    // Leaving the scope destroyed the listener, which unlinks its socket path.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace harness
