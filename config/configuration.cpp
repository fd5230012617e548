#include "config/configuration.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "config/messageentry.h"
#include "platform/window/guard.h"

namespace vx {

namespace {

using platform::Alignment;
using platform::Control;
using platform::OptionButton;
using platform::Rect;

constexpr const char* kLoadError = "Error Loading Configuration Form.";
constexpr const char* kSaveError = "Error Saving Configuration Changes.";
constexpr const char* kCenterError = "Error Centering Form.";

// The speed bar runs from 0, the slowest, to the slowest speed; the stored
// speed is the distance from the right end.
constexpr int kSpeedBarMax = kSlowestSpeed;
constexpr int kSelectAll = 9;

struct OptionDesign {
  int index;
  const char* caption;
  Rect rect;
};

// In the order they are laid out, which is also the keyboard's order.
// clang-format off
constexpr OptionDesign kImageOptions[] = {
    {1, "Rotating Leaf", {8, 24, 97, 17}},
    {2, "Rotating Plant", {8, 48, 97, 17}},
    {3, "Prisoned Leaf", {8, 72, 105, 17}},
    {4, "Leaf Sphere", {8, 96, 105, 17}},
    {kSelectAll, "Select All", {8, 120, 81, 17}},
    {5, "Vexlar Flag", {112, 24, 105, 17}},
    {6, "Vexlar Crystal Ball", {112, 48, 105, 17}},
    {7, "Vexlar For Liberty", {112, 72, 105, 17}},
    {8, "Burnin' 420", {112, 96, 105, 17}},
};

constexpr OptionDesign kBackgroundOptions[] = {
    {0, "Pot Leaves", {8, 16, 89, 17}},
    {1, "Alien Head", {104, 16, 81, 17}},
    {2, "Skulls", {8, 37, 89, 17}},
    {3, "Solid Black", {104, 37, 81, 17}},
};

constexpr OptionDesign kMusicOptions[] = {
    {0, "Lanternfall", {8, 16, 89, 17}},
    {2, "Kestoni", {104, 16, 81, 17}},
    {1, "Tumbleweir", {8, 37, 89, 17}},
    {3, "None", {104, 37, 81, 17}},
};
// clang-format on

template <size_t N>
platform::ControlArray<OptionButton> Options(platform::Frame& frame,
                                             const OptionDesign (&designs)[N]) {
  platform::ControlArray<OptionButton> options;
  for (const OptionDesign& design : designs) {
    options.Add(design.index, frame, design.caption, design.rect);
  }
  return options;
}

void SetEnabled(const std::vector<Control*>& controls, bool enabled) {
  for (Control* control : controls) control->SetEnabled(enabled);
}

// The keys one "Apply Changes" saves, in the order its steps write them.
using Keys = std::vector<platform::ProfileEntry>;

void Write(Keys& keys, const char* key, const std::string& value) { keys.push_back({key, value}); }

std::string Flag(const platform::CheckBox& box) { return box.Value() ? "1" : "0"; }

// The selected option's index with one blank before it, the way the settings
// file has always stored choices; nothing when none is selected.
void WriteChoice(Keys& keys, const char* key, const platform::ControlArray<OptionButton>& options) {
  for (int index : options.Indices()) {
    if (options(index).Value()) Write(keys, key, " " + std::to_string(index));
  }
}

void CenterNow(platform::Form& window) {
  const Rect screen = platform::PrimaryScreenGeometry(window.platform());
  if (screen.width <= 0 || screen.height <= 0) {
    platform::ErrorReport(window.platform(), kCenterError);
    return;
  }
  const Rect outer = window.FrameGeometry();
  const double left = screen.x + screen.width / 2.0 - outer.width / 2.0;
  const double top = screen.y + screen.height / 2.0 - outer.height / 2.0;
  window.MoveFrame(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top)));
}

}  // namespace

void CenterForm(platform::Form& window) {
  CenterNow(window);
  // Until a window manager has framed the window, its outer size is only
  // its client size.
  if (!window.Visible()) window.OnceShown([&window] { CenterNow(window); });
}

