// Forms, timers, presenting, embedding and foreign windows on the Windows
// backend, checked through the system's own view of the windows.
#include <algorithm>

#include "platform/window/controls.h"
#include "platform/win32/tests/win32_fixture.h"

namespace vx::testing {
namespace {

using platform::EndOfProgram;
using platform::FormKind;
using platform::Rect;
using platform::Surface;

using FormTest = Win32Fixture;

// Sets the timer going, a tick every interval milliseconds.
void Start(platform::Timer& timer, int interval) {
  timer.SetInterval(interval);
  timer.SetEnabled(true);
}

TEST_F(FormTest, ClientSizeIsTheClientAreaWithOrWithoutCloseBox) {
  struct Case {
    int width, height;
    bool closeBox;
  };
  // A wide dialog, one without a close box and a very small one: the size asked for must come out
  // exactly each time.
  for (const Case& c : {Case{417, 397, true}, Case{345, 95, false}, Case{120, 40, true}}) {
    RecordingForm form(platform_, FormKind::kDialog);
    form.SetCloseBox(c.closeBox);
    form.SetClientSize(c.width, c.height);
    form.Show();
    Pump();
    RECT client{};
    GetClientRect(Handle(form), &client);
    // A client rectangle starts at 0, 0, so its right and bottom are its width and height.
    EXPECT_EQ(client.right, c.width);
    EXPECT_EQ(client.bottom, c.height);
    const Rect inner = form.ClientGeometry();
    const Rect outer = form.FrameGeometry();
    EXPECT_EQ(inner.width, c.width);
    EXPECT_EQ(inner.height, c.height);
    // The title bar lies above the client area, inside the frame.
    EXPECT_GT(outer.height, inner.height);
    EXPECT_GT(inner.y, outer.y);
    // The close box belongs to the system menu, so this style is there exactly when the box was
    // asked for.
    EXPECT_EQ((GetWindowLongPtrW(Handle(form), GWL_STYLE) & WS_SYSMENU) != 0, c.closeBox);
  }
}

TEST_F(FormTest, LoadRunsOnceShowHideAndUnloadAsksFirst) {
  // Keeps one window loaded throughout; otherwise unloading the other form would end the program
  // in the middle of the test.
  RecordingForm keeper(platform_, FormKind::kDialog);
  keeper.Load();
  RecordingForm form(platform_, FormKind::kDialog);
  form.Load();
  form.Load();
  EXPECT_EQ(form.loads, 1);
  EXPECT_FALSE(form.Visible());
  form.Show();
  EXPECT_TRUE(IsWindowVisible(Handle(form)));
  EXPECT_GE(form.activations, 1);
  form.Hide();
  EXPECT_FALSE(IsWindowVisible(Handle(form)));
  form.Show();

  // A form that refuses stays loaded, and its unload handler must not have run.
  form.allowUnload = false;
  form.Unload();
  EXPECT_TRUE(form.Loaded());
  EXPECT_EQ(form.unloads, 0);
  form.allowUnload = true;
  form.Unload();
  EXPECT_FALSE(form.Loaded());
  EXPECT_EQ(form.unloads, 1);
  EXPECT_FALSE(IsWindowVisible(Handle(form)));
  // Loading again runs the load handler again.
  form.Load();
  EXPECT_EQ(form.loads, 2);
  form.Unload();

  // The last loaded window going ends the program.
  EXPECT_THROW(keeper.Unload(), EndOfProgram);
}

TEST_F(FormTest, CloseBoxUnloadsUnlessTheWindowHasNone) {
  RecordingForm keeper(platform_, FormKind::kDialog);
  keeper.Load();
  RecordingForm closable(platform_, FormKind::kDialog);
  RecordingForm fixed(platform_, FormKind::kDialog);
  fixed.SetCloseBox(false);
  closable.Show();
  fixed.Show();
  // The message a click on the close box leads to. The second form gets it too, although it has no
  // such box to click.
  PostMessageW(Handle(closable), WM_CLOSE, 0, 0);
  PostMessageW(Handle(fixed), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PumpUntil([&] { return !closable.Loaded(); }));
  EXPECT_EQ(closable.unloads, 1);
  EXPECT_TRUE(fixed.Loaded());
  EXPECT_TRUE(IsWindowVisible(Handle(fixed)));
}

TEST_F(FormTest, OnceShownRunsAfterTheWindowIsShownAndPlaced) {
  RecordingForm form(platform_, FormKind::kDialog);
  form.SetClientSize(200, 100);
  int runs = 0;
  bool visibleThen = false;
  // Registered before the form is loaded. Loading and pumping must not set it off; the first Show
  // does, and by then the window is visible. The later Hide and Show must not run it again.
  form.OnceShown([&] {
    ++runs;
    visibleThen = IsWindowVisible(Handle(form)) != FALSE;
  });
  form.Load();
  Pump();
  EXPECT_EQ(runs, 0);
  form.Show();
  EXPECT_TRUE(PumpUntil([&] { return runs > 0; }));
  EXPECT_TRUE(visibleThen);
  form.Hide();
  form.Show();
  Pump();
  EXPECT_EQ(runs, 1);
}

TEST_F(FormTest, TimersTickWhileTheirFormIsLoadedAndAPlatformTimerWithoutOne) {
  RecordingForm keeper(platform_, FormKind::kDialog);
  keeper.Load();
  RecordingForm form(platform_, FormKind::kDialog);
  int ticks = 0;
  platform::Timer timer(form, [&] { ++ticks; });
  timer.SetInterval(1);
  timer.SetEnabled(true);
  EXPECT_EQ(timer.Interval(), 1);
  Pump();
  // The timer is enabled with an interval of 1 ms, yet it waits for its form to be loaded.
  EXPECT_EQ(ticks, 0) << "a form that is not loaded has no ticking timers";
  form.Load();
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  form.Unload();
  // Counted after Unload has returned, so any later tick would show as a difference.
  const int atUnload = ticks;
  Pump();
  EXPECT_EQ(ticks, atUnload);

  int free = 0;
  // Made on the platform and not on a form, this timer depends on no window being loaded.
  platform::Timer alone(platform_, [&] { ++free; });
  Start(alone, 20);
  EXPECT_TRUE(PumpUntil([&] { return free >= 2; }));
  alone.SetEnabled(false);
  const int stopped = free;
  Pump();
  EXPECT_EQ(free, stopped);
}

TEST_F(FormTest, ATickThatThrowsStopsThereAndTheEndComesOutOfTheLoop) {
  // The exception must neither leave the message loop nor hold up the other timer, which still has
  // to reach two ticks.
  platform::Timer failing(platform_, [] { throw std::runtime_error("a failed step"); });
  Start(failing, 10);
  int after = 0;
  platform::Timer counting(platform_, [&] { ++after; });
  Start(counting, 10);
  EXPECT_TRUE(PumpUntil([&] { return after >= 2; }));
  failing.SetEnabled(false);

  platform::Timer ending(platform_, [this] { platform_.End(); });
  Start(ending, 10);
  // The condition is never true, so success can only come from the exception. Ending the program
  // passes out of the loop, unlike the ordinary error above.
  EXPECT_THROW(PumpUntil([] { return false; }), EndOfProgram);
}

// A tick that shows a box runs the box's own message loop: the timer keeps
// ticking there for other timers, but its own tick is not started again
// until the first has returned.
TEST_F(FormTest, ATickIsNotStartedAgainWhileItRuns) {
  int ticks = 0, depth = 0, deepest = 0, others = 0;
  platform::Timer other(platform_, [&] { ++others; });
  Start(other, 10);
  platform::Timer timer(platform_, [&] {
    ++ticks;
    // Depth goes up on entry and down on return, so a tick started inside another would record 2.
    deepest = std::max(deepest, ++depth);
    // A loop like a box's, for the time of several ticks.
    if (ticks == 1) PumpUntil([] { return false; }, 200);
    --depth;
  });
  Start(timer, 10);
  EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
  EXPECT_EQ(deepest, 1);
  EXPECT_GE(others, 5) << "the other timer ticked on inside the loop";
}

// The full-screen run starts under a black cover of every monitor; a
// full-screen window shown over a monitor takes its cover's place.
TEST_F(FormTest, TheCoverIsBlackAboveAllUntilAFullScreenWindowTakesItsPlace) {
  // Finds the covers by window class among the thread's top-level windows and leaves out hidden
  // ones.
  auto covers = [] {
    std::vector<HWND> found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM list) {
          wchar_t name[32];
          GetClassNameW(hwnd, name, 32);
          if (lstrcmpW(name, L"VexlarCover") == 0 && IsWindowVisible(hwnd)) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  };
  platform_.CoverMonitors();
  const std::vector<Rect> monitors = platform_.Monitors();
  const std::vector<HWND> shown = covers();
  // Stops the test here when the counts differ, since the lines below use the first cover.
  ASSERT_EQ(shown.size(), monitors.size());
  RECT r{};
  GetWindowRect(shown[0], &r);
  EXPECT_EQ((Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}), monitors[0]);
  EXPECT_NE(GetWindowLongPtrW(shown[0], GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  EXPECT_EQ(ScreenPixel(shown[0], 5, 5), 0u);
  EXPECT_EQ(GetActiveWindow(), nullptr) << "a cover takes no keyboard";

  RecordingForm form(platform_, FormKind::kFullScreen);
  form.SetMonitor(0);
  form.Show();
  Pump();
  // Only the cover of the form's own monitor goes: with two monitors one is left, with one monitor
  // none.
  EXPECT_EQ(covers().size(), monitors.size() - 1);
  // The cover's window is destroyed, not merely hidden.
  EXPECT_FALSE(IsWindow(shown[0]));
  EXPECT_TRUE(IsWindowVisible(Handle(form)));
}

// A surface of four coloured quarters.
Surface Quarters(int width, int height) {
  Surface s = Surface::Blank(width, height);
  const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The lower half adds 2 and the right half adds 1 to the index. In a surface of 80 by 80 the
      // point (75, 45) gives 3, yellow, and (5, 45) gives 2, blue.
      s.SetPixel(x, y, colours[(y >= height / 2) * 2 + (x >= width / 2)]);
    }
  }
  s.TrackDamage(true);
  return s;
}

TEST_F(FormTest, PresentPutsTheSurfaceAndItsDamageOnScreenUnderTheLabels) {
  RecordingForm form(platform_, FormKind::kDialog);
  // Wider than the surface of 80 by 80 presented below, so a strip of 20 pixels at the right shows
  // the dialog itself.
  form.SetClientSize(100, 80);
  platform::TextLabel label(form, "Label", {0, 60, 40, 20});
  form.Show();
  Pump();
  Surface image = Quarters(80, 80);
  form.Present(image);
  const HWND hwnd = Handle(form);
  EXPECT_EQ(ScreenPixel(hwnd, 5, 5), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(hwnd, 75, 5), 0x00FF00u);
  EXPECT_EQ(ScreenPixel(hwnd, 75, 45), 0xFFFF00u);
  EXPECT_EQ(ScreenPixel(hwnd, 5, 45), 0x0000FFu);
  // Beyond the surface: the dialog's own colour.
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  // The system keeps red in the lowest byte, while ScreenPixel gives 0xRRGGBB, so the colour is
  // put together again in that order.
  EXPECT_EQ(ScreenPixel(hwnd, 95, 5), (static_cast<uint32_t>(GetRValue(face)) << 16) |
                                          (GetGValue(face) << 8) | GetBValue(face));
  // The label covers the surface where it sits.
  EXPECT_NE(ScreenPixel(hwnd, 30, 70), 0x0000FFu);

  // Only the damage goes to the screen: paint the window over with white,
  // change one rectangle of the surface, and present again.
  HDC dc = GetDC(hwnd);
  // Ends at 60, just above the label. The white is drawn behind the form's back and shows
  // afterwards what Present has touched.
  RECT all{0, 0, 100, 60};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(hwnd, dc);
  // Blacks out x and y from 10 to 14. This operation needs no source, hence the empty surface.
  platform::BitBlt(image, 10, 10, 5, 5, platform::NoSurface(), 0, 0, platform::BLACKNESS);
  form.Present(image);
  EXPECT_EQ(ScreenPixel(hwnd, 12, 12), 0u);
  // Both points lie outside the damage, the second by a single pixel, so they must still be white.
  EXPECT_EQ(ScreenPixel(hwnd, 20, 20), 0xFFFFFFu);
  EXPECT_EQ(ScreenPixel(hwnd, 9, 12), 0xFFFFFFu);

  // Exposed again, all of it comes back.
  InvalidateRect(hwnd, nullptr, TRUE);
  Pump();
  // Repainting brings back the whole picture, the black patch included, without another call of
  // Present.
  EXPECT_EQ(ScreenPixel(hwnd, 20, 20), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(hwnd, 12, 12), 0u);
}

TEST_F(FormTest, FullScreenCoversItsMonitorAboveAllAndHearsKeysAndClicks) {
  RecordingForm form(platform_, FormKind::kFullScreen);
  form.SetMonitor(0);
  form.Show();
  const HWND hwnd = Handle(form);
  RECT r{};
  GetWindowRect(hwnd, &r);
  const Rect monitor = platform_.Monitors().front();
  // The window's outer rectangle equals the monitor's, so no border or title bar takes any room.
  EXPECT_EQ((Rect{r.left, r.top, r.right - r.left, r.bottom - r.top}), monitor);
  const auto exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  EXPECT_NE(exStyle & WS_EX_TOPMOST, 0);
  // A tool window has no button on the taskbar.
  EXPECT_NE(exStyle & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION, 0);

  PressKey(hwnd, 'K');
  ASSERT_EQ(form.keysDown.size(), 1u);
  // The key-down code names the key, a capital letter whatever Shift does; the typed character is
  // a small k because Shift is not held.
  EXPECT_EQ(form.keysDown[0], 'K');
  ASSERT_EQ(form.keysPressed.size(), 1u);
  EXPECT_EQ(form.keysPressed[0], 'k');

  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 12));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(10, 12));
  Pump();
  EXPECT_EQ(form.clicks, (std::vector<std::pair<int, int>>{{10, 12}})) << "where it was clicked";
  // A button let go outside the window is no click.
  PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 12));
  // Coordinates travel as 16-bit halves, so -5 arrives as a large number unless it is read back as
  // signed. The press was inside and the release outside, so no click is counted.
  PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(-5, 12));
  Pump();
  EXPECT_EQ(form.clicks.size(), 1u);
  PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 10));
  Pump();
  EXPECT_EQ(form.doubleClicks, 1);

  // The result is a display count as the system keeps it: hiding takes it from 0 to -1, showing
  // brings it back to 0.
  EXPECT_EQ(platform::ShowCursor(platform_, false), -1);
  // Asks for the cursor directly, as a mouse move over the client area would. TRUE says that the
  // window has set it, which keeps the default handling from putting the arrow back.
  EXPECT_EQ(SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            TRUE);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(platform::ShowCursor(platform_, true), 0);
}

