// A window for the Windows end-to-end tests to show a preview in, made the
// way the Screen Saver settings make their sample monitor: a plain grey
// window of the monitor's size, either top-level or inside a dialog-like
// frame. Prints the host's handle in decimal on the first line of stdout,
// then "at X Y", the screen position of the host's client area, and runs
// until it is closed, until the timeout, or until a line on stdin tells it
// to go:
//   close      destroys the host's top-level window (and the host with it)
//   resize WxH gives the host that client size
//   state      prints "enabled" or "disabled": whether the host takes input
//
//   host_window [--size WxH] [--at X,Y] [--in-frame] [--no-activate] [--timeout SECONDS]
//
// Three more ways to run it, for a test to see what Windows sees:
//   --texts          prints every visible top-level window of the session,
//                    one line each, as
//                    "<title>" WxH W2xH2+X+Y: "<text of a child>" "<text of
//                    the next>" ... (WxH its client size, W2xH2+X+Y the whole
//                    window's size and place): what a box says
//   --children HWND  prints every child window of HWND, one line each, as
//                    "<title>" X,Y WxH visible|hidden own|foreign
//                    (its place in HWND's client area; foreign when another
//                    process owns it than HWND's owner)
//   --paint-into HWND
//                    makes a child window of this process filling HWND's
//                    client area and keeps it magenta (ff00ff) until HWND
//                    goes: whether this Wine shows a window of one process
//                    inside another's on the screen
//   --owner TITLE    prints, for the visible top-level window titled TITLE,
//                    "owner <its owner's handle in decimal, 0 for none>
//                    enabled|disabled" (whether the owner takes input)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT kResizeMessage = WM_APP + 1;
constexpr UINT_PTR kTimeoutTimer = 1;
// In a frame, the host is a child this far in from the frame's corner.
constexpr int kFrameMargin = 24;

struct Options {
  int width = 152, height = 112;
  int x = 100, y = 80;
  bool inFrame = false;
  // Never the active window: a desktop window that the system does not
  // hand the activation to when one of the program's windows goes.
  bool noActivate = false;
  int timeoutSeconds = 300;
};

HWND g_top = nullptr;
HWND g_host = nullptr;

bool ParsePair(const char* text, char separator, int& a, int& b) {
  char* end = nullptr;
  const long first = std::strtol(text, &end, 10);
  if (end == text || *end != separator) return false;
  const char* second = end + 1;
  const long last = std::strtol(second, &end, 10);
  if (end == second || *end != '\0') return false;
  if (first < -10000 || first > 10000 || last < -10000 || last > 10000) return false;
  a = static_cast<int>(first);
  b = static_cast<int>(last);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--size" && hasValue) {
      if (!ParsePair(argv[++i], 'x', options.width, options.height) || options.width < 1 ||
          options.height < 1) {
        return false;
      }
    } else if (arg == "--at" && hasValue) {
      if (!ParsePair(argv[++i], ',', options.x, options.y)) return false;
    } else if (arg == "--timeout" && hasValue) {
      char* end = nullptr;
      const long seconds = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || seconds < 1 || seconds > 86400) return false;
      options.timeoutSeconds = static_cast<int>(seconds);
    } else if (arg == "--in-frame") {
      options.inFrame = true;
    } else if (arg == "--no-activate") {
      options.noActivate = true;
    } else {
      return false;
    }
  }
  return true;
}

