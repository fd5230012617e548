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

  Form* owner;
  FormKind kind;
  QWidget* widget = nullptr;
  bool loaded = false;
  HDC image = 0;
  QSize imageSize;  // invalid until set: then the image follows the window
  std::vector<TimerImpl*> timers;
  std::function<void()> onHostDestroyed;
  int32_t host = 0;
};

// Full-screen windows now shown, and a way to take the input back after a
// message box has had it.
std::vector<QWidget*> FullScreenWidgets();
void RegrabFullScreen();
int LoadedFormCount();

}  // namespace vx::platform
