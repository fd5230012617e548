// For tests without windows: the test backend with its folders in a fresh
// temporary one.
#pragma once

#include "platform/null/null_platform.h"
#include "platform/testing/boxes.h"
#include "platform/testing/temp_folders.h"

namespace vx::testing {

struct NullTestPlatform : platform::NullPlatform {
  NullTestPlatform() {
    dataDirectory = folders.dataDir();
    settingsDirectory = folders.settingsDir();
  }
  TempFolders folders;
};

}  // namespace vx::testing
