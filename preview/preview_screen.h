// The preview: one image turning in place inside another program's window.
#pragma once

#include "platform/forms.h"
#include "starter/starter.h"

namespace vx {

class PreviewScreen : public platform::Form {
 public:
  // Creating the window runs its initialize step: sprite 1 is set up and
  // centred in the host's client rectangle.
  explicit PreviewScreen(Starter& s);

  void previewtimer_Timer();

  Starter& s;
  platform::Timer previewtimer;

 protected:
  void Form_Load() override;
  void Form_Unload() override;
};

// The host window's id: the longest tail of the command line that reads as
// a number, or 0 when none does or when blanks and number characters run on
// at its end for more than a thousand characters.
int32_t FindHostWindow(Starter& s);

}  // namespace vx
