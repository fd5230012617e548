#include "platform/posix/saver_system_linux.h"

#include <gtest/gtest.h>

#include "platform/testing/null_test_platform.h"

namespace vx::platform {
namespace {

// Linux keeps no saver password: the password mode says, in a plain box,
// who does, and the full-screen run finds no password rule to follow.
TEST(LinuxSaverSystem, NamesTheDesktopsLockAndKeepsNoPassword) {
  vx::testing::NullTestPlatform platform;
  LinuxSaverSystem system(platform);
  EXPECT_EQ(system.Family(), SystemFamily::kOther);
  EXPECT_FALSE(system.PasswordSetting().has_value());
  system.ChangePassword(1234);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].title, "Vexlar");
  EXPECT_NE(platform.boxes[0].text.find("screen lock"), std::string::npos);
}

}  // namespace
}  // namespace vx::platform
