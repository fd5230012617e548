// The options dialog and the message dialog.
#pragma once

#include <array>
#include <memory>

#include "platform/window/controls.h"
#include "platform/window/forms.h"
#include "state/settings.h"

namespace vx {

class messageentry;

// Moves the window, keeping its size, to the middle of the screen by its
// outer size, frame and title bar included. A window not yet shown is centred
// again once shown, when a window manager's frame around it is known.
void CenterForm(platform::Form& window);

// The options dialog: shows the settings, lets the user change them, and
// writes them all on "Apply Changes". Closing it ends the program.
class Configuration : public platform::Form {
 public:
  Configuration(platform::Platform& platform, const Settings& settings);
  ~Configuration() override;

  void piccheck_Click(int index);
  void centercheck_Click();
  void messagecheck_Click();
  void change_Click();
  void cmdOK_Click();
  void cmdCancel_Click();

  const Settings& s;

  platform::Frame imageFrame;
  platform::Frame quantityFrame;
  platform::Frame optionsFrame;
  platform::Frame backgroundFrame;
  platform::Frame musicFrame;
  platform::Frame speedFrame;

  // Image choices 1 to 8, and 9 for all of them.
  platform::ControlArray<platform::OptionButton> piccheck;
  platform::PictureBox preview;
  platform::TextLabel countlabel;
  platform::ComboBox countcheck;
  platform::CheckBox trailcheck;
  platform::CheckBox synchcheck;
  platform::CheckBox centercheck;
  platform::CheckBox messagecheck;
  platform::CommandButton change;
  // Background and music choices 0 to 3.
  platform::ControlArray<platform::OptionButton> backcheck;
  platform::ControlArray<platform::OptionButton> musicchk;
  // From 0, the slowest, to 140, the fastest.
  platform::HScrollBar speedchk;
  platform::TextLabel Label3;
  platform::TextLabel Label1;
  platform::TextLabel Label2;
  platform::CommandButton cmdOK;
  platform::CommandButton cmdCancel;
  // The thumbnails of image choices 1 to 9, elements 1 to 9.
  std::array<platform::Picture, 10> pic;

  // The message dialog, loaded when "Change" first shows it.
  std::unique_ptr<messageentry> messageEntry;

 private:
  void Form_Load();
  void Form_Unload();
};

// Creates the options dialog into dialog, then loads it: it fills itself
// from the settings and shows itself. The program ends when it unloads; the
// owner keeps it (and the settings) until then, from before its first step.
void LoadConfiguration(std::unique_ptr<Configuration>& dialog, platform::Platform& platform,
                       const Settings& settings);

}  // namespace vx
