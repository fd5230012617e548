// The options dialog and the message dialog on Windows at the display's DPI
// (the run's LogPixels, which VEXLAR_TEST_DPI names: 96, 120 or 144): laid out
// in the design's units scaled by it, every caption whole in the dialog's
// font, that font and the icons the system's own for the DPI; and a move to a
// monitor of another scale followed. Seen through the dialogs' own windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/configuration.h"
#include "config/messageentry.h"
#include "platform/win32/dpi_win32.h"
#include "platform/win32/tests/test_win32_platform.h"
#include "platform/win32/win32_platform.h"
#include "platform/win32/window_win32.h"

namespace vx::testing {
namespace {

using platform::Control;
using platform::Rect;
using platform::Win32Control;
using platform::Win32Window;
using Kind = platform::ControlKind;

int RunDpi() {
  const char* dpi = std::getenv("VEXLAR_TEST_DPI");
  return dpi != nullptr ? std::atoi(dpi) : 96;
}

// A design length on a screen of the DPI, to the nearest pixel.
int At(int design, int dpi) { return (design * dpi + 48) / 96; }
// A design rectangle there: its edges land on the nearest pixels.
Rect At(const Rect& r, int dpi) {
  return {At(r.x, dpi), At(r.y, dpi), At(r.x + r.width, dpi) - At(r.x, dpi),
          At(r.y + r.height, dpi) - At(r.y, dpi)};
}

HWND WindowOf(const platform::Form& form) { return reinterpret_cast<HWND>(form.NativeId()); }
HWND WindowOf(const Control& control) { return platform::Win32ControlOf(control).hwnd; }

RECT Client(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return r;
}

LOGFONTW FontOf(HWND hwnd) {
  LOGFONTW face{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)), sizeof face, &face);
  return face;
}

// The width of an icon's picture (of its mask for a monochrome icon), or 0
// when the system tells nothing of the icon.
int IconWidth(HICON icon) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return 0;
  BITMAP shape{};
  GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof shape, &shape);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return shape.bmWidth;
}

// What a caption shows: "&" marks the next letter and "&&" is one "&",
// except in labels, which show their text as it is.
std::wstring Shown(const Win32Control& c) {
  const HWND hwnd = c.groupBox != nullptr ? c.groupBox : c.hwnd;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
  if (c.kind == Kind::kLabel) return text;
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

// The room a control's caption has at the DPI: beside a check box's box or
// an option button's circle (13 design units and a gap of 4), inside a
// button's edges, after a frame's corner and before its other.
int Room(const Win32Control& c, int dpi) {
  const HWND hwnd = c.groupBox != nullptr ? c.groupBox : c.hwnd;
  const int width = Client(hwnd).right;
  switch (c.kind) {
    case Kind::kOption:
    case Kind::kCheck:
      return width - At(13 + 4, dpi);
    case Kind::kButton:
      return width - 2 * At(4, dpi);
    case Kind::kFrame:
      return width - 2 * At(8, dpi);
    default:
      return width;
  }
}

// Every control with a caption whose caption, in the font its window draws
// it with, is wider than its room or taller than the control.
std::vector<std::string> CutCaptions(const Win32Window& form) {
  std::vector<std::string> cut;
  for (const Win32Control* c : form.controls) {
    if (c->kind == Kind::kText || c->kind == Kind::kCombo || c->kind == Kind::kPicture ||
        c->kind == Kind::kScroll) {
      continue;
    }
    const HWND hwnd = c->groupBox != nullptr ? c->groupBox : c->hwnd;
    const std::wstring text = Shown(*c);
    if (text.empty()) continue;
    HDC dc = GetDC(hwnd);
    const HGDIOBJ before =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, before);
    ReleaseDC(hwnd, dc);
    const int room = Room(*c, form.dpi);
    const bool tall = c->kind != Kind::kFrame && size.cy > Client(hwnd).bottom;
    if (size.cx > room || tall) {
      cut.push_back(platform::Utf8(text) + ": " + std::to_string(size.cx) + "x" +
                    std::to_string(size.cy) + " in " + std::to_string(room) + "x" +
                    std::to_string(Client(hwnd).bottom));
    }
  }
  return cut;
}

