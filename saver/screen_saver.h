// The full-screen window: it shows its scene, runs the frame timer and the
// music watch, and ends the run at the first key or click.
//
// This folder is the saver itself: the scene of one monitor (scene.h) with
// its sprites' collisions, the scene in a framework's window or on a
// wallpaper (framed_saver.h), and the run's music (music.h).
#pragma once

#include <functional>
#include <vector>

#include "platform/window/forms.h"
#include "saver/music.h"
#include "saver/scene.h"
#include "state/run_state.h"

namespace vx {

class ScreenSaver : public platform::Form {
 public:
  // The window draws the scene. The music, when given, is watched from this
  // window, and started by StartMusic unless it plays already (a window made
  // again for a changed monitor). cleanUp runs when the window unloads, and
  // ends the program.
  ScreenSaver(platform::Platform& platform, const RunState& run, Scene& scene, Music* music,
              std::function<void()> cleanUp, bool startMusic = true);

  // The scene set-up after the load step: the frame rate, the scene's own
  // set-up, the first picture.
  void SceneSetUp();
  // The music, once every window of the run shows its first picture:
  // loading the synthesiser takes longer than many frames.
  void StartMusic();

  void maintimer_Timer();
  void MusicTimer_Timer();

  // One frame timer drives every scene of a run: this window's ticks also
  // step and show the others', whose own timers stay off. One wake-up a
  // frame, however many monitors.
  void Lead(std::vector<ScreenSaver*> others);

  const RunState& run;
  Scene& scene;
  Music* music;
  platform::Timer maintimer;
  platform::Timer MusicTimer;

 private:
  // The window's events.
  void Form_Load();
  // A click on the message lands on the message, which takes no clicks;
  // anywhere else it ends the run.
  void Form_Click(int x, int y);
  void Form_DblClick();
  void Form_KeyDown(int keyCode);
  void Form_KeyPress(int charCode);
  bool Form_QueryUnload();
  void Form_Unload();

  void CloseOnInput();
  std::function<void()> cleanUp_;
  bool startMusic_;
  std::vector<ScreenSaver*> led_;
};

}  // namespace vx
