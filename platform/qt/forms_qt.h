// What the Qt side of the toolkit shares between its own files.
#pragma once

#include <vector>

#include "platform/forms.h"

#include <QSize>

class QWidget;

namespace vx::platform {

class FormWidget;
struct TimerImpl;

struct FormImpl {
  FormImpl(Form* owner, FormKind kind);
  ~FormImpl();
  void EnsureImage();
  void GrabInput(int attemptsLeft);
  static FormImpl* Of(const Form& form) { return form.impl_.get(); }

  Form* owner;
  FormKind kind;
  QWidget* widget = nullptr;
  bool loaded = false;
  HDC image = 0;
  QSize imageSize;  // invalid until set: then the image follows the window
  std::vector<TimerImpl*> timers;
  std::function<void()> onHostDestroyed;
  int32_t host = 0;
  bool controlBox = true;
  bool keyPreview = false;
  std::vector<std::function<void()>> onceShown;
};

// Runs a form's or a control's handler from inside the toolkit's event
// delivery. The toolkit is built without exception support, so an exception
// crossing it would skip its own clean-up; the end of the program as tests
// see it (the EndOfProgram their end hook throws) is held here instead, and
// the test driver throws it again once the event has been delivered.
void RunHandler(const std::function<void()>& handler);
// Throws the EndOfProgram held since the last call, if there is one.
void RethrowHeldEnd();

// Full-screen windows now shown, and a way to take the input back after a
// message box has had it.
std::vector<QWidget*> FullScreenWidgets();
void RegrabFullScreen();
int LoadedFormCount();

}  // namespace vx::platform
