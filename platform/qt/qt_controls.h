// The dialog controls on Qt: a widget for each kind, placed on a dialog or
// inside a frame.
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/window/window_system.h"

namespace vx::platform {

// A copy of the surface's pixels for Qt, opaque. A surface's pixels are
// 0x00RRGGBB, but Qt copies Format_RGB32 images as they are, top byte
// included, and a Wayland compositor then shows a zero there as see-through.
QImage OpaqueImage(const Surface& pixels);

// A control's widget on a parent: made by the dialog for AddControl.
std::unique_ptr<ControlPeer> MakeQtControl(ControlKind kind, QWidget* parent, const Rect& rect,
                                           const std::string& caption, Alignment alignment,
                                           ControlEvents& events);

}  // namespace vx::platform
