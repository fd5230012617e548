#include "saver/music.h"

#include <string>

#include "platform/mci.h"
#include "platform/process.h"
#include "saver/screen_saver.h"

namespace vx {

namespace {

constexpr int kReturnSize = 255;

std::string Song(int n) { return "song" + std::to_string(n); }

bool Starts(const std::string& buffer, const char* word) { return buffer.rfind(word, 0) == 0; }

}  // namespace

void MusicStart(ScreenSaver& window) {
  Starter& s = window.s;
  // A command that cannot be sent at all means the sound system itself is
  // broken: say so once per command and go on silently.
  auto send = [&](const std::string& command) {
    try {
      window.mciResult =
          platform::mciSendStringA(command, &window.mciReturn, kReturnSize, 0);
    } catch (const std::exception&) {
      platform::ErrorReport("Error Playing Music.");
      window.MusicTimer.SetEnabled(false);
    }
  };
  for (int n = 4; n >= 1; --n) {
    send("open \"" + s.musicFiles[static_cast<size_t>(n)] + "\" type sequencer alias " + Song(n));
  }
  s.songIndex = 1;
  send("play " + Song(s.songIndex));
}

void ScreenSaver::MusicTimer_Timer() {
  mciResult = platform::mciSendStringA("status " + Song(s.songIndex) + " mode", &mciReturn,
                                       kReturnSize, 0);
  if (mciResult != 0) return;
  if (!Starts(mciReturn, "stopped")) return;
  s.songIndex = static_cast<int16_t>(s.songIndex + 1);
  if (s.songIndex == 5) s.songIndex = 1;
  mciResult = platform::mciSendStringA("play " + Song(s.songIndex), &mciReturn, kReturnSize, 0);
  if (mciResult != 0) Unload();
}

void MusicStop(Starter&) {
  std::string buffer;
  for (int n = 1; n <= 4; ++n) {
    auto send = [&](const std::string& command) {
      try {
        platform::mciSendStringA(command, &buffer, kReturnSize, 0);
      } catch (const std::exception&) {
        platform::ErrorReport("Error In Cleaning Up.");
      }
    };
    buffer.assign(kReturnSize, ' ');
    send("status " + Song(n) + " mode");
    if (Starts(buffer, "playing")) send("stop " + Song(n));
    buffer.assign(kReturnSize, ' ');
    send("status " + Song(n) + " mode");
    if (Starts(buffer, "stopped")) send("close " + Song(n));
  }
}

}  // namespace vx