LRESULT CALLBACK TopProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kTimeoutTimer) DestroyWindow(window);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case kResizeMessage: {
      // The host alone changes size; a frame around it grows with it.
      const int w = LOWORD(lParam), h = HIWORD(lParam);
      SetWindowPos(g_host, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
      if (g_host != window) {
        SetWindowPos(window, nullptr, 0, 0, w + 2 * kFrameMargin, h + 2 * kFrameMargin,
                     SWP_NOMOVE | SWP_NOZORDER);
      }
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Reads commands from stdin until it ends; a closed or missing stdin leaves
// the window to its timeout or to whoever closes it.
DWORD WINAPI ReadCommands(void*) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return 0;
  std::string line;
  char c;
  DWORD got = 0;
  while (ReadFile(in, &c, 1, &got, nullptr) && got == 1) {
    if (c == '\r') continue;
    if (c != '\n') {
      if (line.size() < 100) line += c;
      continue;
    }
    int w = 0, h = 0;
    if (line == "close") {
      PostMessageA(g_top, WM_CLOSE, 0, 0);
    } else if (line == "state") {
      std::printf("%s\n", IsWindowEnabled(g_host) ? "enabled" : "disabled");
      std::fflush(stdout);
    } else if (line.rfind("resize ", 0) == 0 && ParsePair(line.c_str() + 7, 'x', w, h) && w > 0 &&
               h > 0) {
      PostMessageA(g_top, kResizeMessage, 0, MAKELPARAM(w, h));
    } else {
      std::fprintf(stderr, "host_window: unknown command \"%s\"\n", line.c_str());
    }
    line.clear();
  }
  return 0;
}

// A window's text on one line: line breaks become blanks.
std::string Text(HWND window) {
  char text[512] = "";
  GetWindowTextA(window, text, sizeof text);
  std::string line;
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c != '\r') line += *c == '\n' ? ' ' : *c;
  }
  return line;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
  if (IsWindowVisible(child)) std::printf(" \"%s\"", Text(child).c_str());
  return TRUE;
}

BOOL CALLBACK PrintTopLevel(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  RECT client{}, whole{};
  GetClientRect(window, &client);
  GetWindowRect(window, &whole);
  std::printf("\"%s\" %ldx%ld %ldx%ld%+ld%+ld:", Text(window).c_str(), client.right, client.bottom,
              whole.right - whole.left, whole.bottom - whole.top, whole.left, whole.top);
  EnumChildWindows(window, PrintChild, 0);
  std::printf("\n");
  return TRUE;
}

HWND ParseHandle(const char* text) {
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0') return nullptr;
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(value));
  return IsWindow(window) ? window : nullptr;
}

BOOL CALLBACK PrintChildPlace(HWND child, LPARAM parentAsParam) {
  const HWND parent = reinterpret_cast<HWND>(parentAsParam);
  if (GetParent(child) != parent) return TRUE;  // grandchildren are listed too: skip them
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  DWORD childProcess = 0, parentProcess = 0;
  GetWindowThreadProcessId(child, &childProcess);
  GetWindowThreadProcessId(parent, &parentProcess);
  std::printf("\"%s\" %ld,%ld %ldx%ld %s %s\n", Text(child).c_str(), r.left, r.top,
              r.right - r.left, r.bottom - r.top, IsWindowVisible(child) ? "visible" : "hidden",
              childProcess == parentProcess ? "own" : "foreign");
  return TRUE;
}

constexpr UINT_PTR kWatchTimer = 2;
HWND g_paintParent = nullptr;

LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (!IsWindow(g_paintParent)) {
        PostQuitMessage(0);
      } else {
        InvalidateRect(window, nullptr, TRUE);
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

int PaintInto(HWND parent) {
  g_paintParent = parent;
  WNDCLASSA paint{};
  paint.lpfnWndProc = PaintProc;
  paint.hInstance = GetModuleHandleA(nullptr);
  paint.hbrBackground = CreateSolidBrush(RGB(0xFF, 0x00, 0xFF));
  paint.lpszClassName = "VexlarTestPaint";
  RECT area{};
  GetClientRect(parent, &area);
  const HWND child =
      RegisterClassA(&paint)
          ? CreateWindowExA(0, paint.lpszClassName, "Vexlar test paint", WS_CHILD | WS_VISIBLE, 0,
                            0, area.right, area.bottom, parent, nullptr, paint.hInstance, nullptr)
          : nullptr;
  if (child == nullptr) {
    std::fprintf(stderr, "host_window: cannot make a window inside another\n");
    return 1;
  }
  SetTimer(child, kWatchTimer, 100, nullptr);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}

}  // namespace

struct TitleSearch {
  const char* title;
  HWND found;
};

