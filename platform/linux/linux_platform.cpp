/*
 * Answers the program's platform calls by passing them to the display driver, the file helpers, or
 * the music and saver-system objects. Those two objects are built on first use, and the instance
 * lock is asked for once. Message boxes lend the display's input out and take it back.
 */
#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/music/music_module.h"
#include "platform/posix/instance_lock.h"
#include "platform/posix/saver_system_linux.h"
#include "platform/posix/text_freetype.h"
#include "platform/saver_system.h"
#include "platform/posix/settings_place.h"

namespace vx::platform {

LinuxPlatform::LinuxPlatform(Options options, std::unique_ptr<Display> display)
    : options_(std::move(options)), display_(std::move(display)) {}

// Defined here because the header only forward-declares LoadedSequencer, and its unique_ptr needs
// the complete type to delete it.
LinuxPlatform::~LinuxPlatform() = default;

std::filesystem::path LinuxPlatform::DataDirectory() const {
  if (!options_.dataDirectory.empty()) return options_.dataDirectory;
  return dataPlace_.Folder();
}

std::filesystem::path LinuxPlatform::SettingsDirectory() const {
  if (!options_.settingsDirectory.empty()) return options_.settingsDirectory;
  return UserSettingsDirectory();
}

bool LinuxPlatform::TakeInstanceLock() {
  // A refusal is remembered as well: later calls return false without trying the lock again.
  if (!lockAsked_) {
    lockAsked_ = true;
    lockTaken_ = TakeDisplayLock(display_->LockName().c_str(), &lockFd_);
  }
  return lockTaken_;
}

void LinuxPlatform::CoverMonitors() {
  if (!fullScreenNote.empty()) std::fprintf(stderr, "%s\n", fullScreenNote.c_str());
  display_->Cover();
}

void LinuxPlatform::PrefetchBitmap(const std::filesystem::path& file) { prefetch_.Start(file); }
BitmapLoad LinuxPlatform::LoadBitmap(const std::filesystem::path& file) {
  return prefetch_.Load(file);
}
Surface LinuxPlatform::LoadPicture(const std::filesystem::path& file) {
  return LoadPictureFile(file);
}

Surface LinuxPlatform::DrawText(const std::string& text, const TextStyle& style) {
  return DrawTextLine(text, style);
}

void LinuxPlatform::OnMonitorsChanged(std::function<void()> action) {
  // The action is moved into the stored handler because that outlives this call, and each change
  // then goes through RunHandler.
  display_->OnMonitorsChanged([this, action = std::move(action)] { RunHandler(action); });
}

std::optional<std::string> LinuxPlatform::Environment(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  // An unset variable gives nullopt, while one set to nothing gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Sequencer& LinuxPlatform::Music() {
  if (!sequencer_) sequencer_ = std::make_unique<LoadedSequencer>();
  return sequencer_->sequencer();
}

SaverSystem& LinuxPlatform::System() {
  if (!system_) system_ = std::make_unique<LinuxSaverSystem>(*this);
  return *system_;
}

void LinuxPlatform::ShowBox(const std::string& text, const std::string& title) {
  // Read once, before the input is lent, so that every way out below takes the input back exactly
  // when it was lent.
  const bool above = display_->Covered();
  if (above) display_->LendInput();
  // Where the toolkit's windows cannot stand above the scenes (Wayland's
  // overlay layer), the display shows the box itself.
  if (above && display_->ShowBoxAbove(text, title)) {
    display_->TakeInputBack();
    return;
  }
  DialogToolkit* dialogs = display_->dialogs.Toolkit();
  if (dialogs == nullptr) {
    if (above) display_->TakeInputBack();
    // Without a toolkit the box's text still reaches whoever reads the
    // session's log.
    WriteMessageLine(text, title);
    return;
  }
  dialogs->ShowBox(text, title, above);
  if (above) display_->TakeInputBack();
}

void LinuxPlatform::EndProgram(int status) {
  // Silence at once, and wait for nothing: the exit takes the synthesiser's
  // threads along and the sound server drops what they had queued.
  if (sequencer_) sequencer_->SilenceForExit();
  // _exit skips stdio's own flush, along with destructors and atexit handlers, so buffered output
  // must go out here.
  std::fflush(nullptr);
  ::_exit(status);
}

}  // namespace vx::platform
