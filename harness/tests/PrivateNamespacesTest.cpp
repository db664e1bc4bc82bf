// Programs run in private namespaces get fresh /tmp and /run, yet still find the folder they are run
// from when it lies under one of them, as a checkout under /tmp does.
#include "harness/PrivateNamespaces.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "harness/Subprocess.h"
#include "harness/SyslogListener.h"
#include "support/Certificate.h"

namespace harness {
namespace {

// A fresh folder under /tmp, worked in while it lives and removed with everything in it: in the
// temporary folder when that lies under /tmp (as the test run's scratch folder does), else right
// under /tmp.
class WorkingFolderUnderTmp {
public:
    WorkingFolderUnderTmp() : before_(std::filesystem::current_path()) {
        const auto temporary = std::filesystem::temp_directory_path();
        const bool underTmp = *temporary.lexically_relative("/tmp").begin() != "..";
        std::string pattern = ((underTmp ? temporary : "/tmp") / "private-namespaces-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp");
        path_ = pattern;
        std::filesystem::current_path(path_);
    }
    ~WorkingFolderUnderTmp() {
        std::filesystem::current_path(before_);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::filesystem::path before_;
    std::filesystem::path path_;
};

TEST(PrivateNamespaces, AProgramRunFromAFolderUnderTmpStillFindsIt) {
    support::TemporaryFolder scratch("private-namespaces");
    const std::string systemLog = (scratch.path() / "log.sock").string();
    SyslogListener log(systemLog);
    std::string whyNot;
    if (withPrivateSystemLog(systemLog, {"true"}, whyNot).empty()) GTEST_SKIP() << whyNot;

    WorkingFolderUnderTmp folder;
    const auto command = withPrivateSystemLog(systemLog, {"sh", "-c", "touch seen"}, whyNot);
    ASSERT_FALSE(command.empty()) << whyNot;
    EXPECT_EQ(Subprocess({.argv = command}).waitForExit(std::chrono::minutes(1)), 0);
    EXPECT_TRUE(std::filesystem::exists("seen"));
}

}  // namespace
}  // namespace harness
