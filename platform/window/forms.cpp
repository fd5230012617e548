// The window core: what forms, timers and foreign windows do on every
// system. The backend's WindowSystem only shows it.
#include "platform/window/forms.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <utility>
#include <vector>

#include "platform/window/form_core.h"

namespace vx::platform {

namespace {

// Timers tick at most this often, as the system timers the program was
// made for do.
constexpr int kShortestInterval = 10;

}  // namespace

// --- Running handlers ------------------------------------------------------------

void Platform::RunHandler(const std::function<void()>& handler) {
  try {
    Deliver(handler);
  } catch (const std::exception& error) {
    // The procedures guard the steps they can fail at; what still reaches
    // here is a fault of the program, said where someone can read it.
    std::fprintf(stderr, "vexlar: %s\n", error.what());
  }
}

void Platform::WindowUnloaded() {
  // Counts down once for each form unloaded. With two open, the first leaves 1 and the second
  // reaches 0, which ends the program.
  if (--openWindows_ == 0) End();
}

// --- Timers ----------------------------------------------------------------------

struct Timer::Impl {
  FormImpl* form = nullptr;
  Platform& platform;
  // Kept apart from form because a null form has two meanings: a timer that never had a window,
  // which may run, and one whose window has gone, which may not.
  bool ownWindow;  // false: the timer belongs to no window
  std::function<void()> tick;
  int interval = 0;
  bool enabled = false;
  // The interval actually in force, after the lower limit is applied, so it can differ from
  // interval.
  int running = 0;  // the interval it runs at, 0 when stopped
  // Meaningful only while running is not 0.
  WindowSystem::TimerId id = 0;

  Impl(Platform& platform, FormImpl* form, std::function<void()> tick)
      : form(form), platform(platform), ownWindow(form != nullptr), tick(std::move(tick)) {}

  bool ShouldRun() const;
  // Its window went: it never runs again.
  void Orphan() {
    // Cleared first, so that ShouldRun says no and Apply stops the system timer.
    form = nullptr;
    Apply();
  }

