#include "config/messageentry.h"

#include "config/configuration.h"

namespace vx {

messageentry::messageentry(platform::Platform& platform, const Settings& settings,
                           Configuration& optionsWindow)
    : Form(platform, platform::FormKind::kDialog),
      s(settings),
      options(optionsWindow),
      textentry(*this, "Please Enter Your Text Message Below:", {8, 8, 329, 17},
                platform::Alignment::kCenter),
      Text1(*this, {24, 32, 297, 19}),
      Apply(*this, "&Apply Changes", {24, 64, 121, 25}),
      Cancel(*this, "&Cancel", {200, 64, 121, 25}) {
  OnLoad([this] { Form_Load(); });
  OnActivate([this] { Form_Activate(); });
  OnKeyPress([this](int charCode) { Form_KeyPress(charCode); });
  SetCaption("Text Message");
  SetClientSize(345, 95);
  // Left only through its two buttons or Enter: no close box, and Enter is
  // heard by the window whichever control has the focus.
  SetCloseBox(false);
  SetKeysFirst(true);
  Apply.OnClick([this] { Apply_Click(); });
  Cancel.OnClick([this] { Cancel_Click(); });
}

void messageentry::Form_Load() {
  SetCaption("Vexlar ScreenSaver Message");
  // The text as read when the program started, not what an earlier visit
  // applied: a fresh load starts from the settings file's old text.
  Text1.SetText(s.messagetext);
  CenterForm(*this);
  SetTopmost();
}

void messageentry::Form_Activate() { Text1.SetFocus(); }

void messageentry::Form_KeyPress(int charCode) {
  if (charCode == 13) Apply_Click();
}

void messageentry::Apply_Click() {
  WriteIni(platform(), SettingsFile(platform()), kSettingsSection, "messagetext", Text1.Text());
  options.Show();
  // Hidden, not unloaded: the next "Change" finds the text as applied.
  Hide();
}

void messageentry::Cancel_Click() {
  options.Show();
  Unload();
}

}  // namespace vx
