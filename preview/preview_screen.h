// The preview: one image turning in place inside another program's window.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/forms.h"
#include "state/run_state.h"
#include "state/sprite.h"
#include "surfaces/surfaces.h"

namespace vx {

class PreviewScreen : public platform::Form {
 public:
  // Creating the window runs its initialize step: sprite 1 is set up and
  // centred in the host's client rectangle (left, top, right, bottom). The
  // preview strip stays the caller's; cleanUp ends the program.
  PreviewScreen(platform::Platform& platform, const std::array<int32_t, 4>& hostRect,
                const platform::Surface& spriteDC, std::function<void()> cleanUp);

  void previewtimer_Timer();
  // The host's new client size: the window follows it, the image keeps its
  // place.
  void HostResized(int width, int height);

  std::array<sprite, 2> sprites{};  // element 1 is the one shown
  platform::Timer previewtimer;
  // What the window shows: the cels drawn on black.
  platform::Surface image;

 private:
  void Form_Load();
  void Form_Unload();

  const platform::Surface& spriteDC_;
  std::function<void()> cleanUp_;
};

// The host window's id: the longest tail of the command line that reads as
// a number (decimal, or hexadecimal after "0x"), or 0 when none does or when
// blanks and number characters run on at its end for more than a thousand
// characters.
int32_t FindHostWindow(platform::Platform& platform, const std::string& commandLine);

// What the preview needs of the run: its mode, the host, and the surfaces
// (the preview strip) that the clean-up releases.
struct PreviewRun {
  int32_t hostWindow = 0;
  std::array<int32_t, 4> hostRect{};  // left, top, right, bottom
  SceneSurfaces surfaces;
  // Lives until the program ends, as the run does.
  std::unique_ptr<PreviewScreen> window;
};

// Loads the preview strip, finds the host and shows the preview in it. With
// no usable host the run ends at once through cleanUp, leaving no window.
void RunPreview(platform::Platform& platform, RunState& run, const Settings& settings,
                const std::string& commandLine, PreviewRun& preview,
                const std::function<void()>& cleanUp);

}  // namespace vx
