// What every test program starts with, seen from inside one.
#include <gtest/gtest.h>

#include "platform/log/Log.h"

namespace support {
namespace {

TEST(TestProgram, KeepsTheGlobalLoggerOffTheSystemLog) {
    EXPECT_FALSE(platform::logging::log().writesToSystemLog());
}

}  // namespace
}  // namespace support
