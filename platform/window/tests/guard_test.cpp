#include "platform/window/guard.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/testing/null_test_platform.h"

namespace vx::platform {
namespace {

TEST(Guard, AFailedStepShowsItsProcedureBoxAndSaysItsReasonOnStderr) {
  vx::testing::NullTestPlatform platform;
  int after = 0;
  ::testing::internal::CaptureStderr();
  const bool first = Guard(platform, "Error Loading Things.",
                           [] { throw std::runtime_error("the disk is on fire"); });
  const bool second = Guard(platform, "Error Loading Things.", [&] { ++after; });
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(first);
  EXPECT_TRUE(second);
  EXPECT_EQ(after, 1);  // the procedure went on with its next step
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_NE(platform.boxes[0].text.find("Error Loading Things."), std::string::npos);
  // The box keeps its designed text; the reason goes where it can be read.
  EXPECT_EQ(platform.boxes[0].text.find("fire"), std::string::npos);
  EXPECT_EQ(said, "vexlar: Error Loading Things. (the disk is on fire)\n");
}

}  // namespace
}  // namespace vx::platform