Configuration::Configuration(platform::Platform& platform, const Settings& settings)
    : Form(platform, platform::FormKind::kDialog),
      s(settings),
      imageFrame(*this, "Select Images", {8, 8, 401, 145}),
      quantityFrame(*this, "Select Quantity", {8, 168, 193, 41}),
      optionsFrame(*this, "Select Other Options", {216, 168, 193, 113}),
      backgroundFrame(*this, "Select Background", {8, 224, 193, 57}),
      musicFrame(*this, "Select Music", {8, 296, 193, 57}),
      speedFrame(*this, "Select Speed", {216, 296, 193, 57}),
      piccheck(Options(imageFrame, kImageOptions)),
      preview(imageFrame, {232, 19, 154, 99}),
      countlabel(quantityFrame, "Number Of Images", {8, 18, 137, 17}),
      countcheck(quantityFrame, {144, 13, 39, 21}),
      trailcheck(optionsFrame, "Acid Trails Enabled", {8, 16, 137, 21}),
      synchcheck(optionsFrame, "Synchronize Motion", {8, 37, 137, 21}),
      centercheck(optionsFrame, "Centered Mode (Single Image)", {8, 61, 169, 17}),
      messagecheck(optionsFrame, "Text Message", {8, 85, 89, 17}),
      change(optionsFrame, "Change", {104, 85, 65, 17}),
      backcheck(Options(backgroundFrame, kBackgroundOptions)),
      musicchk(Options(musicFrame, kMusicOptions)),
      speedchk(speedFrame, {16, 19, 161, 17}),
      Label3(speedFrame, "Slow", {16, 37, 41, 17}, Alignment::kLeft),
      Label1(speedFrame, "Normal", {72, 37, 49, 17}, Alignment::kCenter),
      Label2(speedFrame, "Fast", {136, 37, 41, 17}, Alignment::kRight),
      cmdOK(*this, "&Apply Changes", {8, 368, 113, 21}),
      cmdCancel(*this, "&Cancel", {296, 368, 113, 21}) {
  OnLoad([this] { Form_Load(); });
  OnUnload([this] { Form_Unload(); });
  SetCaption("ScreenSaver Options");
  SetClientSize(417, 397);

  const std::pair<Control*, const char*> tooltips[] = {
      {&imageFrame, "Select "},
      {&preview, "Preview Window"},
      {&quantityFrame, "Select Quantity Of Images Selected Above"},
      {&countlabel, "Number Of Balls Displayed"},
      {&countcheck, "Number Of Above Images Displayed On Screen"},
      {&trailcheck, "Trails Follow The Objects"},
      {&synchcheck, "Objects Spin In Unison"},
      {&centercheck, "A Single Image Is Centered On The Screen"},
      {&messagecheck, "Include Your Personalized Message On The Screen"},
      {&change, "Change Your Personalized Message"},
      {&backgroundFrame, "Select A Background Image"},
      {&musicFrame, "Select Background Music"},
      {&speedFrame, "Speed Of Spinning Objects"},
      {&Label1, "Speed Of Spinning Objects"},
      {&Label2, "Speed Of Spinning Objects"},
      {&cmdOK, "Saves Settings And Exits"},
      {&cmdCancel, "Exits Without Saving Settings"},
  };
  for (const auto& [control, text] : tooltips) control->SetTooltip(text);

  for (int n = 1; n <= 8; ++n) countcheck.AddItem(std::to_string(n));
  speedchk.SetRange(0, kSpeedBarMax);
  speedchk.SetSmallChange(1);
  speedchk.SetLargeChange(10);
  preview.SetAutoSize(true);
  musicchk(0).SetValue(true);
  cmdOK.SetDefault(true);

  // A thumbnail that is missing leaves the preview black.
  const std::filesystem::path dataDir = GetWinDir(platform);
  for (int i = 1; i <= 9; ++i) {
    pic[static_cast<size_t>(i)] =
        platform::Picture::Load(platform, (dataDir / ("thumb" + std::to_string(i) + ".png")).string());
  }

  for (int index : piccheck.Indices()) {
    piccheck(index).OnClick([this, index] { piccheck_Click(index); });
  }
  centercheck.OnClick([this] { centercheck_Click(); });
  messagecheck.OnClick([this] { messagecheck_Click(); });
  change.OnClick([this] { change_Click(); });
  cmdOK.OnClick([this] { cmdOK_Click(); });
  cmdCancel.OnClick([this] { cmdCancel_Click(); });
}

Configuration::~Configuration() = default;