TEST_F(FormTest, KeysFirstSeeEveryKeyAndAHandlerThatHidesTheWindowTakesIt) {
  RecordingForm form(platform_, FormKind::kDialog);
  form.SetKeysFirst(true);
  platform::TextBox text(form, {10, 10, 100, 20});
  platform::CommandButton ok(form, "OK", {10, 40, 60, 24});
  int okClicks = 0;
  ok.OnClick([&] { ++okClicks; });
  ok.SetDefault(true);
  form.Show();
  text.SetFocus();
  Pump();
  // The key messages go to the text box's own window, so the form can see them only because it
  // asked for keys first.
  const HWND edit = GetFocus();

  PressKey(edit, 'X');
  EXPECT_EQ(form.keysDown, std::vector<int>{'X'});
  EXPECT_EQ(form.keysPressed, std::vector<int>{'x'});
  EXPECT_EQ(text.Text(), "x") << "the key goes on to the focused control";

  // Enter: the window sees 13 first; with the window still up the default
  // button has it next.
  PressKey(edit, VK_RETURN);
  // By now the form has seen the character 13, and the default button was clicked all the same.
  EXPECT_EQ(form.keysPressed.back(), 13);
  EXPECT_EQ(okClicks, 1);

  // Now the handler hides the form on Enter. The key must end there, so okClicks stays at 1.
  form.onKeyPress = [&](int code) {
    if (code == 13) form.Hide();
  };
  PressKey(edit, VK_RETURN);
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(okClicks, 1);
}

