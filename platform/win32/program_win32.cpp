// The program's start on Windows, its message loop, and the parts of the
// Windows Platform that are not windows: the command line, the places of
// its files, message boxes, the instance lock, the end, the monitors.
#include "platform/win32/win32_platform.h"

// After the system's main header.
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/bitmap_file.h"
#include "platform/program.h"
#include "platform/saver_system.h"
#include "platform/sequencer.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/saver_system_win32.h"
#include "platform/win32/sequencer_mci.h"
#include "platform/win32/window_win32.h"

namespace vx::platform {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
  return wide;
}

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(),
                        length, nullptr, nullptr);
  return narrow;
}

namespace {

constexpr wchar_t kSessionClass[] = L"Vexlar.Session";
// Monitors settle a moment after the system reports a change: the scenes
// are set up again once, after the last report.
constexpr UINT_PTR kSettleTimer = 1;
constexpr UINT kSettleMs = 300;
// Posted to the session window by the console's handler, which runs on a
// thread of its own.
constexpr UINT kTerminate = WM_APP + 1;

// The console's handler can reach nothing but process-wide state: the one
// global of the backend is the window it posts to.
HWND g_sessionWindow = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD) {
  if (g_sessionWindow != nullptr) ::PostMessageW(g_sessionWindow, kTerminate, 0, 0);
  return TRUE;
}

// A hidden top-level window of the program's own: the system tells
// top-level windows that the session ends or that monitors changed.
LRESULT CALLBACK SessionProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* platform = reinterpret_cast<Win32Platform*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (platform != nullptr) {
    switch (message) {
      case WM_ENDSESSION:
        if (wParam == FALSE) break;
        [[fallthrough]];
      case kTerminate:
        if (platform->terminateAction) platform->RunHandler(platform->terminateAction);
        // Whatever the action did, the end of the session means the end.
        platform->RunHandler([platform] { platform->End(); });
        return 0;
      case WM_DISPLAYCHANGE:
        ::SetTimer(window, kSettleTimer, kSettleMs, nullptr);
        return 0;
      case WM_TIMER:
        if (wParam != kSettleTimer) break;
        ::KillTimer(window, kSettleTimer);
        if (platform->monitorsChanged) platform->RunHandler(platform->monitorsChanged);
        return 0;
      default:
        break;
    }
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

void MakeSessionWindow(Win32Platform& platform) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = SessionProc;
  windowClass.hInstance = platform.instance;
  windowClass.lpszClassName = kSessionClass;
  ::RegisterClassW(&windowClass);
  g_sessionWindow = ::CreateWindowExW(WS_EX_TOOLWINDOW, kSessionClass, L"", WS_POPUP, 0, 0, 0, 0,
                                      nullptr, nullptr, platform.instance, nullptr);
  if (g_sessionWindow == nullptr) return;
  ::SetWindowLongPtrW(g_sessionWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&platform));
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// The program's arguments as the system hands them over, joined by single
// blanks, in UTF-8.
std::string JoinedArguments() {
  int count = 0;
  LPWSTR* arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (arguments == nullptr) return {};
  std::string joined;
  for (int i = 1; i < count; ++i) joined += (i > 1 ? " " : "") + Utf8(arguments[i]);
  ::LocalFree(arguments);
  return joined;
}

std::filesystem::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return std::filesystem::path(path).parent_path();
    }
    path.resize(path.size() * 2);
  }
}

std::filesystem::path KnownFolder(const KNOWNFOLDERID& id) {
  PWSTR path = nullptr;
  std::filesystem::path folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

std::filesystem::path WindowsFolder() {
  wchar_t path[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(path, MAX_PATH);
  return length > 0 && length < MAX_PATH ? std::filesystem::path(path) : std::filesystem::path();
}

// The window the Screen Saver settings hand the options dialog to: "/c:"
// and its handle in decimal (or after a blank). Null for any other command
// line, and for a handle that names no window.
HWND DialogOwnerFrom(const std::string& commandLine) {
  const size_t start = commandLine.find_first_not_of(' ');
  if (start == std::string::npos || commandLine.size() - start < 3) return nullptr;
  const std::string_view line = std::string_view(commandLine).substr(start);
  if (line[0] != '/' || (line[1] != 'c' && line[1] != 'C') || (line[2] != ':' && line[2] != ' ')) {
    return nullptr;
  }
  std::string_view number = line.substr(3);
  while (!number.empty() && number.front() == ' ') number.remove_prefix(1);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size() || value == 0) return nullptr;
  const auto window = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
  return ::IsWindow(window) ? window : nullptr;
}

// The folder the installer put the data in, as it recorded it in its entry
// in the list of programs: for every user, else for this one.
std::filesystem::path InstalledFolder() {
  constexpr wchar_t kEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexlar";
  for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
    DWORD bytes = 0;
    if (::RegGetValueW(root, kEntry, L"InstallLocation", RRF_RT_REG_SZ, nullptr, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        bytes < sizeof(wchar_t)) {
      continue;
    }
    std::wstring folder(bytes / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, kEntry, L"InstallLocation", RRF_RT_REG_SZ, nullptr, folder.data(),
                       &bytes) != ERROR_SUCCESS) {
      continue;
    }
    folder.resize(std::wcslen(folder.c_str()));
    if (!folder.empty()) return folder;
  }
  return {};
}

