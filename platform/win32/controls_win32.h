// What the USER side of the controls shares with the forms and with tests.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls.h"
#include "platform/win32/forms_win32.h"

namespace vx::platform {

struct PictureImpl {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, row after row
};

struct ControlImpl {
  static ControlImpl* Of(const Control& control) { return control.impl_.get(); }

  using Kind = Control::Kind;
  Kind kind = Kind::kLabel;
  // The form it is on; null once the form is gone.
  FormImpl* form = nullptr;
  // Its window, null once that is gone; for a frame, the window its
  // controls sit in.
  HWND hwnd = nullptr;
  // Its place and size in its container as the program gave them, in
  // design units; the window shows them at the form's DPI.
  Rect design;
  // The frame it sits in, or null when it sits straight on the form.
  ControlImpl* frame = nullptr;
  // Frames: the box drawn around their controls.
  HWND groupBox = nullptr;
  int id = 0;
  // The control's own settings; a disabled frame disables what it holds.
  bool enabled = true;
  bool visible = true;
  std::string tooltip;
  bool tipShown = false;
  // The reaction to the user's click or change, set by the control's class.
  std::function<void()> react;
  // Option buttons: selected, as this side knows it.
  bool selected = false;
  // Drop-down lists: the entry chosen when the reaction last ran.
  int chosen = -1;
  // Scroll bars.
  int min = 0;
  int max = 32767;
  int smallChange = 1;
  int largeChange = 1;
  // Picture boxes: what they show, and whether they take its size.
  Picture picture;
  std::shared_ptr<const PictureImpl> pixels;
  bool autoSize = false;
  bool isDefault = false;
};

}  // namespace vx::platform
