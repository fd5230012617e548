// The dialog controls on the Windows backend: values and reactions, the
// rules of lists and scroll bars, the keyboard, and pictures from files,
// checked through the controls' own windows.
#include "platform/win32/tests/win32_fixture.h"
// The system's headers that need <windows.h> before them.
#include <commctrl.h>
#include <objidl.h>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "platform/window/controls.h"

namespace vx::testing {
namespace {

using platform::CheckBox;
using platform::ComboBox;
using platform::CommandButton;
using platform::FormKind;
using platform::Frame;
using platform::HScrollBar;
using platform::OptionButton;
using platform::Picture;
using platform::PictureBox;
using platform::Rect;
using platform::TextBox;
using platform::TextLabel;

// The window behind a control: the one at the middle of its rectangle.
HWND WindowOf(const platform::Form& form, const platform::Control& control,
              HWND container = nullptr) {
  // Geometry is relative to the control's container, and only direct children of the parent are
  // searched, so a control inside a frame needs that frame's window as container. For {8, 8, 150,
  // 21} the point asked for is (83, 18). Where no child lies at the point, the system returns the
  // parent itself.
  const Rect g = control.Geometry();
  POINT middle{g.x + g.width / 2, g.y + g.height / 2};
  HWND parent = container != nullptr ? container : Handle(form);
  return ChildWindowFromPointEx(parent, middle, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
}

class ControlsTest : public Win32Fixture {
 protected:
  ControlsTest() : form_(platform_, FormKind::kDialog) { form_.SetClientSize(400, 300); }
  RecordingForm form_;
};

TEST_F(ControlsTest, CheckBoxReactsOnceToEachChangeFromCodeOrClick) {
  CheckBox box(form_, "Acid Trails Enabled", {8, 8, 150, 21});
  int clicks = 0;
  box.OnClick([&] { ++clicks; });
  form_.Show();
  const HWND hwnd = WindowOf(form_, box);
  // The second call sets the value the box already has, so it brings no reaction and the count
  // stays at one.
  box.SetValue(true);
  box.SetValue(true);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(SendMessageW(hwnd, BM_GETCHECK, 0, 0), BST_CHECKED);
  // BM_CLICK acts like the user's press and release: it turns the checked box off again, which is
  // the second change.
  SendMessageW(hwnd, BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(box.Value());
  EXPECT_EQ(box.Caption(), "Acid Trails Enabled");
}

TEST_F(ControlsTest, OptionButtonsAreExclusiveWithinTheirOwnContainerOnly) {
  // Three containers hold option buttons here: the two frames and the form itself. Each must keep
  // a choice of its own.
  Frame left(form_, "Left", {8, 8, 150, 120});
  Frame right(form_, "Right", {170, 8, 150, 120});
  // Two runs in the left frame, split by a check box: still one set.
  OptionButton a1(left, "A1", {8, 20, 100, 17});
  OptionButton a2(left, "A2", {8, 40, 100, 17});
  CheckBox between(left, "between", {8, 60, 100, 17});
  OptionButton a3(left, "A3", {8, 80, 100, 17});
  OptionButton b1(right, "B1", {8, 20, 100, 17});
  OptionButton b2(right, "B2", {8, 40, 100, 17});
  OptionButton onForm1(form_, "F1", {8, 140, 100, 17});
  OptionButton onForm2(form_, "F2", {8, 160, 100, 17});
  std::vector<OptionButton*> all = {&a1, &a2, &a3, &b1, &b2, &onForm1, &onForm2};
  std::map<OptionButton*, int> clicks;
  // The pointer is captured by value because the loop variable changes with each round; the map is
  // shared by reference.
  for (OptionButton* o : all) o->OnClick([&clicks, o] { ++clicks[o]; });
  form_.Show();
  // Gathers the captions in the order of the list above, so the expected results name the left
  // frame first, then the right, then the form.
  auto selected = [&] {
    std::vector<std::string> on;
    for (OptionButton* o : all) {
      if (o->Value()) on.push_back(o->Caption());
    }
    return on;
  };
  EXPECT_TRUE(selected().empty()) << "none selected until one is chosen";

  a1.SetValue(true);
  b2.SetValue(true);
  onForm1.SetValue(true);
  EXPECT_EQ(selected(), (std::vector<std::string>{"A1", "B2", "F1"}));
  // Choosing A3 has to clear A1 across the check box between them, while B2 and F1 stay. The
  // repeated call changes nothing and adds no click.
  a3.SetValue(true);
  a3.SetValue(true);
  EXPECT_EQ(selected(), (std::vector<std::string>{"A3", "B2", "F1"}));
  EXPECT_EQ(clicks[&a3], 1);

  // A click of the user's: the window of each option button shows the same.
  HWND leftWindow = WindowOf(form_, left);
  // The button's window is a child of the frame's window, so it is looked up there and not on the
  // form.
  SendMessageW(WindowOf(form_, a2, leftWindow), BM_CLICK, 0, 0);
  EXPECT_EQ(selected(), (std::vector<std::string>{"A2", "B2", "F1"}));
  EXPECT_EQ(clicks[&a2], 1);
  SendMessageW(WindowOf(form_, a2, leftWindow), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks[&a2], 1) << "a selected button clicked again stays as it is";
  for (OptionButton* o : {&a1, &a3}) {
    // Asks the system's buttons themselves, so a stored value that is right beside a stale mark on
    // the screen would fail here.
    EXPECT_EQ(SendMessageW(WindowOf(form_, *o, leftWindow), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  }

  // The arrow keys move the choice round its own container.
  a2.SetFocus();
  // From A2 the first press passes over the check box to A3, and the second wraps round from the
  // last button to A1. The focus moves along with the choice.
  PressKey(GetFocus(), VK_DOWN);
  EXPECT_EQ(selected(), (std::vector<std::string>{"A3", "B2", "F1"}));
  PressKey(GetFocus(), VK_DOWN);
  EXPECT_EQ(selected(), (std::vector<std::string>{"A1", "B2", "F1"}));
  EXPECT_TRUE(a1.HasFocus());
}

TEST_F(ControlsTest, ComboBoxIndexRules) {
  ComboBox combo(form_, {144, 13, 39, 21});
  int clicks = 0;
  combo.OnClick([&] { ++clicks; });
  for (const char* n : {"1", "2", "3"}) combo.AddItem(n);
  form_.Show();
  EXPECT_EQ(combo.ListCount(), 3);
  EXPECT_EQ(combo.ListIndex(), -1) << "adding entries chooses none";
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(combo.Geometry(), (Rect{144, 13, 39, 21})) << "closed, it has the height asked for";

  // Nothing is chosen yet, so setting -1 is no change and stays silent.
  combo.SetListIndex(-1);
  EXPECT_EQ(clicks, 0);
  combo.SetListIndex(1);
  EXPECT_EQ(combo.Text(), "2");
  EXPECT_EQ(clicks, 1);
  // With three entries the valid indexes are 0 to 2, plus -1 for no choice. 3 is the first one
  // past the end and -2 the first below. A refused index must leave both the choice and the click
  // count alone.
  for (int bad : {3, -2, 1000}) {
    EXPECT_THROW(combo.SetListIndex(bad), std::out_of_range) << bad;
    EXPECT_EQ(combo.ListIndex(), 1);
  }
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.List(2), "3");
  // Reading past the end gives an empty text, unlike setting the index, which throws.
  EXPECT_EQ(combo.List(7), "");

  // The user's choice, with the keyboard on the closed list.
  combo.SetFocus();
  // The key moves the choice from index 1 to 2 and counts as a click, just as a change from code
  // does.
  PressKey(GetFocus(), VK_DOWN);
  EXPECT_EQ(combo.ListIndex(), 2);
  EXPECT_EQ(clicks, 2);
  // Going from an entry back to none is a change too, so it brings the third click.
  combo.SetListIndex(-1);
  EXPECT_EQ(combo.Text(), "");
  EXPECT_EQ(clicks, 3);
}

TEST_F(ControlsTest, ScrollBarRangeRulesAndKeysTowardsMax) {
  HScrollBar bar(form_, {16, 19, 161, 17});
  int changes = 0;
  bar.OnChange([&] { ++changes; });
  form_.Show();
  const HWND hwnd = WindowOf(form_, bar);
  // The range a new bar has before SetRange is called.
  EXPECT_EQ(bar.Min(), 0);
  EXPECT_EQ(bar.Max(), 32767);
  bar.SetRange(0, 140);
  bar.SetSmallChange(1);
  bar.SetLargeChange(10);
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // Reads the range back from the system's own control, to see that it arrived there and not just
  // in the object.
  GetScrollInfo(hwnd, SB_CTL, &info);
  EXPECT_EQ(info.nMin, 0);
  EXPECT_EQ(info.nMax, 140);

  // One step past either end of 0 to 140. A value set from code is refused, not clamped.
  for (int bad : {141, -1}) {
    EXPECT_THROW(bar.SetValue(bad), std::out_of_range) << bad;
  }
  bar.SetValue(70);
  bar.SetValue(70);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(GetScrollPos(hwnd, SB_CTL), 70);

  struct Step {
    UINT key;
    int value;
  };
  bar.SetFocus();
  EXPECT_TRUE(bar.HasFocus()) << "the scroll bar takes the keyboard";
  // The steps build on one another, starting from 70: an arrow moves by the small change of 1, a
  // page key by the large change of 10. Right at 140 has nowhere to go and stays.
  for (const Step& s :
       {Step{VK_RIGHT, 71}, Step{VK_NEXT, 81}, Step{VK_LEFT, 80}, Step{VK_PRIOR, 70},
        Step{VK_END, 140}, Step{VK_RIGHT, 140}, Step{VK_HOME, 0}}) {
    PressKey(hwnd, s.key);
    EXPECT_EQ(bar.Value(), s.value) << "key " << s.key;
  }
  // One change came from SetValue(70) and six from the keys; the press of Right at the maximum
  // adds none.
  EXPECT_EQ(changes, 7) << "one reaction for each move, none at an end";

  // A range that ends below its start keeps only the start; the value is
  // moved into the new range without a reaction.
  bar.SetValue(100);
  bar.SetRange(10, 5);
  EXPECT_EQ(bar.Min(), 10);
  EXPECT_EQ(bar.Max(), 10);
  EXPECT_EQ(bar.Value(), 10);
  EXPECT_EQ(changes, 8);
}

TEST_F(ControlsTest, EnterClicksTheDefaultButtonOrTheFocusedOneAndAltTheMnemonic) {
  TextBox text(form_, {8, 8, 200, 19});
  CommandButton apply(form_, "&Apply Changes", {8, 40, 113, 21});
  CommandButton cancel(form_, "&Cancel", {200, 40, 113, 21});
  int applied = 0, cancelled = 0;
  apply.OnClick([&] { ++applied; });
  cancel.OnClick([&] { ++cancelled; });
  apply.SetDefault(true);
  form_.Show();
  EXPECT_NE(GetWindowLongPtrW(WindowOf(form_, apply), GWL_STYLE) & BS_DEFPUSHBUTTON, 0);
  text.SetFocus();
  Pump();

  // The text box has the focus and does not use Enter itself, so the key goes to the default
  // button.
  PressKey(GetFocus(), VK_RETURN);
  EXPECT_EQ(applied, 1);
  cancel.SetFocus();
  // A focused button takes Enter ahead of the default one: cancelled goes up and applied stays at
  // 1.
  PressKey(GetFocus(), VK_RETURN);
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(applied, 1);

  // Alt with the marked letter.
  text.SetFocus();
  // Bit 29 of the message's second parameter says that Alt is held. The message is posted so that
  // it passes through the message loop; the small c matches the marked capital in the caption.
  PostMessageW(GetFocus(), WM_SYSCHAR, 'c', static_cast<LPARAM>(1u << 29));
  Pump();
  EXPECT_EQ(cancelled, 2);

  // Tab goes from control to control.
  text.SetFocus();
  // Apply was created right after the text box and is the next stop.
  PressKey(GetFocus(), VK_TAB);
  EXPECT_TRUE(apply.HasFocus());

  // The default moves: the window shows one default button.
  cancel.SetDefault(true);
  // The kind of a button is a number in the low bits of its style, not a set of flags, so the
  // whole kind is masked out and compared.
  EXPECT_EQ(GetWindowLongPtrW(WindowOf(form_, apply), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  EXPECT_EQ(GetWindowLongPtrW(WindowOf(form_, cancel), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  text.SetFocus();
  PressKey(GetFocus(), VK_RETURN);
  EXPECT_EQ(cancelled, 3);
  EXPECT_EQ(apply.Caption(), "&Apply Changes");
}

TEST_F(ControlsTest, TextBoxHasNoLengthLimitAndLabelsShowPlainText) {
  TextBox text(form_, {8, 8, 200, 19});
  // Longer than a 16-bit length could count, which ends at 65,535.
  const std::string longText(100000, 'w');
  text.SetText(longText);
  EXPECT_EQ(text.Text().size(), longText.size());
  // The literal is split because a hex escape takes in every hex digit that follows, and the
  // letter e is one.
  const std::string greeting =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // UTF-8, as the program's text is
  text.SetText(greeting);
  EXPECT_EQ(text.Text(), greeting);

  struct Case {
    platform::Alignment alignment;
    LONG_PTR style;
  };
  for (const Case& c : {Case{platform::Alignment::kLeft, SS_LEFTNOWORDWRAP},
                        Case{platform::Alignment::kCenter, SS_CENTER},
                        Case{platform::Alignment::kRight, SS_RIGHT}}) {
    // The label lives for one round only, so the next round finds its own label's window at the
    // same place.
    TextLabel label(form_, "Salt & <b>Pepper</b>", {8, 40, 200, 17}, c.alignment);
    const LONG_PTR style = GetWindowLongPtrW(WindowOf(form_, label), GWL_STYLE);
    EXPECT_EQ(style & SS_TYPEMASK, c.style);
    // Without this style the system would take the ampersand as a mark for an underlined letter
    // and not show it.
    EXPECT_NE(style & SS_NOPREFIX, 0);
    EXPECT_EQ(label.Caption(), "Salt & <b>Pepper</b>");
  }
}

TEST_F(ControlsTest, FramesHaveABoldCaptionAndDisableWhatTheyHold) {
  Frame frame(form_, "Select Speed", {8, 8, 200, 60});
  CheckBox inside(frame, "inside", {8, 20, 100, 17});
  form_.Show();
  EXPECT_EQ(frame.Caption(), "Select Speed");
  const HWND container = WindowOf(form_, frame);
  // A frame is two windows: a container that holds the controls, and inside it a group box that
  // draws the border and caption.
  HWND box = FindWindowExW(container, nullptr, L"BUTTON", L"Select Speed");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(GetWindowLongPtrW(box, GWL_STYLE) & BS_TYPEMASK, BS_GROUPBOX);
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_GE(font.lfWeight, FW_BOLD);
  EXPECT_EQ(inside.Geometry(), (Rect{8, 20, 100, 17})) << "placed within the frame";

  const HWND check = WindowOf(form_, inside, container);
  frame.SetEnabled(false);
  // The system reports only a window's own enabled state here, and disabling a parent does not
  // change that of its children. The frame therefore has to disable the window of each control it
  // holds, while Enabled keeps the control's own setting.
  EXPECT_FALSE(IsWindowEnabled(check));
  EXPECT_TRUE(inside.Enabled()) << "its own setting stays";
  frame.SetEnabled(true);
  EXPECT_TRUE(IsWindowEnabled(check));
  inside.SetVisible(false);
  EXPECT_FALSE(IsWindowVisible(check));
  EXPECT_FALSE(inside.Visible());
}

TEST_F(ControlsTest, TooltipsKeepTheirTextAsWritten) {
  CommandButton button(form_, "OK", {8, 8, 60, 21});
  button.SetTooltip("Saves & Exits");
  EXPECT_EQ(button.Tooltip(), "Saves & Exits");
  HWND tips = nullptr;
  // The tooltip window is not a child of the form, so it is looked for among the thread's
  // top-level windows. The callback can capture nothing and hands its find back through the
  // pointer in its second argument.
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND hwnd, LPARAM found) {
        wchar_t name[64];
        GetClassNameW(hwnd, name, 64);
        if (lstrcmpW(name, TOOLTIPS_CLASSW) == 0) *reinterpret_cast<HWND*>(found) = hwnd;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tips));
  ASSERT_NE(tips, nullptr);
  // Keeps the ampersand in the text from being treated as a prefix mark.
  EXPECT_NE(GetWindowLongPtrW(tips, GWL_STYLE) & TTS_NOPREFIX, 0);
  wchar_t text[64] = {};
  TOOLINFOW tool{};
  // The full structure has a later field that older versions of the common controls refuse; this
  // size stops before it and is accepted by both.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = Handle(form_);
  // A tool is found by its owner window and its id together, and here the id is the button's
  // window handle. With any other pair the text would stay empty.
  tool.uId = reinterpret_cast<UINT_PTR>(WindowOf(form_, button));
  tool.lpszText = text;
  SendMessageW(tips, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ(text, L"Saves & Exits");
}

// Pictures written by the test: a BMP by hand, a PNG through the system.
class PictureTest : public ControlsTest {
 protected:
  PictureTest() {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id in the name keeps test runs that go on at the same time out of each other's
    // folder.
    dir_ = std::filesystem::path(folder) /
           ("vexlar-pictures-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(dir_);
  }
  ~PictureTest() override { std::filesystem::remove_all(dir_); }

  // Three by two, 24 bits, rows bottom-up, each padded to four bytes.
  std::string WriteBmp() {
    // Written as 0xRRGGBB with the top row first, the way the picture is meant to look.
    const uint32_t rows[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x123456, 0xFFFFFF, 0x000000}};
    std::string data;
    // Copies the bytes as they lie in memory; Windows is little-endian, as the BMP format
    // requires.
    auto put16 = [&](uint16_t v) { data.append(reinterpret_cast<const char*>(&v), 2); };
    auto put32 = [&](uint32_t v) { data.append(reinterpret_cast<const char*>(&v), 4); };
    // Three pixels of three bytes make 9, rounded up to the next multiple of four.
    const int stride = 12;
    data += "BM";
    // The headers take 14 and 40 bytes, so the pixels start at 54 and the whole file has 54 + 24 =
    // 78.
    put32(54 + stride * 2);
    put32(0);
    put32(54);
    put32(40);
    put32(3);
    put32(2);
    put16(1);
    put16(24);
    put32(0);
    put32(stride * 2);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // A positive height in the header means that the bottom row comes first, hence the count
    // downwards.
    for (int y = 1; y >= 0; --y) {
      for (uint32_t p : rows[y]) {
        // Blue goes first, then green and red: 0x123456 is stored as 56 34 12.
        data += static_cast<char>(p & 0xFF);
        data += static_cast<char>((p >> 8) & 0xFF);
        data += static_cast<char>((p >> 16) & 0xFF);
      }
      data.append(stride - 9, '\0');
    }
    return Write("three.bmp", data);
  }

  std::string Write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir_ / name;
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  // A PNG of one colour with a different top-left pixel.
  std::string WritePng(int width, int height, uint32_t colour) {
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    Gdiplus::GpBitmap* bitmap = nullptr;
    Gdiplus::DllExports::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppRGB, nullptr,
                                                   &bitmap);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        // The top byte is alpha, set to opaque. The odd pixel in the corner shows whether a
        // picture was read or drawn the wrong way up or shifted.
        Gdiplus::DllExports::GdipBitmapSetPixel(
            bitmap, x, y, (x == 0 && y == 0) ? 0xFF102030 : 0xFF000000 | colour);
      }
    }
    const CLSID png = {
        0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    const std::filesystem::path path = dir_ / "picture.png";
    Gdiplus::DllExports::GdipSaveImageToFile(bitmap, path.wstring().c_str(), &png, nullptr);
    // The bitmap has to go before GDI+ is shut down, since it belongs to it.
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    Gdiplus::GdiplusShutdown(token);
    return path.string();
  }

  std::filesystem::path dir_;
};

TEST_F(PictureTest, LoadReadsBmpAndPngAndNothingElse) {
  const Picture bmp = Picture::Load(platform_, WriteBmp());
  ASSERT_FALSE(bmp.Empty());
  EXPECT_EQ(bmp.Width(), 3);
  EXPECT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp.Pixel(2, 0), 0x0000FFu);
  // This row is stored first in the file but is the lower one, so it proves that the rows were
  // turned over.
  EXPECT_EQ(bmp.Pixel(0, 1), 0x123456u);
  // Outside the picture the answer is a value that no 0xRRGGBB colour can equal.
  EXPECT_EQ(bmp.Pixel(3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bmp.Pixel(-1, 0), 0xFFFFFFFFu);

  const Picture png = Picture::Load(platform_, WritePng(20, 10, 0x336699));
  ASSERT_FALSE(png.Empty());
  EXPECT_EQ(png.Width(), 20);
  EXPECT_EQ(png.Pixel(0, 0), 0x102030u);
  EXPECT_EQ(png.Pixel(19, 9), 0x336699u);

  // Text under a picture's name, a missing file, a folder and a file that ends inside its header:
  // each gives an empty picture and no exception.
  for (const std::string& bad :
       {Write("text.png", "not a picture"), (dir_ / "missing.bmp").string(), dir_.string(),
        Write("cut.bmp", "BM\x10\x00")}) {
    EXPECT_TRUE(Picture::Load(platform_, bad).Empty()) << bad;
  }
  EXPECT_TRUE(Picture() == Picture());
  const Picture copy = bmp;
  EXPECT_TRUE(copy == bmp);
}

TEST_F(PictureTest, PictureBoxShowsItsPictureAtTheTopLeftOfABlackSunkenBox) {
  PictureBox box(form_, {10, 10, 60, 40});
  form_.Show();
  const HWND hwnd = WindowOf(form_, box);
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  box.SetPicture(Picture::Load(platform_, WritePng(20, 10, 0x336699)));
  Pump();
  EXPECT_EQ(ScreenPixel(hwnd, 0, 0), 0x102030u);
  EXPECT_EQ(ScreenPixel(hwnd, 19, 9), 0x336699u);
  EXPECT_EQ(ScreenPixel(hwnd, 30, 20), 0u) << "black beyond the picture";
  EXPECT_EQ(box.Geometry(), (Rect{10, 10, 60, 40}));

  // With auto-size, the box takes the picture's size plus its border; an
  // empty picture leaves it as it was.
  box.SetAutoSize(true);
  // The border is 2 pixels on each side, so a picture of 20 by 10 makes a box of 24 by 14. The
  // top-left corner stays put.
  EXPECT_EQ(box.Geometry(), (Rect{10, 10, 24, 14}));
  box.SetPicture(Picture());
  EXPECT_EQ(box.Geometry(), (Rect{10, 10, 24, 14}));
  EXPECT_TRUE(box.CurrentPicture().Empty());
}

}  // namespace
}  // namespace vx::testing