// The pictures the runs read, each in one mode at least. A folder holding
// any of them is the data folder: one picture lost from it is reported by
// its own name, and the rest still show, rather than every run looking in
// a folder that holds none and blaming the first picture it misses.
constexpr const char* kDataPictures[] = {"potmask.bmp", "potsprite.bmp", "buffer.bmp",
                                         "potpreview.bmp", "thumb1.png"};

bool HoldsData(const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  for (const char* picture : kDataPictures) {
    std::error_code error;
    if (std::filesystem::is_regular_file(folder / picture, error)) return true;
  }
  return false;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
  auto& monitors = *reinterpret_cast<std::vector<Rect>*>(data);
  const RECT& r = info.rcMonitor;
  const Rect area{r.left, r.top, r.right - r.left, r.bottom - r.top};
  if (info.dwFlags & MONITORINFOF_PRIMARY) {
    monitors.insert(monitors.begin(), area);
  } else {
    monitors.push_back(area);
  }
  return TRUE;
}

}  // namespace

Win32Platform::Win32Platform(Options options)
    : instance(::GetModuleHandleW(nullptr)),
      options_(std::move(options)),
      windows_(std::make_unique<Win32WindowSystem>(*this)) {}

Win32Platform::~Win32Platform() {
  GiveOwnerBack();
  if (instanceMutex_ != nullptr) ::CloseHandle(instanceMutex_);
}

std::filesystem::path Win32Platform::DataDirectory() const {
  if (!options_.dataDirectory.empty()) return options_.dataDirectory;
  // Beside the program (copied by hand, or a build's own data folder), then
  // where the installer says it put the data, then where it puts it unless
  // told otherwise, then the Windows folder.
  const std::filesystem::path beside = ProgramFolder();
  for (const std::filesystem::path& folder : {beside, beside / "data", InstalledFolder(),
                                              KnownFolder(FOLDERID_ProgramFiles) / "Vexlar"}) {
    if (HoldsData(folder)) return folder;
  }
  return WindowsFolder();
}

std::filesystem::path Win32Platform::SettingsDirectory() const {
  if (!options_.settingsDirectory.empty()) return options_.settingsDirectory;
  // The user's roaming application data, as the environment names it (which
  // lets a user or a test point it elsewhere), else as the system knows it.
  std::filesystem::path appData;
  if (const wchar_t* variable = ::_wgetenv(L"APPDATA"); variable != nullptr && *variable != 0) {
    appData = variable;
  } else {
    appData = KnownFolder(FOLDERID_RoamingAppData);
  }
  if (appData.empty() || !appData.is_absolute()) return {};
  return appData / "Vexlar";
}

std::optional<std::string> Win32Platform::Environment(const std::string& name) const {
  const wchar_t* value = ::_wgetenv(Wide(name).c_str());
  if (value == nullptr) return std::nullopt;
  return Utf8(value);
}

void Win32Platform::OnTerminate(std::function<void()> action) {
  terminateAction = std::move(action);
}

void Win32Platform::OnMonitorsChanged(std::function<void()> action) {
  monitorsChanged = std::move(action);
}

// One full-screen saver per session: a named mutex, which the system frees
// when its holder ends however it ends.
bool Win32Platform::TakeInstanceLock() {
  if (instanceMutex_ != nullptr) return true;
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, L"Local\\Vexlar.FullScreenSaver");
  if (mutex == nullptr) return true;  // no lock to be had: better a saver than none
  if (::GetLastError() == ERROR_ALREADY_EXISTS) {
    // Opened, not made: another process holds it, unless it ended without
    // letting go, which the wait tells.
    const DWORD waited = ::WaitForSingleObject(mutex, 0);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
      ::CloseHandle(mutex);
      return false;
    }
  }
  instanceMutex_ = mutex;
  return true;
}

void Win32Platform::PrefetchBitmap(const std::filesystem::path& file) { prefetch_.Start(file); }

