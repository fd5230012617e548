// What the Qt side of the toolkit shares between its own files.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/forms.h"
#include "platform/x11/x11_platform.h"

class QRect;
class QRegion;
class QScreen;
class QWidget;

namespace vx::platform {

class FormWidget;
class Presenter;
struct TimerImpl;

struct FormImpl {
  FormImpl(Form* owner, X11Platform& x11, FormKind kind);
  ~FormImpl();
  void GrabInput(int attemptsLeft);
  static FormImpl* Of(const Form& form) { return form.impl_.get(); }

  Form* owner;
  X11Platform& x11;
  FormKind kind;
  QWidget* widget = nullptr;
  bool loaded = false;
  // What the window shows; null until the first Present.
  Surface* presented = nullptr;
  // Full-screen windows on X put their pixels straight into the window,
  // outside the toolkit's painting: no second copy of the frame is kept.
  bool nativePaint = false;
  std::unique_ptr<Presenter> presenter;
  Presenter* EnsurePresenter();
  // The rectangles, in the toolkit's logical pixels, to device pixels.
  std::vector<Rect> DevicePixels(const QRegion& region) const;
  int monitor = 0;  // full-screen windows: an index into Monitors()
  std::vector<TimerImpl*> timers;
  intptr_t host = 0;
  bool closeBox = true;
  bool keyboardGrabbed = false;
  bool keysFirst = false;
  std::vector<std::function<void()>> onceShown;
};

// The toolkit's screen behind Monitors()[index], and that monitor's area in
// the toolkit's logical pixels; null when there is no such monitor.
QScreen* MonitorScreen(int index, QRect* logical);

}  // namespace vx::platform
