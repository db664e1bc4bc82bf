// What every test program starts with, seen from inside one.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace harness {
namespace {

TEST(TestProgram, KeepsTheGlobalLoggerOffTheSystemLog) {
    EXPECT_FALSE(platform::logging::log().writesToSystemLog());
}

}  // namespace
}  // namespace harness