BitmapLoad Win32Platform::LoadBitmap(const std::filesystem::path& file) {
  return prefetch_.Load(file);
}

Surface Win32Platform::LoadPicture(const std::filesystem::path& file) {
  return LoadPictureFile(file);
}

void Win32Platform::CoverMonitors() { windows_->Cover(); }

WindowSystem& Win32Platform::Windows() { return *windows_; }

std::vector<Rect> Win32Platform::Monitors() {
  std::vector<Rect> monitors;
  ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    monitors.push_back({0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)});
  }
  return monitors;
}

Sequencer& Win32Platform::Music() {
  if (!sequencer_) sequencer_ = std::make_unique<MciSequencer>();
  return *sequencer_;
}

SaverSystem& Win32Platform::System() {
  if (!system_) system_ = std::make_unique<Win32SaverSystem>(*this);
  return *system_;
}

HWND Win32Platform::BoxOwner() const {
  HWND active = ::GetActiveWindow();
  if (active != nullptr) return active;
  for (HWND window = ::GetTopWindow(nullptr); window != nullptr;
       window = ::GetWindow(window, GW_HWNDNEXT)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    // A cover owns no box: the full-screen window that takes its place
    // would take the box along.
    if (process == ::GetCurrentProcessId() && ::IsWindowVisible(window) &&
        !windows_->IsCover(window)) {
      return window;
    }
  }
  return nullptr;
}

HWND Win32Platform::DialogOwner() const {
  return ::IsWindow(options_.dialogOwner) ? options_.dialogOwner : nullptr;
}

void Win32Platform::DisableOwner() {
  const HWND owner = DialogOwner();
  if (owner == nullptr || ownerDisabled_) return;
  ::EnableWindow(owner, FALSE);
  ownerDisabled_ = true;
}

void Win32Platform::GiveOwnerBack() {
  if (!std::exchange(ownerDisabled_, false)) return;
  const HWND owner = DialogOwner();
  if (owner == nullptr) return;
  // Before our windows go, or the system would hand the keyboard to
  // whichever window comes next rather than to the one the dialog came from.
  ::EnableWindow(owner, TRUE);
  DWORD process = 0;
  ::GetWindowThreadProcessId(::GetForegroundWindow(), &process);
  if (process == ::GetCurrentProcessId()) ::SetForegroundWindow(owner);
}

void Win32Platform::ShowBox(const std::string& text, const std::string& title) {
  if (options_.messageSink) {
    options_.messageSink(title, text);
    return;
  }
  // A carriage return alone starts a new line, as it does on every system
  // the program runs on.
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    body += text[i];
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) body += '\n';
  }
  HWND owner = BoxOwner();
  // Above the full-screen windows, which are topmost themselves.
  ::MessageBoxW(owner, Wide(body).c_str(), Wide(title).c_str(),
                MB_OK | MB_SETFOREGROUND | MB_TOPMOST | (owner == nullptr ? MB_TASKMODAL : 0));
}

void Win32Platform::EndProgram(int status) {
  GiveOwnerBack();
  // A test's hook throws, and its program goes on; one that returns ends
  // the process as ever.
  if (options_.endHook) options_.endHook(status);
  // The music stops with its device; windows, timers and the lock go with
  // the process.
  sequencer_.reset();
  // The cursor the run hid shows again for whoever comes back.
  if (cursorCount < 0) {
    while (::ShowCursor(TRUE) < 0) {
    }
  }
  std::fflush(nullptr);
  ::ExitProcess(static_cast<UINT>(status));
}

bool ChecksDashOptions() { return false; }

void CatchEndSignals() {}

int RunProgram(const ProgramStart&, const std::function<void(Platform&)>& main) {
  // Monitors, windows and pictures in device pixels, whatever the scale.
  UseDevicePixels();
  Win32Platform::Options options;
  options.commandLine = JoinedArguments();
  options.dialogOwner = DialogOwnerFrom(options.commandLine);
  // The settings asked again while their dialog shows: that one comes to
  // the front rather than a second one on top of it.
  if (options.dialogOwner != nullptr) {
    if (const HWND shown = DialogOwnedBy(options.dialogOwner); shown != nullptr) {
      ::SetForegroundWindow(shown);
      return 0;
    }
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
  ::InitCommonControlsEx(&controls);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  Win32Platform platform(std::move(options));
  MakeSessionWindow(platform);
  platform.RunHandler([&] { main(platform); });
  // The program lives while one of its windows is loaded.
  if (platform.OpenWindows() == 0) platform.End();
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateFormMessage(message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  platform.End();
}

}  // namespace vx::platform