class DialogsAtDpi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { platform::UseDevicePixels(); }

  DialogsAtDpi() : platform_(Options(boxes_)) {
    settings_.picchoice = 1;
    settings_.quantity = 5;
    settings_.speed = 70;
    dialog_ = std::make_unique<Configuration>(platform_, settings_);
    dialog_->Load();
    Pump();
  }

  static platform::Win32Platform::Options Options(std::vector<std::string>& boxes) {
    platform::Win32Platform::Options options;
    options.dataDirectory = VEXLAR_TEST_DATA_DIR;
    options.messageSink = [&boxes](const std::string& title, const std::string& text) {
      boxes.push_back(title + ": " + text);
    };
    return options;
  }

  void Pump() {
    MSG message;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 200) {
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!platform::TranslateFormMessage(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
  }

  // Controls of the options dialog where they were designed, in design
  // units, each relative to its container.
  std::vector<std::pair<const Control*, Rect>> Designed() const {
    const Configuration& d = *dialog_;
    return {{&d.imageFrame, {8, 8, 401, 145}},    {&d.optionsFrame, {216, 168, 193, 113}},
            {&d.piccheck(6), {112, 48, 105, 17}}, {&d.countlabel, {8, 18, 137, 17}},
            {&d.centercheck, {8, 61, 169, 17}},   {&d.speedchk, {16, 19, 161, 17}},
            {&d.cmdOK, {8, 368, 113, 21}},        {&d.cmdCancel, {296, 368, 113, 21}}};
  }

  // The options dialog shown at the DPI, in every place and size.
  void ExpectLaidOutAt(int dpi) {
    const RECT client = Client(WindowOf(*dialog_));
    EXPECT_EQ(client.right, At(417, dpi));
    EXPECT_EQ(client.bottom, At(397, dpi));
    for (const auto& [control, design] : Designed()) {
      EXPECT_EQ(control->Geometry(), At(design, dpi))
          << platform::Utf8(Shown(platform::Win32ControlOf(*control)));
    }
    // A closed drop-down list is never lower than its font needs, which at
    // larger scales is a pixel or two more than the design's height.
    const Rect list = dialog_->countcheck.Geometry();
    const Rect designed = At(Rect{144, 13, 39, 21}, dpi);
    EXPECT_EQ((Rect{list.x, list.y, list.width, 0}),
              (Rect{designed.x, designed.y, designed.width, 0}));
    EXPECT_GE(list.height, designed.height);
    EXPECT_LE(list.height, designed.height + 2);
    // The thumbnail fills its box, which takes the picture's size at the DPI.
    const RECT thumbnail = Client(WindowOf(dialog_->preview));
    EXPECT_EQ(thumbnail.right, At(150, dpi));
    EXPECT_EQ(thumbnail.bottom, At(95, dpi));
  }

  std::vector<std::string> boxes_;
  platform::TestWin32Platform platform_;
  Settings settings_;
  std::unique_ptr<Configuration> dialog_;
};

TEST_F(DialogsAtDpi, TheOptionsDialogIsItsDesignScaledByTheDpi) {
  ASSERT_EQ(platform::WindowDpi(WindowOf(*dialog_)), RunDpi()) << "the prefix's LogPixels";
  ExpectLaidOutAt(RunDpi());
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(DialogsAtDpi, EveryCaptionIsWholeInTheDialogsFont) {
  EXPECT_EQ(CutCaptions(platform::Win32WindowOf(*dialog_)), std::vector<std::string>{});
  dialog_->change_Click();
  ASSERT_NE(dialog_->messageEntry, nullptr);
  const RECT client = Client(WindowOf(*dialog_->messageEntry));
  EXPECT_EQ(client.right, At(345, RunDpi()));
  EXPECT_EQ(client.bottom, At(95, RunDpi()));
  EXPECT_EQ(CutCaptions(platform::Win32WindowOf(*dialog_->messageEntry)),
            std::vector<std::string>{});
}

// The system's dialog font at the display's DPI, neither scaled again nor
// left at 96's: the frames' captions bold, the rest plain.
TEST_F(DialogsAtDpi, TheFontIsTheSystemsDialogFont) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
  for (const Win32Control* c : platform::Win32WindowOf(*dialog_).controls) {
    if (c->kind == Kind::kScroll) continue;  // no text, no font
    const LOGFONTW face = FontOf(c->groupBox != nullptr ? c->groupBox : c->hwnd);
    EXPECT_EQ(face.lfHeight, metrics.lfMessageFont.lfHeight) << platform::Utf8(Shown(*c));
    EXPECT_EQ(face.lfWeight >= FW_BOLD, c->kind == Kind::kFrame) << platform::Utf8(Shown(*c));
  }
}

