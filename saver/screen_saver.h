// The full-screen window: its set-up, the frame step that draws each tick,
// the margin and collision logic that moves the images, and the input that
// ends the run.
#pragma once

#include <string>

#include "platform/forms.h"
#include "starter/starter.h"

namespace vx {

class ScreenSaver : public platform::Form {
 public:
  explicit ScreenSaver(Starter& s);

  // The scene set-up after the load step: frame rate, image types, speeds
  // and start cels, places, background, music.
  void SceneSetUp();
  void check4positions();
  // Margins, bounces, the move and the stuck check of sprites(loopIndex).
  void check4collision();

  void maintimer_Timer();
  void MusicTimer_Timer();

  Starter& s;
  platform::Timer maintimer;
  platform::Timer MusicTimer;
  platform::Label screenlabel;

  // Carried between collision calls of all sprites together.
  int16_t stuckCount = 0;
  // The sign toggle of the type loop.
  int16_t toggle = 0;

  // The last answer and result of the music commands.
  std::string mciReturn;
  int32_t mciResult = 0;

  // Input and closing; public so the run's end can be driven directly.
  void Form_Load() override;
  void Form_Click() override;
  void Form_DblClick() override;
  void Form_KeyDown(int keyCode) override;
  void Form_KeyPress(int charCode) override;
  bool Form_QueryUnload() override;
  void Form_Unload() override;

 private:
  void CloseOnInput();
  void ChooseTypes();
};

// Creates and loads the window, which runs its load step and the scene set-up.
void LoadScreenSaver(Starter& s);

}  // namespace vx
