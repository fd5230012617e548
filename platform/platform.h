// What the program needs from the system it runs on, in one object that
// main makes and hands down: the command line, the places of its files,
// message boxes, the end of the program, the instance lock, the random
// generator, pictures from files, the screen, music and the system's saver
// services. Each backend (linux/, win32/, null/) makes its own; nothing else in
// the program is process-wide.
//
// This folder's root is the contract the program sees: this object, the
// program's start (program.h), music (sequencer.h), the system's saver
// services (saver_system.h), the settings store's file operations
// (system_files.h), pictures from files (bitmap_file.h), the generator
// (random.h) and the program's long waits (product_time.h). Beside it, the
// portable parts every backend shares: the window core (window/), surfaces
// and BitBlt (drawing/), the file formats (formats/); then one folder a
// system (linux/ with posix/, x11/, wayland/, qt/ and music/; win32/), the
// test backend (null/) and the tests' helpers (testing/). Nothing outside a
// system's folders includes a system's headers.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/random.h"
#include "platform/drawing/surface.h"

namespace vx::platform {

class Sequencer;
class SaverSystem;
class WindowSystem;

struct TextStyle {
  std::string fontFamily = "Arial";
  int pixelSize = 16;
  bool bold = false;
  uint32_t foreground = 0x000000;  // 0x00RRGGBB
  uint32_t background = 0xFFFFFF;
};

// What a run started with nothing on its command line is for.
enum class EmptyCommandLine {
  kSaver,    // the full-screen saver, as an idle runner starts it
  kOptions,  // the options dialog: Windows runs a saver so for "Configure"
};

class Platform {
 public:
  virtual ~Platform() = default;

  // The program's arguments joined by single blanks. Main reads it.
  virtual std::string CommandLine() const = 0;
  // What an empty command line asks for on this system. Main.
  virtual EmptyCommandLine EmptyCommandLineMeans() const { return EmptyCommandLine::kSaver; }

  // The folder of the pictures and tunes. The settings store's GetWinDir.
  virtual std::filesystem::path DataDirectory() const = 0;
  // The folder the settings file lives in; empty when the user has no home
  // to keep settings in (a write then fails and says so). The settings store.
  virtual std::filesystem::path SettingsDirectory() const = 0;

  // A modal box with an OK button, above every window of the program; the
  // text is plain and a carriage return starts a new line. Every report the
  // program makes goes through it. In hack mode the text goes to stderr.
  void ShowMessage(const std::string& text, const std::string& title);

  // Takes the full-screen saver's lock for this display and keeps it until
  // the process ends; false when another process holds it. Main, for the
  // full-screen mode only.
  virtual bool TakeInstanceLock() = 0;

  // Covers every monitor in black at once: a saver starts while its user is
  // away, and nothing of the run may show a box over an open desktop. The
  // full-screen windows take the cover's place. Main, for the full-screen
  // mode, before anything is read.
  virtual void CoverMonitors() {}

  // Ends the program at once with the exit status: windows, timers and
  // music go. CleanUp, the options dialog's unload, a refused hack-mode
  // window (status 1). Never returns.
  [[noreturn]] void End(int status = 0) {
    EndProgram(status);
    std::abort();  // a backend's end that came back would be a fault of its own
  }

  // From now on message boxes are written to stderr, one line each, and the
  // run goes on as after the box: a framework's hack has nobody to click OK.
  void SendMessagesToStderr() { messagesToStderr_ = true; }
  bool MessagesToStderr() const { return messagesToStderr_; }

  // An environment variable, or nothing when it is unset. Hack mode reads
  // the window a framework names.
  virtual std::optional<std::string> Environment(const std::string& name) const = 0;

  // SIGTERM, SIGINT and SIGHUP run the action on the UI thread, between two
  // events (by default End). Every mode that shows a window sets one.
  virtual void OnTerminate(std::function<void()> action) = 0;

  // Reads a BMP file at its own size. LoadPicDC.
  virtual BitmapLoad LoadBitmap(const std::filesystem::path& file) = 0;
  // Reads a picture of any common format (PNG, BMP) at its own size; empty
  // when it cannot be read. The options dialog's thumbnails.
  virtual Surface LoadPicture(const std::filesystem::path& file) {
    return LoadBitmap(file).surface;
  }
  // Starts reading a file LoadBitmap will be asked for soon, on another core
  // where there is one; LoadBitmap then hands over what was read. LoadPics,
  // for the larger sheet while it reads the other.
  virtual void PrefetchBitmap(const std::filesystem::path& file) { (void)file; }

  // A black surface for a scene's buffer, which a window shows every
  // frame: in memory the display reads without a copy where the backend has
  // such. Empty when it cannot be had. LoadPics.
  virtual Surface NewSurface(int width, int height) { return Surface::Blank(width, height); }

  // One line of text drawn on its background, as large as the text needs
  // plus the style's padding, one picture pixel per device pixel whatever
  // the desktop's scale. The saver's message.
  virtual Surface DrawText(const std::string& text, const TextStyle& style) = 0;

  // The monitors of every screen of the display, in device pixels, primary
  // first; a screen whose outputs are all off counts as one monitor of its
  // whole size. The full-screen run makes a scene and a window for each.
  virtual std::vector<Rect> Monitors() = 0;
  // Runs the action when monitors come, go or change mode. The full-screen
  // run sets its scenes up again.
  virtual void OnMonitorsChanged(std::function<void()> action) = 0;
  // True while the display is powered down (its monitors asleep); the
  // full-screen run draws nothing then.
  virtual bool DisplayAsleep() = 0;

  // The synthesiser that plays the tunes. The full-screen run's music.
  virtual Sequencer& Music() = 0;
  // The system's saver services. The full-screen run and the password mode.
  virtual SaverSystem& System() = 0;

  // The one generator of the run. Main seeds it from the clock; tests seed
  // it with a number.
  Random& Randomness() { return random_; }

  // The backend's windows, controls and timers. The window core.
  virtual WindowSystem& Windows() = 0;

  // Runs a handler of a window, a control or a timer from the event loop.
  // Nothing it throws crosses the system's code: an error is reported on
  // stderr with its text and stops there. The window core.
  void RunHandler(const std::function<void()>& handler);

  // Loaded windows and foreign windows drawn in keep the program running;
  // when the last one is unloaded, the program ends. One destroyed without
  // an unload (at the program's end, in a test) only stops counting. The
  // window core.
  void WindowOpened() { ++openWindows_; }
  void WindowUnloaded();
  void WindowDestroyed() { --openWindows_; }
  int OpenWindows() const { return openWindows_; }

  // The cursor's display count (see ShowCursor in forms.h).
  int cursorCount = 0;

 protected:
  // The backend's end of the program; never returns.
  virtual void EndProgram(int status) = 0;
  // The backend's modal box.
  virtual void ShowBox(const std::string& text, const std::string& title) = 0;
  // How RunHandler runs one handler: as it is. A backend whose End unwinds
  // keeps that end here until the event has been delivered.
  virtual void Deliver(const std::function<void()>& handler) { handler(); }
  // A box's text as one line on stderr, where no box can be shown.
  static void WriteMessageLine(const std::string& text, const std::string& title);

 private:
  Random random_;
  bool messagesToStderr_ = false;
  int openWindows_ = 0;
};

// A plain box with the program's name as its title.
void PlainBox(Platform& platform, const std::string& text);

// The common error box: the procedure's message, a carriage return and the
// line that names the support address, under the title "ScreenSaver Error".
void ErrorReport(Platform& platform, const std::string& message);

// The program's name, the title of its plain boxes.
std::string ProgramTitle();

}  // namespace vx::platform
