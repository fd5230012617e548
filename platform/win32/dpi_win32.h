// The scale of the dialogs. A dialog and its controls are laid out in design
// units, the pixels of a screen of 96 dots an inch, and shown at the DPI of
// the monitor the dialog is on: every place and size the program gives a
// dialog, its font and its icons are scaled here and nowhere else, so that
// 96 DPI shows exactly the designed pixels. Full-screen and embedded windows
// are never scaled: their pictures stay one picture pixel per device pixel.
//
// What the system tells about DPI grew over its versions; where a call is
// missing (Windows 7), the system's one DPI stands for every monitor's.
#pragma once

#include "platform/drawing/surface.h"
#include "platform/win32/system_headers.h"

namespace vx::platform {

inline constexpr int kDesignDpi = 96;

// Asks for device pixels everywhere: per monitor, and told when a window
// moves to a monitor of another scale, where the system can; else at the
// system's DPI. The manifest asks the same; a test program without one
// calls this before its first window.
void UseDevicePixels();

// The DPI the window is shown at: its monitor's, else the system's.
int WindowDpi(HWND hwnd);

// A length, or a rectangle relative to its container, in design units
// shown at the DPI. A rectangle's edges are scaled, not its size, so that
// controls that touch in the design still touch.
int Scaled(int design, int dpi);
Rect Scaled(const Rect& design, int dpi);

// The window rectangle around the client rectangle, for the window's
// styles, at the DPI.
RECT FrameAround(const RECT& client, DWORD style, DWORD exStyle, int dpi);

// The system's dialog font (its message font) at the DPI.
LOGFONTW DialogFont(int dpi);

// A size the system keeps for its DPI (SM_CXICON, SM_CXSMICON ...) at the
// DPI.
int SystemSizeAt(int index, int dpi);

}  // namespace vx::platform