BOOL CALLBACK FindTitled(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<TitleSearch*>(data);
  if (!IsWindowVisible(window) || Text(window) != search.title) return TRUE;
  search.found = window;
  return FALSE;
}

int PrintOwner(const char* title) {
  TitleSearch search{title, nullptr};
  EnumWindows(FindTitled, reinterpret_cast<LPARAM>(&search));
  if (search.found == nullptr) {
    std::fprintf(stderr, "host_window: no window titled \"%s\"\n", title);
    return 1;
  }
  const HWND owner = GetWindow(search.found, GW_OWNER);
  std::printf("owner %llu %s\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(owner)),
              owner != nullptr && IsWindowEnabled(owner) ? "enabled" : "disabled");
  std::fflush(stdout);
  return 0;
}

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--owner") == 0) return PrintOwner(argv[2]);
  if (argc == 2 && std::strcmp(argv[1], "--texts") == 0) {
    EnumWindows(PrintTopLevel, 0);
    std::fflush(stdout);
    return 0;
  }
  if (argc == 3 &&
      (std::strcmp(argv[1], "--children") == 0 || std::strcmp(argv[1], "--paint-into") == 0)) {
    const HWND parent = ParseHandle(argv[2]);
    if (parent == nullptr) {
      std::fprintf(stderr, "host_window: %s names no window\n", argv[2]);
      return 1;
    }
    if (argv[1][2] == 'p') return PaintInto(parent);
    EnumChildWindows(parent, PrintChildPlace, reinterpret_cast<LPARAM>(parent));
    std::fflush(stdout);
    return 0;
  }
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(
        stderr,
        "usage: host_window [--size WxH] [--at X,Y] [--in-frame] [--no-activate]\n"
        "                   [--timeout SECONDS]\n"
        "       host_window --texts | --children HWND | --paint-into HWND | --owner TITLE\n");
    return 2;
  }
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA top{};
  top.lpfnWndProc = TopProc;
  top.hInstance = instance;
  top.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  // The grey of a dialog face: anything of it left showing in the host is
  // a part the preview did not paint.
  top.hbrBackground = CreateSolidBrush(RGB(0x80, 0x80, 0x80));
  top.lpszClassName = "VexlarTestHost";
  WNDCLASSA child = top;
  child.lpfnWndProc = DefWindowProcA;
  child.lpszClassName = "VexlarTestHostChild";
  if (!RegisterClassA(&top) || !RegisterClassA(&child)) {
    std::fprintf(stderr, "host_window: cannot register the window classes\n");
    return 1;
  }

  // A popup's window is its client area, so the host stands exactly at
  // --at; in a frame, the host is a child of the frame.
  const int frameMargin = options.inFrame ? kFrameMargin : 0;
  g_top = CreateWindowExA(options.noActivate ? WS_EX_NOACTIVATE : 0, top.lpszClassName,
                          "Vexlar test host",
                          WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, options.x, options.y,
                          options.width + 2 * frameMargin, options.height + 2 * frameMargin,
                          nullptr, nullptr, instance, nullptr);
  g_host = g_top;
  if (g_top != nullptr && options.inFrame) {
    g_host = CreateWindowExA(0, child.lpszClassName, "Vexlar test host monitor",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, frameMargin, frameMargin,
                             options.width, options.height, g_top, nullptr, instance, nullptr);
  }
  if (g_host == nullptr) {
    std::fprintf(stderr, "host_window: cannot create the window\n");
    return 1;
  }
  UpdateWindow(g_top);
  SetTimer(g_top, kTimeoutTimer, static_cast<UINT>(options.timeoutSeconds) * 1000u, nullptr);

  POINT origin{0, 0};
  ClientToScreen(g_host, &origin);
  std::printf("%llu\nat %ld %ld\n",
              static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(g_host)), origin.x,
              origin.y);
  std::fflush(stdout);

  const HANDLE reader = CreateThread(nullptr, 0, ReadCommands, nullptr, 0, nullptr);
  if (reader != nullptr) CloseHandle(reader);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // The reader thread may still be blocked on stdin: end the process.
  std::fflush(stdout);
  ExitProcess(0);
}
