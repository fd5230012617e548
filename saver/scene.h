// One screen's animation: its size, its five surfaces, its eight sprites and
// the loop variable their set-up and frame step share. A full-screen run has
// one scene per monitor; scenes never share anything they write.
#pragma once

#include <array>
#include <cstdint>

#include "platform/platform.h"
#include "platform/drawing/surface.h"
#include "state/settings.h"
#include "state/sprite.h"
#include "surfaces/surfaces.h"

namespace vx {

class Scene {
 public:
  // The settings are this scene's own copy: the set-up brings hand-edited
  // values into range in it.
  Scene(platform::Platform& platform, const Settings& settings, int32_t screenWidth,
        int32_t screenHeight);

  // Loads the full-screen surfaces at the scene's size and composes its
  // background; or takes them from another scene of the run, at this
  // scene's size (the sheets shared, no box shown twice).
  void LoadPics();
  void LoadPicsLike(const Scene& first);

  // The set-up after the window's load step: image types, speeds and start
  // cels, places, the background into the buffer. From then on the buffer
  // records what each frame changes.
  void SceneSetUp();
  void check4positions();
  // Margins, bounces, the move and the stuck check of sprites(loopIndex).
  void check4collision();

  // One frame into bufferDC: every sprite in play is erased, moved, turned
  // to its next cel and drawn through its mask; then the message is drawn
  // over its blacked-out box when it is on.
  void DrawFrame();

  // Draws the message, when it is on and has a text, and places it.
  void DrawMessage();
  // Places the message picture at the bottom centre of the scene.
  void PlaceMessage(platform::Surface picture);

  platform::Platform& platform;
  Settings settings;
  int32_t screenWidth = 0;
  int32_t screenHeight = 0;
  SceneSurfaces surfaces;

  // Elements 1 to 8.
  std::array<sprite, 9> sprites{};
  int16_t loopIndex = 0;
  // Carried between collision calls of all sprites together.
  int16_t stuckCount = 0;
  // The sign toggle of the type loop.
  int16_t toggle = 0;

  // The message as drawn text, and where it stands; empty when it is off.
  platform::Surface screenlabel;
  // Until placed, the box the message would black out is its designed one.
  platform::Rect screenlabelBox{8, 48, 241, 19};

 private:
  void ChooseTypes();
};

// The message as the saver shows it: bold dark green on black.
platform::TextStyle MessageStyle();

}  // namespace vx
