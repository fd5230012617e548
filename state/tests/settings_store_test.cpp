#include <gtest/gtest.h>

#include <string>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/recorder.h"
#include "starter/starter.h"

namespace vx {
namespace {

// The user believes the options were saved unless told otherwise.
TEST(SettingsStoreTest, AWriteThatCannotReachTheDiskSaysSoAndKeepsTheOldFile) {
  vx::testing::Recorder recorder;
  recorder.WriteSettings("[Vexlar]\nmessage=1\nmessagetext=hello\n");
  {
    vx::testing::FileSizeLimit full(4096);
    WriteIni(kSettingsFile, kSettingsSection, "messagetext", std::string(10000, 'x'));
  }
  ASSERT_EQ(recorder.boxes.size(), 1u);
  EXPECT_EQ(recorder.boxes[0].title, "ScreenSaver Error");
  EXPECT_EQ(vx::testing::MessageOf(recorder.boxes[0]), "Error Saving To INI File.");
  EXPECT_EQ(recorder.ReadSettings(), "[Vexlar]\nmessage=1\nmessagetext=hello\n");
  EXPECT_EQ(ReadIni(kSettingsFile, kSettingsSection, "messagetext"), "hello");
}

}  // namespace
}  // namespace vx