// A window of another kind to embed in or draw into, made the plain way.
class HostWindow {
 public:
  HostWindow(int width, int height) {
    // A popup without a border, so its client area has exactly the size given. It is a plain
    // system window, outside the platform's own forms.
    hwnd_ = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 50, 50, width, height,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~HostWindow() { Destroy(); }
  // Clearing the handle lets a test destroy the host early; the destructor then finds nothing left
  // to do.
  void Destroy() {
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  HWND hwnd() const { return hwnd_; }
  intptr_t id() const { return reinterpret_cast<intptr_t>(hwnd_); }

 private:
  HWND hwnd_ = nullptr;
};

TEST_F(FormTest, EmbeddedWindowIsAChildOfItsHostAndHearsItResizeAndGo) {
  HostWindow host(160, 120);
  RecordingForm form(platform_, FormKind::kEmbedded);
  form.Load();
  int gone = 0;
  std::vector<std::pair<int, int>> sizes;
  form.EmbedInto(host.id(), 160, 120);
  form.OnHostDestroyed([&] { ++gone; });
  form.OnHostResized([&](int w, int h) { sizes.emplace_back(w, h); });
  const HWND hwnd = Handle(form);
  EXPECT_EQ(GetParent(hwnd), host.hwnd());
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD, 0);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(form.ClientGeometry(), (Rect{0, 0, 160, 120}));
  // What it presents shows in the host's area. (A host of another process
  // is what the saver's preview has; Wine shows such a child nowhere, so
  // the host here is this process's own.)
  Surface shown = Quarters(160, 120);
  form.Present(shown);
  Pump();
  // The pixels are read through the host's window, not the form's, so the child must really lie in
  // the host's area.
  EXPECT_EQ(ScreenPixel(host.hwnd(), 5, 5), 0xFF0000u);
  EXPECT_EQ(ScreenPixel(host.hwnd(), 155, 115), 0xFFFF00u);

  // The position of 0, 0 is ignored because of SWP_NOMOVE; only the size changes.
  SetWindowPos(host.hwnd(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(PumpUntil([&] { return !sizes.empty(); }));
  EXPECT_EQ(sizes.back(), std::make_pair(200, 150));
  // The handler above merely records the new size, and the form is given it here.
  form.ResizeEmbedded(200, 150);
  EXPECT_EQ(form.ClientGeometry(), (Rect{0, 0, 200, 150}));

  // The system destroys child windows together with their parent, so the form loses its window
  // without asking for it. The handler must hear of it once, and the id becomes 0.
  host.Destroy();
  EXPECT_TRUE(PumpUntil([&] { return gone > 0; }));
  Pump();
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(form.NativeId(), 0);
  Surface late = Quarters(4, 4);
  form.Present(late);  // nothing is left to draw in, and nothing fails
}

TEST_F(FormTest, ForeignViewDrawsIntoAWindowItDoesNotOwnAndSeesItGo) {
  HostWindow host(64, 48);
  Pump();
  int gone = 0;
  {
    platform::ForeignView view(platform_, host.id());
    // The host is no form of the platform, so the one window counted is the view.
    EXPECT_EQ(platform_.OpenWindows(), 1) << "a view drawn in keeps the program running";
    EXPECT_EQ(view.Size(), (Rect{0, 0, 64, 48}));
    view.OnDestroyed([&] { ++gone; });
    Surface image = Quarters(64, 48);
    view.Present(image);
    EXPECT_EQ(ScreenPixel(host.hwnd(), 2, 2), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(host.hwnd(), 60, 40), 0xFFFF00u);
    host.Destroy();
    EXPECT_TRUE(PumpUntil([&] { return gone > 0; }));
    // The view outlives the window it draws in, and from then on has no size to give.
    EXPECT_FALSE(view.Size().has_value());
  }
  // The count falls back once the view has left its scope.
  EXPECT_EQ(platform_.OpenWindows(), 0);
}

TEST_F(FormTest, ForeignWindowSizeNamesOnlyRealWindowsThatAreNotTheDesktop) {
  HostWindow host(90, 70);
  EXPECT_EQ(platform::ForeignWindowSize(platform_, host.id()), (Rect{0, 0, 90, 70}));
  EXPECT_FALSE(platform::ForeignWindowSize(platform_, 0).has_value());
  EXPECT_FALSE(platform::ForeignWindowSize(platform_, platform::RootWindowId(platform_)));
  // Kept before the host is destroyed, because afterwards id() would give 0 and the check would
  // only repeat the one above.
  const intptr_t gone = host.id();
  host.Destroy();
  EXPECT_FALSE(platform::ForeignWindowSize(platform_, gone).has_value());
  EXPECT_EQ(platform::RootWindowId(platform_), 0) << "the desktop is no saver's to draw over";
  const Rect primary = platform::PrimaryScreenGeometry(platform_);
  EXPECT_EQ(primary.width, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(primary.height, GetSystemMetrics(SM_CYSCREEN));
}

}  // namespace
}  // namespace vx::testing
