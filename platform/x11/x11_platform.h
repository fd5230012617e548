// The Linux backend: Qt for windows, controls, timers and fonts, xcb for
// what only X11 knows (foreign windows, monitors, presenting pixels),
// FluidSynth for music. Only files in this folder include their headers.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/data_place.h"
#include "platform/platform.h"

class QAbstractNativeEventFilter;
class QWidget;

namespace vx::platform {

struct FormImpl;
class LoadedSequencer;
class HostWatch;

class X11Platform : public Platform {
 public:
  struct Options {
    std::string commandLine;
    // Empty: found beside the executable, and from the environment.
    std::filesystem::path dataDirectory;
    std::filesystem::path settingsDirectory;
    // Tests: boxes go here instead of onto the screen.
    std::function<void(const std::string& title, const std::string& text)> messageSink;
    // Tests: runs instead of ending the process, and must throw.
    std::function<void(int status)> endHook;
  };

  // The toolkit (a QApplication) must exist already.
  explicit X11Platform(Options options);
  ~X11Platform() override;

  std::string CommandLine() const override { return options_.commandLine; }
  void SetCommandLine(std::string commandLine) { options_.commandLine = std::move(commandLine); }
  std::filesystem::path DataDirectory() const override;
  std::filesystem::path SettingsDirectory() const override;
  bool TakeInstanceLock() override;
  void OnTerminate(std::function<void()> action) override;
  BitmapLoad LoadBitmap(const std::filesystem::path& file) override;
  void PrefetchBitmap(const std::filesystem::path& file) override;
  Surface DrawText(const std::string& text, const TextStyle& style) override;
  std::vector<Rect> Monitors() override;
  void OnMonitorsChanged(std::function<void()> action) override;
  bool DisplayAsleep() override;
  std::optional<std::string> Environment(const std::string& name) const override;
  Sequencer& Music() override;
  SaverSystem& System() override;

  // Shared by the files of this backend.
  std::vector<FormImpl*> forms;
  int loadedForms = 0;
  // Foreign windows being drawn in: they keep the program alive as loaded
  // windows of its own do.
  int foreignViews = 0;
  int cursorCount = 0;
  std::function<void()> terminateAction;

  // Runs a form's or a control's handler from inside the toolkit's event
  // delivery. The toolkit is built without exception support, so an
  // exception crossing it would skip its own clean-up; the end of the
  // program as tests see it (the EndOfProgram their end hook throws) is held
  // here instead, and the test driver throws it again once the event has
  // been delivered. Anything else a handler throws is reported and stops
  // there.
  void RunHandler(const std::function<void()>& handler);
  // Throws the EndOfProgram held since the last call, if there is one.
  void RethrowHeldEnd();

  // Full-screen windows now shown, and a way to take the input back after a
  // message box has had it.
  std::vector<QWidget*> FullScreenWidgets() const;
  void RegrabFullScreen();

  HostWatch& hostWatch();

  // Keeps the full-screen windows above windows other programs map later,
  // except above our own message boxes or while another program holds the
  // keyboard (a screen locker's prompt stays visible). Started by the first
  // full-screen window shown.
  void KeepFullScreenOnTop();
  bool boxUp = false;

 protected:
  [[noreturn]] void EndProgram(int status) override;
  void ShowBox(const std::string& text, const std::string& title) override;

 private:
  Options options_;
  bool heldEnd_ = false;
  int lockFd_ = -1;
  bool lockAsked_ = false;
  bool lockTaken_ = false;
  std::unique_ptr<LoadedSequencer> sequencer_;
  BitmapPrefetch prefetch_;
  // Searched on the first question and kept: the search says once what it
  // found, however many files are looked for.
  mutable DataPlace dataPlace_;
  std::unique_ptr<SaverSystem> system_;
  HostWatch* hostWatch_ = nullptr;
  QAbstractNativeEventFilter* stackingWatch_ = nullptr;
};

// The backend behind a Platform that windows are made with; throws
// std::logic_error for any other kind.
X11Platform& X11(Platform& platform);

// For tests: starts the toolkit without running an event loop (offscreen
// unless QT_QPA_PLATFORM says otherwise). Safe to call repeatedly.
void StartToolkitForTests();

}  // namespace vx::platform
