/*
 * Answers the program's process-wide questions from one shared state object that holds the
 * settings, the random generator, the end actions and the hooks. A hook that is set takes the
 * place of the real service, so it must be installed before the call it is to catch. Error reports
 * pass through the message box path and so reach the same hook.
 */
#include "platform/process.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#ifndef VEXLAR_SUPPORT_ADDRESS
#define VEXLAR_SUPPORT_ADDRESS "support@vexlar.example"
#endif
#ifndef VEXLAR_PRODUCT_NAME
#define VEXLAR_PRODUCT_NAME "Vexlar"
#endif

namespace vx::platform {

// Implemented with Qt and xcb in platform/qt/.
void ShowMessageBox(const std::string& title, const std::string& text);
bool TakeInstanceLock();
int32_t FindTopLevelWindow(const std::string& title);

namespace {

struct ProcessState {
  std::string commandLine;
  std::string dataDirectory;
  // The fixed seed gives every run the same draws until Randomize or SeedRandom is called.
  std::mt19937_64 generator{0x5eed};
  std::vector<std::function<void()>> endActions;
  MessageBoxHook messageBox;
  std::function<void()> end;
  std::function<int32_t(const std::string&)> findWindow;
  std::function<bool()> previousInstance;
  int instanceAnswer = -1;  // -1 until asked
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

// For an executable in /opt/x/bin this tries /opt/x/share/vexlar, then answers /opt/x/bin/data
// without checking that it exists. Empty when the link cannot be read.
std::string FindDataDirectory() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  std::filesystem::path dir = exe.parent_path();
  std::filesystem::path installed = dir.parent_path() / "share" / "vexlar";
  if (std::filesystem::is_directory(installed, error)) return installed.string();
  return (dir / "data").string();
}

}  // namespace

std::string GetCommandLine() { return State().commandLine; }
void SetCommandLine(const std::string& commandLine) { State().commandLine = commandLine; }

uint32_t GetWindowsDirectoryA(char* buffer, uint32_t size) {
  std::string dir = State().dataDirectory.empty() ? FindDataDirectory() : State().dataDirectory;
  // The extra 1 is the closing zero: a directory of 10 characters needs size 11 and returns 10. On
  // 0 the buffer is untouched.
  if (dir.empty() || buffer == nullptr || dir.size() + 1 > size) return 0;
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<uint32_t>(dir.size());
}

void SetDataDirectory(const std::string& directory) { State().dataDirectory = directory; }

bool PreviousInstance() {
  ProcessState& state = State();
  if (state.previousInstance) return state.previousInstance();
  // The lock is tried once and the answer kept: 0 when this process got it, 1 when not. A hook's
  // answer is never kept.
  if (state.instanceAnswer < 0) state.instanceAnswer = TakeInstanceLock() ? 0 : 1;
  return state.instanceAnswer == 1;
}

int32_t FindWindowA(const char*, const char* title) {
  if (title == nullptr) return 0;
  if (State().findWindow) return State().findWindow(title);
  return FindTopLevelWindow(title);
}

void Randomize() {
  auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
  // The process id keeps the seeds of two programs started at the same tick apart.
  State().generator.seed(static_cast<uint64_t>(now) ^ static_cast<uint64_t>(::getpid()));
}

void SeedRandom(uint64_t seed) { State().generator.seed(seed); }

double Rnd() {
  // 53 random bits give every double in [0, 1) on the grid, never 1 itself.
  return static_cast<double>(State().generator() >> 11) * 0x1.0p-53;
}

std::string ProgramTitle() { return VEXLAR_PRODUCT_NAME; }

void MsgBox(const std::string& text, const std::string& title) {
  std::string caption = title.empty() ? ProgramTitle() : title;
  if (State().messageBox) {
    // The hook takes the caption first, the reverse of this function's own order.
    State().messageBox(caption, text);
    return;
  }
  ShowMessageBox(caption, text);
}

void ErrorReport(const std::string& message) {
  MsgBox(message + "\r" + "Please report to " + VEXLAR_SUPPORT_ADDRESS + " for a complete fix.",
         "ScreenSaver Error");
}

void AtEnd(std::function<void()> action) { State().endActions.push_back(std::move(action)); }

void End() {
  // With a hook set, the AtEnd actions do not run.
  if (State().end) {
    State().end();
    throw EndOfProgram();  // an end hook that returns still must not come back here
  }
  // Moved out first, so an action that calls End again finds an empty list and goes straight to
  // the exit. The newest action runs first.
  auto actions = std::move(State().endActions);
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) (*it)();
  // _exit skips the flushing of stdio, so buffered output would be lost without this.
  std::fflush(nullptr);
  ::_exit(0);
}

void SetMessageBoxHook(MessageBoxHook hook) { State().messageBox = std::move(hook); }
void SetEndHook(std::function<void()> hook) { State().end = std::move(hook); }
void SetFindWindowHook(std::function<int32_t(const std::string&)> hook) {
  State().findWindow = std::move(hook);
}
void SetPreviousInstanceHook(std::function<bool()> hook) {
  State().previousInstance = std::move(hook);
}

}  // namespace vx::platform