void Configuration::Form_Load() {
  // Each step stands alone: a setting the controls refuse leaves that
  // control as designed, and the rest of the settings still show.
  auto step = [this](auto&& action) { platform::Guard(platform(), kLoadError, action); };
  step([&] { SetCaption("Vexlar ScreenSaver Options"); });
  step([&] { CenterForm(*this); });
  step([&] { SetTopmost(); });
  step([&] {
    const int choice = s.picchoice >= 1 && s.picchoice <= kSelectAll ? s.picchoice : 1;
    piccheck(choice).SetValue(true);
    preview.SetPicture(pic[static_cast<size_t>(choice)]);
  });
  step([&] { countcheck.SetListIndex(s.quantity - 1); });
  step([&] {
    if (s.synchronize != 0) synchcheck.SetValue(true);
  });
  step([&] {
    if (s.trailing != 0) trailcheck.SetValue(true);
  });
  step([&] { backcheck(s.background).SetValue(true); });
  step([&] { speedchk.SetValue(kSpeedBarMax - s.speed); });
  step([&] {
    if (s.centered != 0) {
      centercheck.SetValue(true);
      SetEnabled({&countcheck, &countlabel, &synchcheck, &trailcheck, &piccheck(kSelectAll)},
                 false);
    }
  });
  step([&] { musicchk(s.musicchoice).SetValue(true); });
  step([&] {
    if (s.message != 0) {
      messagecheck.SetValue(true);
      change.SetEnabled(true);
    } else {
      change.SetEnabled(false);
    }
  });
  step([&] { Show(); });
}

void Configuration::Form_Unload() { platform().End(); }

void Configuration::piccheck_Click(int index) {
  preview.SetPicture(pic[static_cast<size_t>(index)]);
  // Every image at once leaves no number to choose, nothing to synchronise
  // and no single image to centre.
  const std::vector<Control*> allImagesOnly = {&synchcheck, &countlabel, &countcheck, &centercheck};
  if (piccheck(kSelectAll).Value()) {
    SetEnabled(allImagesOnly, false);
  } else if (!centercheck.Value() && index != kSelectAll) {
    SetEnabled(allImagesOnly, true);
  }
}

void Configuration::centercheck_Click() {
  // One centred image has no number, no motion to synchronise and no trails.
  SetEnabled({&countcheck, &countlabel, &synchcheck, &trailcheck, &piccheck(kSelectAll)},
             !centercheck.Value());
}

void Configuration::messagecheck_Click() { change.SetEnabled(messagecheck.Value()); }

void Configuration::change_Click() {
  // The options come back with the focus on "Apply Changes".
  cmdOK.SetFocus();
  if (!messageEntry) messageEntry = std::make_unique<messageentry>(platform(), s, *this);
  messageEntry->Show();
  Hide();
}

void Configuration::cmdOK_Click() {
  platform::Platform& p = platform();
  auto step = [&p](auto&& action) { platform::Guard(p, kSaveError, action); };
  // The nine keys are saved in one rewrite of the file, so a save that
  // fails says so once and leaves the file as it was, not half changed.
  Keys keys;
  step([&] { WriteChoice(keys, "picchoice", piccheck); });
  step([&] { Write(keys, "quantity", countcheck.Text()); });
  step([&] { Write(keys, "synchronize", Flag(synchcheck)); });
  step([&] { Write(keys, "trailing", Flag(trailcheck)); });
  step([&] { WriteChoice(keys, "background", backcheck); });
  step([&] {
    // The fastest end stores 1: a stored speed of 0 would read as unset.
    const int position = speedchk.Value();
    Write(keys, "speed", position == kSpeedBarMax ? "1" : std::to_string(kSpeedBarMax - position));
  });
  step([&] { Write(keys, "centered", Flag(centercheck)); });
  step([&] { WriteChoice(keys, "musicchoice", musicchk); });
  step([&] { Write(keys, "message", Flag(messagecheck)); });
  if (!keys.empty()) WriteIni(p, SettingsFile(p), kSettingsSection, keys);
  Unload();
}

void Configuration::cmdCancel_Click() { Unload(); }

void LoadConfiguration(std::unique_ptr<Configuration>& dialog, platform::Platform& platform,
                       const Settings& settings) {
  dialog = std::make_unique<Configuration>(platform, settings);
  dialog->Load();
}

}  // namespace vx
