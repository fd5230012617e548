// What the Windows backend's window tests share: a backend whose end of the
// program throws, a message loop run until a condition holds (with a
// deadline), keys sent the way the keyboard sends them, and a look at the
// pixels on screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/forms.h"
#include "platform/win32/tests/test_win32_platform.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::testing {

class Win32Fixture : public ::testing::Test {
 protected:
  Win32Fixture() : platform_(Options(boxes_)) {}

  static platform::Win32Platform::Options Options(std::vector<std::string>& boxes) {
    platform::Win32Platform::Options options;
    options.messageSink = [&boxes](const std::string& title, const std::string& text) {
      boxes.push_back(title + ": " + text);
    };
    return options;
  }

  // Runs the message loop as the program does until the condition holds;
  // false when it still does not after a few seconds.
  bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 3000) {
    const DWORD start = GetTickCount();
    for (;;) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!platform::TranslateFormMessage(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
        platform_.RethrowHeldEnd();
      }
      if (done()) return true;
      if (GetTickCount() - start >= milliseconds) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // Handles what is waiting, painting included.
  void Pump() {
    PumpUntil([] { return false; }, 50);
  }

  // A key pressed on the window that has the focus, through the loop.
  void PressKey(HWND target, UINT key) {
    const UINT scan = MapVirtualKeyW(key, MAPVK_VK_TO_VSC);
    PostMessageW(target, WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)));
    PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)));
    Pump();
  }

  // The colour on screen at a point of the window's client area, 0x00RRGGBB.
  static uint32_t ScreenPixel(HWND hwnd, int x, int y) {
    HDC dc = GetDC(hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(hwnd, dc);
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
  }

  std::vector<std::string> boxes_;
  platform::TestWin32Platform platform_;
};

// A window that counts what happens to it.
class RecordingForm : public platform::Form {
 public:
  RecordingForm(platform::Platform& platform, platform::FormKind kind) : Form(platform, kind) {
    OnLoad([this] { ++loads; });
    OnActivate([this] { ++activations; });
    OnQueryUnload([this] { return allowUnload; });
    OnUnload([this] { ++unloads; });
    OnClick([this](int x, int y) { clicks.emplace_back(x, y); });
    OnDoubleClick([this] { ++doubleClicks; });
    OnKeyDown([this](int key) { keysDown.push_back(key); });
    OnKeyPress([this](int code) {
      keysPressed.push_back(code);
      if (onKeyPress) onKeyPress(code);
    });
  }

  int loads = 0, activations = 0, unloads = 0, doubleClicks = 0;
  bool allowUnload = true;
  std::vector<std::pair<int, int>> clicks;
  std::vector<int> keysDown, keysPressed;
  std::function<void(int)> onKeyPress;
};

inline HWND Handle(const platform::Form& form) { return reinterpret_cast<HWND>(form.NativeId()); }

}  // namespace vx::testing
