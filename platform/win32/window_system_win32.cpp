// The Windows backend's window system: timers on a message-only window,
// the screen, the cursor, other programs' windows, and the black cover a
// full-screen run starts under.
#include <memory>
#include <utility>

#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::platform {

namespace {

constexpr wchar_t kTimerClass[] = L"VexlarTimers";
constexpr wchar_t kCoverClass[] = L"VexlarCover";

}  // namespace

Win32WindowSystem::Win32WindowSystem(Win32Platform& platform) : platform_(platform) {
  RegisterWindowClass(Instance(), kTimerClass, &Win32WindowSystem::TimerProcedure, 0, nullptr);
  timerWindow_ = CreateWindowExW(0, kTimerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 Instance(), nullptr);
  if (timerWindow_ != nullptr) {
    SetWindowLongPtrW(timerWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
}

Win32WindowSystem::~Win32WindowSystem() {
  for (const auto& [cover, area] : covers_) DestroyWindow(cover);
  if (timerWindow_ == nullptr) return;
  SetWindowLongPtrW(timerWindow_, GWLP_USERDATA, 0);
  DestroyWindow(timerWindow_);
}

HINSTANCE Win32WindowSystem::Instance() const {
  return platform_.instance != nullptr ? platform_.instance : GetModuleHandleW(nullptr);
}

std::unique_ptr<NativeWindow> Win32WindowSystem::CreateWindow(FormKind kind, WindowEvents& events) {
  return std::make_unique<Win32Window>(*this, kind, events);
}

// --- Timers ------------------------------------------------------------------------------

WindowSystem::TimerId Win32WindowSystem::StartTimer(int milliseconds, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  timers_[id] = std::make_shared<Running>(Running{std::move(tick)});
  if (timerWindow_ != nullptr) {
    SetTimer(timerWindow_, static_cast<UINT_PTR>(id), static_cast<UINT>(milliseconds), nullptr);
  }
  return id;
}

void Win32WindowSystem::StopTimer(TimerId id) {
  if (timers_.erase(id) != 0 && timerWindow_ != nullptr) {
    KillTimer(timerWindow_, static_cast<UINT_PTR>(id));
  }
}

void Win32WindowSystem::Tick(TimerId id) {
  auto found = timers_.find(id);
  if (found == timers_.end()) return;
  // A tick that shows a box runs a message loop of the box's own, which
  // would tick the timer again and again: not while it runs.
  const std::shared_ptr<Running> running = found->second;
  if (running->ticking) return;
  running->ticking = true;
  // The tick may stop this timer, or delete what owns it: it runs from the
  // record it holds.
  running->tick();
  running->ticking = false;
}

LRESULT CALLBACK Win32WindowSystem::TimerProcedure(HWND hwnd, UINT message, WPARAM wParam,
                                                   LPARAM lParam) {
  auto* self = reinterpret_cast<Win32WindowSystem*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self != nullptr && message == WM_TIMER) {
    self->Tick(static_cast<TimerId>(wParam));
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// --- The cover ---------------------------------------------------------------------------

void Win32WindowSystem::Cover() {
  RegisterWindowClass(Instance(), kCoverClass, DefWindowProcW, 0,
                      static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  for (const Rect& area : platform_.Monitors()) {
    const HWND cover =
        CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kCoverClass, L"", WS_POPUP, area.x,
                        area.y, area.width, area.height, nullptr, nullptr, Instance(), nullptr);
    if (cover == nullptr) continue;
    covers_.emplace_back(cover, area);
    // Black at once, before anything else of the run is read or shown.
    ShowWindow(cover, SW_SHOWNA);
    UpdateWindow(cover);
  }
}

void Win32WindowSystem::Uncover(const Rect& area) {
  for (auto it = covers_.begin(); it != covers_.end(); ++it) {
    if (it->second != area) continue;
    DestroyWindow(it->first);
    covers_.erase(it);
    return;
  }
}

bool Win32WindowSystem::IsCover(HWND hwnd) const {
  for (const auto& [cover, area] : covers_) {
    if (cover == hwnd) return true;
  }
  return false;
}

// --- The screen and the cursor -----------------------------------------------------------

Rect Win32WindowSystem::PrimaryScreen() {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return {};
  const RECT& r = info.rcMonitor;
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32WindowSystem::SetCursorVisible(bool visible) {
  cursorHidden_ = !visible;
  // The system keeps a count of its own; the core moves it only when its
  // count crosses zero, so the two agree on whether the cursor shows.
  ::ShowCursor(visible ? TRUE : FALSE);
  SetCursor(visible ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr);
}

std::optional<Rect> Win32WindowSystem::ForeignWindowSize(intptr_t window) {
  const auto hwnd = reinterpret_cast<HWND>(window);
  if (hwnd == nullptr || !IsWindow(hwnd) || hwnd == GetDesktopWindow()) return std::nullopt;
  RECT r{};
  if (!GetClientRect(hwnd, &r)) return std::nullopt;
  return Rect{0, 0, r.right, r.bottom};
}

// A Windows saver draws in its own windows only: the desktop is not its to
// draw over.
intptr_t Win32WindowSystem::RootWindow() { return 0; }

}  // namespace vx::platform