// The icon of the program's file, at the sizes the system shows big and
// small icons in at this DPI, on both dialogs.
TEST_F(DialogsAtDpi, BothDialogsHaveTheProgramsIcon) {
  dialog_->change_Click();
  const platform::Form* forms[] = {dialog_.get(), dialog_->messageEntry.get()};
  for (const platform::Form* form : forms) {
    for (auto [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
      const auto icon =
          reinterpret_cast<HICON>(SendMessageW(WindowOf(*form), WM_GETICON, which, 0));
      ASSERT_NE(icon, nullptr) << which;
      const int side = GetSystemMetrics(metric);
      const auto program = static_cast<HICON>(
          LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
      ASSERT_NE(program, nullptr) << "the test program carries the icon";
      // Drawn side by side, the two are the same picture.
      std::vector<uint32_t> drawn[2];
      HDC screen = GetDC(nullptr);
      HDC dc = CreateCompatibleDC(screen);
      HBITMAP canvas = CreateCompatibleBitmap(screen, side, side);
      const HGDIOBJ before = SelectObject(dc, canvas);
      for (int i = 0; i < 2; ++i) {
        RECT all{0, 0, side, side};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
        DrawIconEx(dc, 0, 0, i == 0 ? icon : program, side, side, 0, nullptr, DI_NORMAL);
        for (int y = 0; y < side; ++y) {
          for (int x = 0; x < side; ++x) drawn[i].push_back(GetPixel(dc, x, y));
        }
      }
      SelectObject(dc, before);
      DeleteObject(canvas);
      DeleteDC(dc);
      ReleaseDC(nullptr, screen);
      DestroyIcon(program);
      EXPECT_EQ(IconWidth(icon), side) << which;
      EXPECT_TRUE(drawn[0] == drawn[1]) << which;
    }
  }
}

bool Topmost(const platform::Form& form) {
  return (GetWindowLongPtrW(WindowOf(form), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

// Both dialogs stand above every other program's windows, as the message
// boxes do: the options dialog and the message dialog over it.
TEST_F(DialogsAtDpi, BothDialogsAreTopmost) {
  EXPECT_TRUE(Topmost(*dialog_));
  dialog_->change_Click();
  ASSERT_NE(dialog_->messageEntry, nullptr);
  Pump();
  EXPECT_TRUE(Topmost(*dialog_->messageEntry));
  EXPECT_TRUE(Topmost(*dialog_));
}

// The same when the Screen Saver settings own the dialogs ("/c:HWND"):
// owned by their window, and above everything all the same.
TEST_F(DialogsAtDpi, OwnedByTheSettingsWindowTheDialogsAreTopmost) {
  const HWND settings =
      CreateWindowExW(0, L"STATIC", L"Screen Saver Settings", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                      50, 400, 300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(settings, nullptr);
  std::vector<std::string> boxes;
  platform::Win32Platform::Options options = Options(boxes);
  options.dialogOwner = settings;
  {
    platform::TestWin32Platform owned(options);
    Configuration dialog(owned, settings_);
    dialog.Load();
    Pump();
    EXPECT_EQ(GetWindow(WindowOf(dialog), GW_OWNER), settings);
    EXPECT_TRUE(Topmost(dialog));
    dialog.change_Click();
    ASSERT_NE(dialog.messageEntry, nullptr);
    Pump();
    EXPECT_TRUE(Topmost(*dialog.messageEntry));
    EXPECT_TRUE(boxes.empty());
  }
  DestroyWindow(settings);
}

// Windows tells a window that it moved to a monitor of another scale with
// WM_DPICHANGED and the place it suggests: the dialog then shows its design
// at that DPI there, with the font and icons for it. (Wine has one DPI for
// every monitor, so the message is sent here as the system would.)
TEST_F(DialogsAtDpi, AMoveToAMonitorOfAnotherScaleIsFollowed) {
  const int dpi = RunDpi();
  const int other = dpi == 144 ? 96 : 144;
  const HWND hwnd = WindowOf(*dialog_);
  const LONG heightBefore = FontOf(WindowOf(dialog_->cmdOK)).lfHeight;
  const auto iconBefore = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  RECT suggested{};
  GetWindowRect(hwnd, &suggested);
  OffsetRect(&suggested, 10, 20);
  SendMessageW(hwnd, WM_DPICHANGED, MAKEWPARAM(other, other), reinterpret_cast<LPARAM>(&suggested));
  Pump();

  ExpectLaidOutAt(other);
  RECT now{};
  GetWindowRect(hwnd, &now);
  EXPECT_EQ(now.left, suggested.left);
  EXPECT_EQ(now.top, suggested.top);
  // The font follows, by the same ratio to within rounding.
  const LONG height = FontOf(WindowOf(dialog_->cmdOK)).lfHeight;
  EXPECT_LE(std::abs(height - MulDiv(heightBefore, other, dpi)), 1)
      << heightBefore << " " << height;
  EXPECT_EQ(CutCaptions(platform::Win32WindowOf(*dialog_)), std::vector<std::string>{});
  const auto icon = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  EXPECT_NE(icon, iconBefore);
  EXPECT_EQ(IconWidth(icon), MulDiv(GetSystemMetrics(SM_CXICON), other, dpi));
}

}  // namespace
}  // namespace vx::testing
