// Loading the bitmap files into memory surfaces and composing one scene's
// background once per run.
#pragma once

#include <cstdint>
#include <filesystem>

#include "platform/platform.h"
#include "platform/drawing/surface.h"
#include "state/settings.h"

namespace vx {

using platform::Surface;

// The five surfaces of one scene. An empty surface is one that could not be
// made; nothing draws with it.
struct SceneSurfaces {
  Surface maskDC;
  Surface spriteDC;
  Surface bufferDC;
  Surface backDC;
  Surface backPicDC;
  // The buffer picture as its file holds it. Nobody draws into it: scenes
  // set up later in the run start from it, as the first one did, and never
  // from a buffer that frames have drawn into.
  Surface bufferPic;
};

// Which surfaces a run needs: the full-screen set with the background, or
// the preview strip alone.
enum class SurfaceSet { kFullScreen, kPreview };

// A new surface holding the file's bitmap, or an empty one when the file
// cannot be read; the reason then goes to stderr with the file's path.
Surface LoadPicDC(platform::Platform& platform, const std::filesystem::path& fileName);

// Releases the surface: 1 when there was something to release, else 0.
int32_t FreeDC(Surface& surface);

// Loads the surfaces of one scene of screenWidth x screenHeight device
// pixels and composes its background. Failed loads show their plain box and
// the run goes on.
void LoadPics(platform::Platform& platform, const Settings& settings, SurfaceSet set,
              int32_t screenWidth, int32_t screenHeight, SceneSurfaces& surfaces);

// The surfaces of another scene of the same run, at its own size, from what
// LoadPics made for the first: the sheets, the buffer picture and the
// background picture are shared with it (nobody draws into them), the buffer
// and the background are made anew from them, exactly as a fresh start would
// make them, whatever the first scene has drawn since. No box is shown
// again: a picture that failed is missing here too.
void LoadPicsLike(platform::Platform& platform, const SceneSurfaces& first,
                  const Settings& settings, int32_t screenWidth, int32_t screenHeight,
                  SceneSurfaces& surfaces);

}  // namespace vx