  void Apply() {
    // An interval of 3 runs at 10, while Interval() still answers 3.
    const int wanted = ShouldRun() ? std::max(interval, kShortestInterval) : 0;
    // Nothing to change leaves the current period undisturbed, so Apply may be called after any
    // change of state.
    if (wanted == running) return;
    // The old timer must stop before id is overwritten, or nothing could stop it later.
    if (running != 0) platform.Windows().StopTimer(id);
    running = wanted;
    if (running == 0) return;
    // A new interval starts a new period, as the system timers do.
    id = platform.Windows().StartTimer(running, [this] { platform.RunHandler(tick); });
  }
};

bool Timer::Impl::ShouldRun() const {
  // An enabled timer with interval 0 stays still but keeps its setting, and starts once it gets a
  // positive interval.
  if (!enabled || interval <= 0) return false;
  if (!ownWindow) return true;
  // Loaded is what counts, not visible: the timers of a hidden form go on ticking.
  return form != nullptr && form->loaded;
}

// --- Forms -----------------------------------------------------------------------

Form::Form(Platform& platform, FormKind kind)
    : platform_(platform), impl_(std::make_unique<FormImpl>(*this, kind)) {}

Form::~Form() {
  // Its timers stop with it, and a window that goes while loaded (at the
  // program's end) no longer counts.
  for (Timer::Impl* timer : impl_->timers) timer->Orphan();
  // Neither the query nor the unload handler runs on this path.
  if (impl_->loaded) platform_.WindowDestroyed();
}

void Form::OnLoad(std::function<void()> handler) { impl_->load = std::move(handler); }
void Form::OnActivate(std::function<void()> handler) { impl_->activate = std::move(handler); }
void Form::OnQueryUnload(std::function<bool()> handler) {
  impl_->queryUnload = std::move(handler);
}
void Form::OnUnload(std::function<void()> handler) { impl_->unload = std::move(handler); }
void Form::OnClick(std::function<void(int, int)> handler) { impl_->click = std::move(handler); }
void Form::OnDoubleClick(std::function<void()> handler) {
  impl_->doubleClick = std::move(handler);
}
void Form::OnKeyDown(std::function<void(int)> handler) { impl_->keyDown = std::move(handler); }
void Form::OnKeyPress(std::function<void(int)> handler) { impl_->keyPress = std::move(handler); }

void Form::Load() {
  if (impl_->loaded) return;
  // Set before the load handler runs, so a handler that calls Show or Load on its own form does
  // not load it again.
  impl_->loaded = true;
  platform_.WindowOpened();
  // Timers enabled before the load start only now, because ShouldRun needs the loaded flag.
  impl_->ApplyTimers();
  // Called directly, not through RunHandler, so an exception from the handler reaches whoever
  // called Load or Show.
  if (impl_->load) impl_->load();
}

bool Form::Loaded() const { return impl_->loaded; }

void Form::Show() {
  Load();
  // The load handler may have unloaded the form; its window then must not appear.
  if (impl_->loaded) impl_->native->Show();
}

// The form stays loaded: its timers run on and it still counts as open.
void Form::Hide() { impl_->native->Hide(); }
bool Form::Visible() const { return impl_->native->Visible(); }

void Form::Unload() {
  if (!impl_->loaded) return;
  // A false answer keeps the form open; nothing has been changed up to here.
  if (impl_->queryUnload && !impl_->queryUnload()) return;
  if (impl_->unload) impl_->unload();
  // The unload handler may have ended the program, or unloaded the window
  // itself.
  if (!impl_->loaded) return;
  // Cleared before ApplyTimers, which stops the form's timers only because they find it no longer
  // loaded.
  impl_->loaded = false;
  impl_->ApplyTimers();
  impl_->native->Hide();
  // Last, because it may end the program; by now the timers are stopped and the window is hidden.
  platform_.WindowUnloaded();
}

void Form::SetCaption(const std::string& caption) {
  impl_->caption = caption;
  impl_->native->SetCaption(caption);
}

std::string Form::Caption() const { return impl_->caption; }
void Form::SetClientSize(int width, int height) { impl_->native->SetClientSize(width, height); }
void Form::Move(int left, int top) { impl_->native->Move(left, top); }
Rect Form::ClientGeometry() const { return impl_->native->ClientGeometry(); }
Rect Form::FrameGeometry() const { return impl_->native->FrameGeometry(); }
void Form::MoveFrame(int left, int top) { impl_->native->MoveFrame(left, top); }
void Form::SetTopmost() { impl_->native->SetTopmost(); }

void Form::SetCloseBox(bool on) {
  // Kept as well as passed on: CloseRequested reads it and ignores a request while it is off.
  impl_->closeBox = on;
  impl_->native->SetCloseBox(on);
}

void Form::SetKeysFirst(bool on) { impl_->native->SetKeysFirst(on); }

void Form::OnceShown(std::function<void()> action) {
  // Actions run in the order they were added, once each. Shown takes the whole list out before
  // running it, so an action added by another one waits for the next time.
  impl_->onceShown.push_back(std::move(action));
}

intptr_t Form::NativeId() const { return impl_->native->NativeId(); }
void Form::SetMonitor(int index) { impl_->native->SetMonitor(index); }
void Form::Present(Surface& image) { impl_->native->Present(image); }

void Form::EmbedInto(intptr_t hostWindow, int width, int height) {
  impl_->native->EmbedInto(hostWindow, width, height);
}

void Form::ResizeEmbedded(int width, int height) { impl_->native->ResizeEmbedded(width, height); }

void Form::OnHostDestroyed(std::function<void()> action) {
  impl_->hostDestroyed = std::move(action);
}

void Form::OnHostResized(std::function<void(int, int)> action) {
  impl_->hostResized = std::move(action);
}

void FormImpl::ApplyTimers() {
  for (Timer::Impl* timer : timers) timer->Apply();
}

Timer::Timer(Form& owner, std::function<void()> onTick)
    : impl_(std::make_unique<Impl>(owner.platform(), owner.impl_.get(), std::move(onTick))) {
  // The form holds a plain pointer. A timer that goes first removes itself from the list; a form
  // that goes first orphans the timer.
  owner.impl_->timers.push_back(impl_.get());
}

// Without a form it needs no loaded window: being enabled with a positive interval is enough.
Timer::Timer(Platform& platform, std::function<void()> onTick)
    : impl_(std::make_unique<Impl>(platform, nullptr, std::move(onTick))) {}

Timer::~Timer() {
  // The system timer's callback holds a pointer to this record, so it has to stop before the
  // record is freed.
  if (impl_->running != 0) impl_->platform.Windows().StopTimer(impl_->id);
  if (impl_->form != nullptr) std::erase(impl_->form->timers, impl_.get());
}

void Timer::SetInterval(int milliseconds) {
  // A negative interval becomes 0, which stops the timer.
  impl_->interval = std::max(0, milliseconds);
  // A changed interval restarts the period.
  if (impl_->running != 0 && impl_->ShouldRun()) {
    impl_->platform.Windows().StopTimer(impl_->id);
    // Marks it stopped so that Apply starts it afresh. Going from 3 to 7 gives 10 both times, and
    // Apply alone would see no difference and let the old period run on.
    impl_->running = 0;
  }
  impl_->Apply();
}

int Timer::Interval() const { return impl_->interval; }

void Timer::SetEnabled(bool enabled) {
  // Enabling a timer that already runs does not restart its period.
  impl_->enabled = enabled;
  impl_->Apply();
}

bool Timer::Enabled() const { return impl_->enabled; }

// --- Foreign windows -------------------------------------------------------------

struct ForeignView::Impl : ViewEvents {
  Impl(Platform& platform, intptr_t window)
      : platform(platform), native(platform.Windows().CreateView(window, *this)) {
    // Reported only once the native view exists. If creating it throws, the destructor never runs,
    // and its WindowDestroyed would be missing.
    platform.WindowOpened();
  }
  Impl(Platform& platform, Background background)
      : platform(platform), native(platform.Windows().CreateBackground(background.monitor, *this)) {
    platform.WindowOpened();
  }

