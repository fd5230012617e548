// The test backend's windows: nothing is shown, everything is recorded, and
// time passes only when the test says so. A test drives a window the way a
// person would through the records (Click, Key, Close) and reads back what
// it would show (the presented surface, captions, geometry, controls).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/forms.h"
#include "platform/window/window_system.h"

namespace vx::platform {

class NullWindowSystem;

class NullControl : public ControlPeer {
 public:
  NullControl(ControlKind kind, NullControl* container, Rect rect, std::string caption,
              ControlEvents& events)
      : kind(kind), container(container), rect(rect), caption(std::move(caption)),
        events_(events) {}

  void SetEnabled(bool on) override { enabled = on; }
  void SetVisible(bool on) override { visible = on; }
  void SetTooltip(const std::string& text) override { tooltip = text; }
  void SetFocus() override;
  bool HasFocus() const override;
  Rect Geometry() const override { return rect; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetChecked(bool on) override { checked = on; }
  void AddItem(const std::string& text) override { items.push_back(text); }
  void SetListIndex(int index) override { listIndex = index; }
  void SetRange(int min, int max) override { range = {min, max}; }
  void SetPosition(int value) override { position = value; }
  void SetSteps(int small, int large) override { steps = {small, large}; }
  void SetPicture(const Picture& shown, bool autoSize) override;
  void SetDefault(bool on) override { isDefault = on; }
  void SetText(const std::string& value) override { text = value; }
  std::string Text() const override { return text; }

  // What a person does: a click (a button pressed, an option chosen, a box
  // ticked or cleared), a list entry or a scroll position chosen, text typed.
  // A disabled or hidden control takes none of it.
  void Click();
  void Choose(int value);
  void Type(const std::string& value) { text = value; }
  bool Usable() const;

  ControlKind kind;
  NullControl* container;
  Rect rect;
  std::string caption;
  bool enabled = true;
  bool visible = true;
  std::string tooltip;
  bool checked = false;
  std::vector<std::string> items;
  int listIndex = -1;
  std::pair<int, int> range{0, 0};
  int position = 0;
  std::pair<int, int> steps{1, 1};
  Picture picture;
  bool isDefault = false;
  std::string text;
  class NullWindow* window = nullptr;

 private:
  ControlEvents& events_;
};

class NullWindow : public NativeWindow {
 public:
  NullWindow(NullWindowSystem& system, FormKind kind, WindowEvents& events);
  ~NullWindow() override;

  void Show() override;
  void Hide() override { visible = false; }
  bool Visible() const override { return visible; }
  void SetCaption(const std::string& text) override { caption = text; }
  void SetClientSize(int width, int height) override;
  void Move(int left, int top) override;
  Rect ClientGeometry() const override { return client; }
  Rect FrameGeometry() const override { return client; }
  void MoveFrame(int left, int top) override { Move(left, top); }
  void SetTopmost() override { topmost = true; }
  void SetCloseBox(bool on) override { closeBox = on; }
  void SetKeysFirst(bool on) override { keysFirst = on; }
  void SetMonitor(int index) override { monitor = index; }
  intptr_t NativeId() const override { return id; }
  void Present(Surface& image) override;
  void EmbedInto(intptr_t hostWindow, int width, int height) override;
  void ResizeEmbedded(int width, int height) override;
  std::unique_ptr<ControlPeer> AddControl(ControlKind kind, ControlPeer* container,
                                          const Rect& rect, const std::string& text,
                                          Alignment alignment, ControlEvents& events) override;

  // What a person or the window system does to the window. The end of the
  // program reached by a handler comes out of these as EndOfProgram.
  void Click(int x, int y);
  void DoubleClick();
  void Key(int keyCode, int charCode = 0);
  void Close();
  void HostGone();
  void HostResized(int width, int height);

  // The control of the caption (a frame, option, check box, label or
  // button), or the n-th control of the kind; null when there is none.
  NullControl* Find(const std::string& text) const;
  NullControl* Find(ControlKind kind, int n = 0) const;

  FormKind kind;
  intptr_t id;
  bool visible = false;
  int shows = 0;
  bool active = false;
  std::string caption;
  Rect client{0, 0, 320, 240};
  bool topmost = false;
  bool closeBox = true;
  bool keysFirst = false;
  int monitor = 0;
  intptr_t host = 0;
  // The surface last presented, and the rectangles each Present sent.
  Surface* presented = nullptr;
  std::vector<std::vector<Rect>> presents;
  std::vector<NullControl*> controls;
  NullControl* focus = nullptr;
  NullWindowSystem& system() const { return system_; }

 private:
  NullWindowSystem& system_;
  WindowEvents& events_;
};

class NullView : public NativeView {
 public:
  NullView(NullWindowSystem& system, intptr_t window, ViewEvents& events);
  ~NullView() override;
  std::optional<Rect> Size() const override;
  void Present(Surface& image) override;
  void Clear() override { cleared = true; }

  void Destroyed();
  void Resized(int width, int height);

  intptr_t window;
  Surface* presented = nullptr;
  int presents = 0;
  bool cleared = false;

 private:
  NullWindowSystem& system_;
  ViewEvents& events_;
};

class NullWindowSystem : public WindowSystem {
 public:
  std::unique_ptr<NativeWindow> CreateWindow(FormKind kind, WindowEvents& events) override;
  std::unique_ptr<NativeView> CreateView(intptr_t window, ViewEvents& events) override;
  std::unique_ptr<NativeView> CreateBackground(int index, ViewEvents& events) override;
  TimerId StartTimer(int milliseconds, std::function<void()> tick) override;
  void StopTimer(TimerId id) override;
  Rect PrimaryScreen() override { return screen; }
  void SetCursorVisible(bool visible) override { cursorVisible = visible; }
  std::optional<Rect> ForeignWindowSize(intptr_t window) override;
  intptr_t RootWindow() override { return rootWindow; }

  // Moves the clock on, running every tick that falls due on the way, in
  // time order.
  void Advance(int milliseconds);
  // Runs after each event a test delivers: the platform throws the end of
  // the program its handlers reached.
  std::function<void()> afterEvent;
  void Delivered() {
    if (afterEvent) afterEvent();
  }
  int64_t Now() const { return now_; }
  int RunningTimers() const { return static_cast<int>(timers_.size()); }

  // The windows made, in the order they were made, while they exist.
  std::vector<NullWindow*> windows;
  std::vector<NullView*> views;
  // The null window of a form; throws std::logic_error for another backend's.
  static NullWindow& Of(const Form& form);

  // Foreign windows: the ids of other programs' windows and their sizes.
  std::map<intptr_t, Rect> foreignWindows;
  // The desktop's background of each monitor, where the system offers one
  // (none by default); a background view's window id is -1 - its index.
  std::vector<Rect> backgrounds;
  intptr_t rootWindow = 1;
  Rect screen{0, 0, 1024, 768};
  bool cursorVisible = true;
  intptr_t nextId = 0x400001;

 private:
  struct Running {
    int period;
    int64_t due;
    std::function<void()> tick;
    bool ticking = false;
  };
  std::map<TimerId, Running> timers_;
  TimerId nextTimer_ = 1;
  int64_t now_ = 0;
};

}  // namespace vx::platform
