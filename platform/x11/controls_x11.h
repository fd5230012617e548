// What the Qt side of the controls shares with the test driver.
#pragma once

#include <QPointer>
#include <QWidget>
#include <string>

#include "platform/controls.h"
#include "platform/x11/x11_platform.h"

namespace vx::platform {

struct ControlImpl {
  static ControlImpl* Of(const Control& control) { return control.impl_.get(); }

  QPointer<QWidget> widget;  // owned by its parent window until the control goes
  X11Platform* x11 = nullptr;
  std::string tooltip;
  // Picture boxes: what they show, and whether they take its size.
  Picture picture;
  bool autoSize = false;
  // Default buttons: what hands them the Enter key the window gets.
  QPointer<QObject> defaultFilter;
};

}  // namespace vx::platform
