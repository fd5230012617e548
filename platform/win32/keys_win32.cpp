// The keyboard in the program's windows: keys a window sees before its
// controls, and the dialog keys (Tab, Enter, the arrow keys among option
// buttons, Alt with a caption's letter), from the message loop.
#include <algorithm>

#include "platform/win32/window_win32.h"

namespace vx::platform {

namespace {

// Enter clicks the focused command button, else the default one; the arrow
// keys choose among the option buttons of one container, round and round,
// passing over those that cannot be chosen. True when the key was taken.
bool ControlKey(Win32Window& window, const MSG& message) {
  const auto key = message.wParam;
  Win32Control* focused = nullptr;
  for (Win32Control* c : window.controls) {
    if (c->hwnd != nullptr && c->hwnd == GetFocus()) focused = c;
  }
  if (key == VK_RETURN) {
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0 || GetKeyState(VK_SHIFT) < 0) {
      return false;
    }
    Win32Control* button = focused != nullptr && focused->kind == ControlKind::kButton
                               ? focused
                               : window.defaultButton;
    if (button == nullptr || button->hwnd == nullptr || !IsWindowEnabled(button->hwnd) ||
        !IsWindowVisible(button->hwnd)) {
      return false;
    }
    button->UserChose(0);
    return true;
  }
  const bool back = key == VK_LEFT || key == VK_UP;
  const bool ahead = key == VK_RIGHT || key == VK_DOWN;
  if ((!back && !ahead) || focused == nullptr || focused->kind != ControlKind::kOption) {
    return false;
  }
  const std::vector<Win32Control*> options = focused->OptionsBeside();
  const auto count = static_cast<ptrdiff_t>(options.size());
  const ptrdiff_t at = std::find(options.begin(), options.end(), focused) - options.begin();
  for (ptrdiff_t step = 1; step < count; ++step) {
    Win32Control* next = options[static_cast<size_t>((at + (ahead ? step : count - step)) % count)];
    if (next->hwnd == nullptr || !IsWindowEnabled(next->hwnd) || !IsWindowVisible(next->hwnd)) {
      continue;
    }
    ::SetFocus(next->hwnd);
    next->UserChose(1);
    break;
  }
  return true;
}

}  // namespace

bool TranslateFormMessage(MSG& message) {
  if (message.hwnd == nullptr || message.message < WM_KEYFIRST || message.message > WM_KEYLAST) {
    return false;
  }
  Win32Window* window = Win32Window::Of(message.hwnd);
  if (window == nullptr || !IsWindowVisible(window->hwnd)) return false;
  const HWND hwnd = window->hwnd;
  if (window->WantsKeysFirst() &&
      (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)) {
    if (window->KeysFirst(message)) return true;
    window = Win32Window::Of(hwnd);
    if (window == nullptr) return true;
  }
  if (window->kind != FormKind::kDialog) return false;
  if (message.message == WM_KEYDOWN && ControlKey(*window, message)) return true;
  // Tab, the arrow keys within a group and Alt with a caption's letter.
  return IsDialogMessageW(hwnd, &message) != FALSE;
}

}  // namespace vx::platform
