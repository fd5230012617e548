// The Linux backend: the program's Platform over one display driver (X11 or
// Wayland), which is its window system and runs on the event loop; the files
// and folders, the lock and the music module, loaded when first needed.
//
// Beside it in this folder: the program's start on Linux, which picks the
// display (program_linux.cpp), the idle watcher (idle_watcher.cpp), and
// GNOME's idle monitor in a module of its own (gnome_idle.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/bitmap_file.h"
#include "platform/posix/data_place.h"
#include "platform/platform.h"
#include "platform/posix/display.h"

namespace vx::platform {

class LoadedSequencer;

class LinuxPlatform : public Platform {
 public:
  struct Options {
    std::string commandLine;
    // Empty: found beside the executable, and from the environment.
    std::filesystem::path dataDirectory;
    std::filesystem::path settingsDirectory;
  };

  LinuxPlatform(Options options, std::unique_ptr<Display> display);
  ~LinuxPlatform() override;

  std::string CommandLine() const override { return options_.commandLine; }
  std::filesystem::path DataDirectory() const override;
  std::filesystem::path SettingsDirectory() const override;
  bool TakeInstanceLock() override;
  void CoverMonitors() override;
  void OnTerminate(std::function<void()> action) override { terminateAction = std::move(action); }
  BitmapLoad LoadBitmap(const std::filesystem::path& file) override;
  void PrefetchBitmap(const std::filesystem::path& file) override;
  Surface LoadPicture(const std::filesystem::path& file) override;
  Surface DrawText(const std::string& text, const TextStyle& style) override;
  Surface NewSurface(int width, int height) override {
    return display_->NewSurface(width, height);
  }
  std::vector<Rect> Monitors() override { return display_->Monitors(); }
  void OnMonitorsChanged(std::function<void()> action) override;
  bool DisplayAsleep() override { return display_->Asleep(); }
  std::optional<std::string> Environment(const std::string& name) const override;
  Sequencer& Music() override;
  SaverSystem& System() override;
  WindowSystem& Windows() override { return *display_; }

  // What SIGTERM, SIGINT and SIGHUP run before the program ends.
  std::function<void()> terminateAction;
  // One line for stderr when a full-screen run starts on this display (that
  // it runs through Xwayland, say); empty: none.
  std::string fullScreenNote;

 protected:
  [[noreturn]] void EndProgram(int status) override;
  void ShowBox(const std::string& text, const std::string& title) override;

 private:
  Options options_;
  std::unique_ptr<Display> display_;
  int lockFd_ = -1;
  bool lockAsked_ = false;
  bool lockTaken_ = false;
  std::unique_ptr<LoadedSequencer> sequencer_;
  BitmapPrefetch prefetch_;
  // Searched on the first question and kept: the search says once what it
  // found, however many files are looked for.
  mutable DataPlace dataPlace_;
  std::unique_ptr<SaverSystem> system_;
};

}  // namespace vx::platform
