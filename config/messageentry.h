// The message dialog: the personal text the saver shows, opened from the
// options dialog's "Change" button.
#pragma once

#include "platform/window/controls.h"
#include "platform/window/forms.h"
#include "state/settings.h"

namespace vx {

class Configuration;

class messageentry : public platform::Form {
 public:
  messageentry(platform::Platform& platform, const Settings& settings, Configuration& options);

  void Apply_Click();
  void Cancel_Click();

  const Settings& s;
  Configuration& options;

  platform::TextLabel textentry;
  platform::TextBox Text1;
  platform::CommandButton Apply;
  platform::CommandButton Cancel;

 private:
  void Form_Load();
  void Form_Activate();
  void Form_KeyPress(int charCode);
};

}  // namespace vx