  void Destroyed() override {
    if (destroyed) platform.RunHandler(destroyed);
  }
  void Resized(int width, int height) override {
    if (resized) platform.RunHandler([&] { resized(width, height); });
  }

  Platform& platform;
  std::unique_ptr<NativeView> native;
  std::function<void()> destroyed;
  std::function<void(int, int)> resized;
};

ForeignView::ForeignView(Platform& platform, intptr_t window)
    : impl_(std::make_unique<Impl>(platform, window)) {}

ForeignView::ForeignView(Platform& platform, Background background)
    : impl_(std::make_unique<Impl>(platform, background)) {}

ForeignView::~ForeignView() {
  if (impl_->native) impl_->native->Clear();
  // The counterpart of WindowOpened in both Impl constructors. Like a form destroyed while loaded,
  // a view does not go through WindowUnloaded, which is where the program is ended.
  impl_->platform.WindowDestroyed();
}

std::optional<Rect> ForeignView::Size() const {
  if (!impl_->native) return std::nullopt;
  return impl_->native->Size();
}

void ForeignView::Present(Surface& image) {
  if (impl_->native) impl_->native->Present(image);
}

void ForeignView::OnDestroyed(std::function<void()> action) {
  impl_->destroyed = std::move(action);
}

void ForeignView::OnResized(std::function<void(int, int)> action) {
  impl_->resized = std::move(action);
}

// --- The screen ------------------------------------------------------------------

intptr_t RootWindowId(Platform& platform) { return platform.Windows().RootWindow(); }

Rect PrimaryScreenGeometry(Platform& platform) { return platform.Windows().PrimaryScreen(); }

int ShowCursor(Platform& platform, bool show) {
  const int before = platform.cursorCount;
  const int after = before + (show ? 1 : -1);
  platform.cursorCount = after;
  // The cursor shows while the count is 0 or more, and the system is told only when the count
  // crosses that line. From 0, two hides give -1 and -2 and only the first hides it; two shows
  // give -1 and 0 and only the second brings it back.
  if (before >= 0 && after < 0) platform.Windows().SetCursorVisible(false);
  if (before < 0 && after >= 0) platform.Windows().SetCursorVisible(true);
  return after;
}

std::optional<Rect> ForeignWindowSize(Platform& platform, intptr_t window) {
  return platform.Windows().ForeignWindowSize(window);
}

}  // namespace vx::platform
