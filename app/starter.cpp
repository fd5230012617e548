// Start-up: one mode per run, chosen by the switch on the command line, and
// the clean-up that ends a full-screen run or a preview.
#include "app/starter.h"


#include "app/runs.h"
#include "platform/window/guard.h"
#include "platform/formats/number.h"
#include "platform/saver_system.h"

namespace vx {

namespace {

constexpr const char* kCleanUpError = "Error In Cleaning Up.";

std::string TrimBlanks(const std::string& text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

Starter::Starter(platform::Platform& platform, Invocation invocation)
    : platform(platform), invocation(std::move(invocation)) {}

Modes ProgramModes() {
  return {static_cast<void (*)(Starter&)>(RunPreview), RunConfig, ChangePassword, StartSaver};
}

void Main(Starter& s, const Modes& modes) {
  const std::string raw = s.platform.CommandLine();
  s.commandLine = AsciiLower(TrimBlanks(raw));
  // A framework's hack takes no lock and shows no window of its own.
  if (s.invocation.hack) {
    RunHack(s, *s.invocation.hack);
    return;
  }
  const bool displayProperties = s.platform.System().DisplayPropertiesOpen();
  // Where the system runs a saver with no argument to configure it, an
  // empty command line is the options dialog's.
  const bool options = s.commandLine.empty() &&
                       s.platform.EmptyCommandLineMeans() == platform::EmptyCommandLine::kOptions;
  // Only the full-screen saver takes the lock, with or without its switch:
  // the options and the preview never keep a saver from starting, and two
  // full-screen savers on one display are never right.
  const Switch given = SwitchOf(raw);
  const bool fullScreen = !options && given == Switch::kNone;
  if (fullScreen && !displayProperties && !s.platform.TakeInstanceLock()) s.platform.End();
  // Nothing may show a box over an open desktop while its user is away.
  if (fullScreen) s.platform.CoverMonitors();

  s.platform.Randomness().Randomize();
  GetData(s.platform, s.settings);

  if (given == Switch::kPreview) {
    modes.runPreview(s);
  } else if (options || given == Switch::kOptions) {
    modes.runConfig(s);
  } else if (given == Switch::kPassword) {
    modes.changePassword(s);
  } else {
    modes.startSaver(s);
  }
}

int32_t ChangePassword(Starter& s) {
  s.run.runMode = 3;
  const std::string raw = s.platform.CommandLine();
  int32_t owner = 0;
  platform::Guard(s.platform, "Error Changing Password.", [&] {
    owner = platform::RoundToInt32(raw.size() > 3 ? raw.substr(3) : std::string());
  });
  platform::Guard(s.platform, "Error Changing Password.",
                  [&] { s.platform.System().ChangePassword(owner); });
  return owner;
}

void FreeSurfaces(SceneSurfaces& d) {
  for (platform::Surface* surface :
       {&d.maskDC, &d.spriteDC, &d.backDC, &d.bufferDC, &d.backPicDC}) {
    FreeDC(*surface);
  }
}

void PreviewMode::ReleaseSurfaces() { FreeSurfaces(preview.surfaces); }

void RunPreview(Starter& s) {
  auto run = std::make_unique<PreviewMode>();
  PreviewRun& preview = run->preview;
  s.active = std::move(run);
  RunPreview(s.platform, s.run, s.settings, s.commandLine, preview, [&s] { CleanUp(s); });
}

void CleanUp(Starter& s) {
  using platform::Guard;
  platform::Platform& p = s.platform;
  platform::ShowCursor(p, true);
  Guard(p, kCleanUpError, [&] { SaverRunning(s, "enable"); });
  Guard(p, kCleanUpError, [&] {
    if (s.active) s.active->ReleaseSurfaces();
  });
  Guard(p, kCleanUpError, [&] {
    if (s.active) s.active->StopWindows();
  });
  Guard(p, kCleanUpError, [&] {
    if (s.active) s.active->StopMusic();
  });
  p.End();
}

}  // namespace vx
