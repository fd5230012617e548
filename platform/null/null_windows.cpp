/*
 * Simulates a desktop in memory. A test's action on a control, window or view calls the program's
 * event handler and then Delivered, whose hook can throw the end of the program outside the
 * handler. Windows and views enter themselves in the system's lists when made and leave them when
 * destroyed, so the system must outlive them. Timers run inside Advance, on the test's own thread,
 * and each tick is followed by Delivered as well.
 */
#include "platform/null/null_windows.h"

#include <algorithm>
#include <stdexcept>

#include "platform/window/form_core.h"

namespace vx::platform {

// --- Controls ------------------------------------------------------------------------

void NullControl::SetFocus() {
  if (window != nullptr) window->focus = this;
}

bool NullControl::HasFocus() const { return window != nullptr && window->focus == this; }

void NullControl::SetPicture(const Picture& shown, bool autoSize) {
  picture = shown;
  // An empty picture leaves the size alone. Otherwise the border adds 2 pixels on each side, so a
  // 100 by 50 picture gives 104 by 54.
  if (autoSize && !shown.Empty()) {
    constexpr int kBorder = 2 * 2;
    rect.width = shown.Width() + kBorder;
    rect.height = shown.Height() + kBorder;
  }
}

// Walks from the control out through its containers, since one disabled or hidden frame blocks
// everything inside it, and then asks whether the window itself is visible.
bool NullControl::Usable() const {
  for (const NullControl* c = this; c != nullptr; c = c->container) {
    if (!c->enabled || !c->visible) return false;
  }
  return window == nullptr || window->visible;
}

void NullControl::Click() {
  if (!Usable()) throw std::logic_error("'" + caption + "' cannot be clicked now");
  // Fetched ahead of the event, so that the Delivered call at the end does not read this control
  // again after the handler has run.
  NullWindowSystem& system = window->system();
  switch (kind) {
    case ControlKind::kOption:
      events_.UserChanged(1);
      break;
    case ControlKind::kCheck:
      // Sends the state the click asks for, 0 for a ticked box and 1 for a cleared one. The click
      // itself leaves checked as it is.
      events_.UserChanged(checked ? 0 : 1);
      break;
    case ControlKind::kButton:
      events_.UserChanged(0);
      break;
    default:
      throw std::logic_error("nothing happens when this control is clicked");
  }
  system.Delivered();
}

void NullControl::Choose(int value) {
  if (!Usable()) throw std::logic_error("the control cannot be used now");
  events_.UserChanged(value);
  window->system().Delivered();
}

// --- Windows -------------------------------------------------------------------------

NullWindow::NullWindow(NullWindowSystem& system, FormKind kind, WindowEvents& events)
    : kind(kind), id(system.nextId++), system_(system), events_(events) {
  system_.windows.push_back(this);
}

NullWindow::~NullWindow() { std::erase(system_.windows, this); }

void NullWindow::Show() {
  // shows is counted up here whatever the kind, and a Hide in between does not reset it.
  const bool first = shows++ == 0;
  visible = true;
  if (kind == FormKind::kDialog) {
    // Showing a dialog takes the active mark from the other windows first, so that at most this
    // one holds it when Activated runs.
    for (NullWindow* other : system_.windows) other->active = false;
    active = true;
    events_.Activated();
  }
  // A dialog reports Shown at each Show, after Activated; another form does so the first time
  // only. Shown twice, a dialog sends two events and a plain form one.
  if (first || kind == FormKind::kDialog) events_.Shown();
}

void NullWindow::Click(int x, int y) {
  events_.Clicked(x, y);
  system_.Delivered();
}

void NullWindow::DoubleClick() {
  events_.DoubleClicked();
  system_.Delivered();
}

void NullWindow::Key(int keyCode, int charCode) {
  events_.KeyDown(keyCode, charCode);
  system_.Delivered();
}

void NullWindow::Close() {
  events_.CloseRequested();
  system_.Delivered();
}

void NullWindow::HostGone() {
  events_.HostDestroyed();
  system_.Delivered();
}

void NullWindow::HostResized(int width, int height) {
  events_.HostResized(width, height);
  system_.Delivered();
}

void NullWindow::SetClientSize(int width, int height) {
  client.width = width;
  client.height = height;
}

void NullWindow::Move(int left, int top) {
  client.x = left;
  client.y = top;
}

void NullWindow::Present(Surface& image) {
  // The damage is taken even when the next line replaces it. A surface other than the last one,
  // told apart by address, is recorded as its whole bounds, because nothing of it has been
  // presented yet.
  std::vector<Rect> damage = image.TakeDamage();
  if (presented != &image) damage = {image.Bounds()};
  presented = &image;
  presents.push_back(std::move(damage));
}

void NullWindow::EmbedInto(intptr_t hostWindow, int width, int height) {
  host = hostWindow;
  client = {0, 0, width, height};
  visible = true;
}

void NullWindow::ResizeEmbedded(int width, int height) { client = {0, 0, width, height}; }

std::unique_ptr<ControlPeer> NullWindow::AddControl(ControlKind kind, ControlPeer* container,
                                                    const Rect& rect, const std::string& text,
                                                    Alignment, ControlEvents& events) {
  // The container must be null or a control of this backend, as the cast does not check it. The
  // caller owns the new control; controls keeps a plain pointer in the order of adding, which both
  // Find methods rely on.
  auto control = std::make_unique<NullControl>(kind, static_cast<NullControl*>(container), rect,
                                               text, events);
  control->window = this;
  controls.push_back(control.get());
  return control;
}

NullControl* NullWindow::Find(const std::string& text) const {
  for (NullControl* control : controls) {
    if (control->caption == text) return control;
  }
  return nullptr;
}

NullControl* NullWindow::Find(ControlKind kind, int n) const {
  for (NullControl* control : controls) {
    // n counts down on controls of the right kind alone, because the test of the kind comes first.
    // With n = 1 the first match is passed over and the second returned.
    if (control->kind == kind && n-- == 0) return control;
  }
  return nullptr;
}

// --- Foreign windows -----------------------------------------------------------------

NullView::NullView(NullWindowSystem& system, intptr_t window, ViewEvents& events)
    : window(window), system_(system), events_(events) {
  system_.views.push_back(this);
}

NullView::~NullView() { std::erase(system_.views, this); }

void NullView::Destroyed() {
  events_.Destroyed();
  system_.Delivered();
}

void NullView::Resized(int width, int height) {
  events_.Resized(width, height);
  system_.Delivered();
}

std::optional<Rect> NullView::Size() const { return system_.ForeignWindowSize(window); }

void NullView::Present(Surface& image) {
  // The damaged rectangles are dropped, since a view records just the last surface and the number
  // of presents.
  image.TakeDamage();
  presented = &image;
  ++presents;
}

// --- The system ----------------------------------------------------------------------

std::unique_ptr<NativeWindow> NullWindowSystem::CreateWindow(FormKind kind, WindowEvents& events) {
  return std::make_unique<NullWindow>(*this, kind, events);
}

std::unique_ptr<NativeView> NullWindowSystem::CreateView(intptr_t window, ViewEvents& events) {
  // The root window is accepted even without an entry in foreignWindows; its Size is then empty.
  if (!ForeignWindowSize(window) && window != rootWindow) return nullptr;
  return std::make_unique<NullView>(*this, window, events);
}

std::unique_ptr<NativeView> NullWindowSystem::CreateBackground(int index, ViewEvents& events) {
  if (index < 0 || static_cast<size_t>(index) >= backgrounds.size()) return nullptr;
  const intptr_t id = -1 - index;
  const Rect& monitor = backgrounds[static_cast<size_t>(index)];
  // Entered as a foreign window so that the view's Size finds it. The monitor's offset is dropped:
  // one at 800, 0 still gives a rectangle starting at 0, 0.
  foreignWindows[id] = {0, 0, monitor.width, monitor.height};
  return std::make_unique<NullView>(*this, id, events);
}

std::optional<Rect> NullWindowSystem::ForeignWindowSize(intptr_t window) {
  auto found = foreignWindows.find(window);
  if (found == foreignWindows.end()) return std::nullopt;
  return found->second;
}

WindowSystem::TimerId NullWindowSystem::StartTimer(int milliseconds, std::function<void()> tick) {
  const TimerId id = nextTimer_++;
  timers_[id] = {milliseconds, now_ + milliseconds, std::move(tick)};
  return id;
}

void NullWindowSystem::StopTimer(TimerId id) { timers_.erase(id); }

// Runs one tick per round and searches again, since a tick can change the set of timers. With A of
// 30 ms started before B of 20 ms, Advance(60) from 0 runs B at 20, A at 30, B at 40, then A and B
// at 60. A tick due exactly at the end still runs.
void NullWindowSystem::Advance(int milliseconds) {
  const int64_t end = now_ + milliseconds;
  for (;;) {
    // The next tick due, in time order, ties in the order the timers started.
    auto next = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      // A timer whose tick is still running is passed over, so a tick that itself calls Advance
      // does not enter itself again.
      if (it->second.ticking || it->second.due > end) continue;
      if (next == timers_.end() || it->second.due < next->second.due) next = it;
    }
    if (next == timers_.end()) break;
    const TimerId id = next->first;
    now_ = next->second.due;
    // Counted from the due time, so the ticks stay on multiples of the period after the start.
    next->second.due += next->second.period;
    next->second.ticking = true;
    // The tick may stop this timer or others, or start new ones.
    std::function<void()> tick = next->second.tick;
    tick();
    // Looked up again by id, because the iterator is no longer valid if the tick stopped this
    // timer.
    auto still = timers_.find(id);
    if (still != timers_.end()) still->second.ticking = false;
    Delivered();
  }
  now_ = end;
}

NullWindow& NullWindowSystem::Of(const Form& form) {
  auto* window = dynamic_cast<NullWindow*>(&NativeOf(form));
  if (window == nullptr) throw std::logic_error("not a window of the test backend");
  return *window;
}

}  // namespace vx::platform
