// The test backend: no display, no sound, no system. Windows are records on
// a manual clock, boxes are recorded, the end of the program throws
// EndOfProgram, the monitors and folders are what the test says, the
// generator is seeded, and the sequencer and the saver services are fakes
// the test scripts.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/null/held_end.h"
#include "platform/null/null_sequencer.h"
#include "platform/null/null_windows.h"
#include "platform/platform.h"
#include "platform/null/null_saver_system.h"

namespace vx::platform {

// A message box as the test backend records it.
struct RecordedBox {
  std::string title, text;
};

class NullPlatform : public Platform {
 public:
  using Box = RecordedBox;

  NullPlatform();

  std::string CommandLine() const override { return commandLine; }
  std::filesystem::path DataDirectory() const override { return dataDirectory; }
  std::filesystem::path SettingsDirectory() const override { return settingsDirectory; }
  bool TakeInstanceLock() override;
  void CoverMonitors() override { ++covers; }
  void OnTerminate(std::function<void()> action) override { terminateAction = std::move(action); }
  BitmapLoad LoadBitmap(const std::filesystem::path& file) override;
  Surface LoadPicture(const std::filesystem::path& file) override;
  // Text as a block of the background colour, 8 pixels a character wide:
  // there are no fonts here.
  Surface DrawText(const std::string& text, const TextStyle& style) override;
  std::vector<Rect> Monitors() override { return monitors; }
  void OnMonitorsChanged(std::function<void()> action) override {
    monitorsChanged = std::move(action);
  }
  bool DisplayAsleep() override { return asleep; }
  std::optional<std::string> Environment(const std::string& name) const override {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  Sequencer& Music() override { return sequencer; }
  SaverSystem& System() override { return system; }
  WindowSystem& Windows() override { return windows; }
  // Moves the test's clock on (see NullWindowSystem::Advance).
  void Advance(int milliseconds) { windows.Advance(milliseconds); }

  std::string commandLine;
  std::filesystem::path dataDirectory;
  std::filesystem::path settingsDirectory;
  std::vector<Box> boxes;
  // Runs as each box is shown.
  std::function<void()> onBox;
  int covers = 0;
  int ends = 0;
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const Box& box : boxes) result.push_back(box.text);
    return result;
  }
  bool anotherSaverRunning = false;
  int lockRequests = 0;
  std::vector<Rect> monitors{{0, 0, 800, 600}};
  std::function<void()> monitorsChanged;
  bool asleep = false;
  std::map<std::string, std::string> environment;
  int exitStatus = -1;
  std::function<void()> terminateAction;
  NullSequencer sequencer;
  NullSaverSystem system;
  NullWindowSystem windows;

  // Throws the end a handler held, once the event it handled is delivered.
  void RethrowHeldEnd() { heldEnd_.Rethrow(); }

 protected:
  // Counts the end and throws EndOfProgram.
  [[noreturn]] void EndProgram(int status) override;
  void ShowBox(const std::string& text, const std::string& title) override;
  void Deliver(const std::function<void()>& handler) override { heldEnd_.Run(handler); }

 private:
  HeldEnd heldEnd_;
};

}  // namespace vx::platform
