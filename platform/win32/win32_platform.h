// The Windows backend: USER windows and common controls (window_win32.h),
// GDI for pictures and text, the MCI sequencer for music, the registry and
// the system's saver settings. Only files in this folder include the system's headers, through
// system_headers.h.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap_file.h"
#include "platform/platform.h"
#include "platform/win32/system_headers.h"

namespace vx::platform {

class Win32WindowSystem;

// UTF-8 (the program's text) to and from the wide characters of the system's
// API.
std::wstring Wide(const std::string& text);
std::string Utf8(const std::wstring& text);

class Win32Platform : public Platform {
 public:
  struct Options {
    std::string commandLine;
    // Empty: found beside the program, then in its installed folder, then
    // in the Windows folder.
    std::filesystem::path dataDirectory;
    // Empty: %APPDATA%\Vexlar.
    std::filesystem::path settingsDirectory;
    // The window the dialogs belong to, as the system names it ("/c:HWND"):
    // they are owned by it, modal to it and centred over it. Null: none.
    HWND dialogOwner = nullptr;
    // Tests: boxes go here instead of onto the screen.
    std::function<void(const std::string& title, const std::string& text)> messageSink;
    // Tests: runs first, and throws to end the test instead of the process.
    std::function<void(int status)> endHook;
  };

  explicit Win32Platform(Options options);
  ~Win32Platform() override;

  std::string CommandLine() const override { return options_.commandLine; }
  // Explorer's "Configure" runs a saver with no argument.
  EmptyCommandLine EmptyCommandLineMeans() const override { return EmptyCommandLine::kOptions; }
  std::filesystem::path DataDirectory() const override;
  std::filesystem::path SettingsDirectory() const override;
  bool TakeInstanceLock() override;
  void CoverMonitors() override;
  void OnTerminate(std::function<void()> action) override;
  BitmapLoad LoadBitmap(const std::filesystem::path& file) override;
  void PrefetchBitmap(const std::filesystem::path& file) override;
  // PNG and BMP through GDI+.
  Surface LoadPicture(const std::filesystem::path& file) override;
  Surface DrawText(const std::string& text, const TextStyle& style) override;
  std::vector<Rect> Monitors() override;
  void OnMonitorsChanged(std::function<void()> action) override;
  bool DisplayAsleep() override { return false; }
  std::optional<std::string> Environment(const std::string& name) const override;
  Sequencer& Music() override;
  SaverSystem& System() override;
  WindowSystem& Windows() override;

  // Shared by the files of this backend.
  HINSTANCE instance = nullptr;
  std::function<void()> terminateAction;
  std::function<void()> monitorsChanged;

  // The window message boxes belong to: the active window of ours, else a
  // full-screen one, else none (above the cover, if it is up).
  HWND BoxOwner() const;

  // The window the dialogs belong to; null when the system named none or
  // it is gone.
  HWND DialogOwner() const;
  // A dialog of the owner's shows: the owner takes no input until the
  // program ends, when it gets it back with the keyboard.
  void DisableOwner();
  void GiveOwnerBack();

 protected:
  [[noreturn]] void EndProgram(int status) override;
  void ShowBox(const std::string& text, const std::string& title) override;

 private:
  Options options_;
  bool ownerDisabled_ = false;
  HANDLE instanceMutex_ = nullptr;
  std::unique_ptr<Sequencer> sequencer_;
  BitmapPrefetch prefetch_;
  std::unique_ptr<SaverSystem> system_;
  std::unique_ptr<Win32WindowSystem> windows_;
};

}  // namespace vx::platform
