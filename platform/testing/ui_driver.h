// For tests and tools: drives windows and controls the way a person does,
// through the toolkit's own input events, and reads back what is shown.
//
// The end of the program reached while an event is delivered (the
// EndOfProgram a test's end hook throws) comes out of these calls as that
// exception, after the event has been delivered.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/controls.h"
#include "platform/window/forms.h"

namespace vx::testing {

// Runs the events and timers that are due, for about the given time.
void ProcessEvents(platform::Platform& platform, int milliseconds = 0);

// A left click in the middle of the control. A control not on screen (hidden,
// or in a hidden window) cannot be clicked: std::logic_error.
void Click(const platform::Control& control);

enum class Key { kEnter, kEscape, kSpace, kTab, kLeft, kRight, kHome, kEnd };

// A key typed while the window has the keyboard: its focused control, or the
// window itself, gets it the way a real key press arrives.
void PressKey(platform::Form& window, Key key);
// Printable ASCII typed one key at a time.
void Type(platform::Form& window, const std::string& text);

// The window manager's close box.
void CloseWindow(platform::Form& window);

// The window is the active one, the one that gets the keyboard.
bool IsActive(const platform::Form& window);

// The colour shown at a point of the control, 0x00RRGGBB.
uint32_t ShownPixel(const platform::Control& control, int x, int y);

// The window's client area as drawn, into a PNG file; false when it cannot
// be written.
bool SaveWindowPicture(const platform::Form& window, const std::string& path);

// A PNG file of one colour.
void WriteSolidPng(const std::string& path, int width, int height, uint32_t colour);

}  // namespace vx::testing
