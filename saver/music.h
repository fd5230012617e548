// The background music of a full-screen run: four tunes opened at the start
// and played one after another, watched every ten seconds, stopped and
// closed at the end.
#pragma once

#include "starter/starter.h"

namespace vx {

class ScreenSaver;

// Opens the four tunes (last first) and plays the first.
void MusicStart(ScreenSaver& window);
// Stops and closes whatever is open; part of the clean-up.
void MusicStop(Starter& s);

}  // namespace vx
