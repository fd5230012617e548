// Draws the options dialog and the message dialog, as they open on a first
// run, into options.png and message.png in the given folder. Runs without a
// display (QT_QPA_PLATFORM=offscreen), for a look at the layout.
#include <cstdio>
#include <cstdlib>  // mkdtemp
#include <filesystem>
#include <string>

#include "config/configuration.h"
#include "config/messageentry.h"
#include "platform/forms.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "platform/testing/ui_driver.h"
#include "starter/starter.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::fprintf(stderr, "usage: render_dialogs OUTPUT_FOLDER\n");
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);

  // No settings file, so the dialog shows the first-run choices; the
  // pictures come from the build's data folder.
  char pattern[] = "/tmp/vexlar-render-XXXXXX";
  const char* settings = ::mkdtemp(pattern);
  if (settings == nullptr) return 1;
  vx::platform::SetProfileDirectory(settings);
  vx::platform::SetDataDirectory(VEXLAR_DATA_DIR);
  vx::platform::SetMessageBoxHook([](const std::string& title, const std::string& text) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
  });
  vx::platform::StartToolkitForTests();

  int status = 0;
  {
    vx::Starter s;
    vx::GetData(s);
    vx::Configuration options(s);
    options.Load();
    vx::testing::ProcessEvents(200);
    if (!vx::testing::SaveWindowPicture(options, (out / "options.png").string())) status = 1;

    options.change_Click();
    vx::testing::ProcessEvents(200);
    if (!vx::testing::SaveWindowPicture(*options.messageEntry, (out / "message.png").string())) {
      status = 1;
    }
  }
  fs::remove_all(settings);
  if (status != 0) std::fprintf(stderr, "render_dialogs: could not write into %s\n", argv[1]);
  return status;
}
