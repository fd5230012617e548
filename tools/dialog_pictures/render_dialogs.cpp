// Draws the options dialog and the message dialog, as they open on a first
// run, into options.png and message.png in the given folder. Runs without a
// display (QT_QPA_PLATFORM=offscreen), for a look at the layout.
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "config/configuration.h"
#include "config/messageentry.h"
#include "platform/window/forms.h"
#include "platform/testing/dialog_test_platform.h"
#include "platform/testing/ui_driver.h"
#include "state/settings.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_dialogs OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);

  // No settings file, so the dialog shows the first-run choices; the
  // pictures come from the build's data folder. The end of the program,
  // which nothing here should reach, stops the drawing.
  vx::testing::DialogTestPlatform platform;
  platform.dataDirectory = VEXLAR_DATA_DIR;

  int status = 0;
  try {
    vx::Settings s;
    vx::GetData(platform, s);
    vx::Configuration dialog(platform, s);
    dialog.Load();
    vx::testing::ProcessEvents(platform, 200);
    if (!vx::testing::SaveWindowPicture(dialog, (out / "options.png").string())) status = 1;

    dialog.change_Click();
    vx::testing::ProcessEvents(platform, 200);
    if (!vx::testing::SaveWindowPicture(*dialog.messageEntry, (out / "message.png").string())) {
      status = 1;
    }
  } catch (const vx::platform::EndOfProgram&) {
    std::fprintf(stderr, "render_dialogs: the dialog ended the program before it was drawn\n");
    return 1;
  }
  for (const auto& box : platform.boxes) {
    std::fprintf(stderr, "%s: %s\n", box.title.c_str(), box.text.c_str());
  }
  if (status != 0) std::fprintf(stderr, "render_dialogs: could not write into %s\n", argv[1]);
  return status;
}
