/*
 * Checks that a settings write which runs out of room shows one error box and leaves the earlier
 * file whole and readable.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/null_test_platform.h"
#include "state/settings.h"

namespace vx {
namespace {

// The user believes the options were saved unless told otherwise.
TEST(SettingsStoreTest, AWriteThatCannotReachTheDiskSaysSoAndKeepsTheOldFile) {
  if (!vx::testing::FileSizeLimit::Supported()) GTEST_SKIP() << "no way to fill the disk here";
  vx::testing::NullTestPlatform platform;
  platform.folders.WriteSettings("[Vexlar]\nmessage=1\nmessagetext=hello\n");
  const std::filesystem::path file = SettingsFile(platform);
  {
    // The 10000-character value cannot fit under the 4096-byte limit, so the write must fail. The
    // inner block ends the limit's lifetime before the checks below read the file.
    vx::testing::FileSizeLimit full(4096);
    WriteIni(platform, file, kSettingsSection, "messagetext", std::string(10000, 'x'));
  }
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].title, "ScreenSaver Error");
  EXPECT_EQ(vx::testing::MessageOf(platform.boxes[0]), "Error Saving To INI File.");
  EXPECT_EQ(platform.folders.ReadSettings(), "[Vexlar]\nmessage=1\nmessagetext=hello\n");
  EXPECT_EQ(ReadIni(platform, file, kSettingsSection, "messagetext"), "hello");
}

}  // namespace
}  // namespace vx
