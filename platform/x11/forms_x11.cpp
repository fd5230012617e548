// The window toolkit on Qt: forms, timers and labels.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/forms.h"
#include "platform/x11/forms_x11.h"
#include "platform/x11/host_watch.h"
#include "platform/x11/presenter.h"

#include <xcb/xcb.h>

namespace vx::platform {

namespace {

// Timers tick at most this often, as the system timers the program was
// made for do.
constexpr int kShortestInterval = 10;

Qt::WindowFlags FlagsFor(FormKind kind) {
  switch (kind) {
    case FormKind::kFullScreen:
      return Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
             Qt::WindowStaysOnTopHint;
    case FormKind::kEmbedded:
      return Qt::Window | Qt::FramelessWindowHint;
    case FormKind::kDialog:
      break;
  }
  return Qt::Window | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
         Qt::CustomizeWindowHint;
}

}  // namespace

class FormWidget : public QWidget {
 public:
  explicit FormWidget(FormImpl* impl) : QWidget(nullptr, FlagsFor(impl->kind)), impl_(impl) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    if (impl->nativePaint) setAttribute(Qt::WA_PaintOnScreen);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    if (impl->kind != FormKind::kDialog) {
      palette.setColor(QPalette::Window, Qt::black);
      setPalette(palette);
    }
  }

 protected:
  QPaintEngine* paintEngine() const override {
    return impl_->nativePaint ? nullptr : QWidget::paintEngine();
  }

  void paintEvent(QPaintEvent* event) override {
    if (impl_->nativePaint) {
      if (Presenter* presenter = impl_->EnsurePresenter()) {
        static const Surface kNothing;
        presenter->Put(impl_->presented ? *impl_->presented : kNothing,
                       impl_->DevicePixels(event->region()));
      }
      return;
    }
    QPainter painter(this);
    const Surface* shown = impl_->presented;
    if (shown == nullptr || shown->Empty()) {
      painter.fillRect(event->rect(), palette().color(QPalette::Window));
      return;
    }
    QImage image(reinterpret_cast<const uchar*>(shown->Bits()), shown->Width(), shown->Height(),
                 shown->Width() * 4, QImage::Format_RGB32);
    const qreal ratio = devicePixelRatioF();
    image.setDevicePixelRatio(ratio);
    const QRectF inside(QPointF(0, 0), QSizeF(image.size()) / ratio);
    for (const QRect& rect : event->region()) {
      // Only what lies beyond the surface needs the window's colour.
      const QRectF drawn = inside.intersected(rect);
      if (drawn != QRectF(rect)) painter.fillRect(rect, palette().color(QPalette::Window));
      if (drawn.isEmpty()) continue;
      painter.drawImage(drawn, image,
                        QRectF(drawn.topLeft() * ratio, drawn.size() * ratio));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = true;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) impl_->x11.RunHandler([this] { impl_->owner->OnClick(); });
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    impl_->x11.RunHandler([this] { impl_->owner->OnDoubleClick(); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (previewed_.Is(event)) return;  // the key preview has had it already
    RunKeyHandlers(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // The window manager's close box asks like any other close request; a
    // window without one is left only through its own controls.
    event->ignore();
    if (impl_->closeBox) impl_->x11.RunHandler([this] { impl_->owner->Unload(); });
  }
  bool event(QEvent* event) override {
    // The native window exists once the widget is shown; its own events tell
    // when it has been placed, and it sees each key before any control does.
    if (event->type() == QEvent::Show && windowHandle() != nullptr) {
      windowHandle()->installEventFilter(this);
    }
    if (event->type() == QEvent::WindowActivate && impl_->loaded) {
      impl_->x11.RunHandler([this] { impl_->owner->OnActivate(); });
    }
    return QWidget::event(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != windowHandle()) return false;
    if (event->type() == QEvent::Expose && windowHandle()->isExposed() &&
        !impl_->onceShown.empty()) {
      auto actions = std::exchange(impl_->onceShown, {});
      for (const auto& action : actions) impl_->x11.RunHandler(action);
    }
    if (event->type() == QEvent::KeyPress && impl_->keysFirst && impl_->loaded) {
      auto* key = static_cast<QKeyEvent*>(event);
      previewed_ = {key, key->timestamp(), key->key()};
      RunKeyHandlers(key);
      // A window its key handler put away takes no more of that key.
      if (!impl_->loaded || !isVisible()) return true;
    }
    return false;
  }

 private:
  // The key event the preview handled; the same event reaching the window
  // itself afterwards (no control wanted it) is not handled again.
  struct KeyMark {
    const QKeyEvent* event = nullptr;
    quint64 time = 0;
    int key = 0;
    bool Is(const QKeyEvent* other) const {
      return other == event && other->timestamp() == time && other->key() == key;
    }
  };

  void RunKeyHandlers(QKeyEvent* event) {
    impl_->x11.RunHandler([this, event] {
      impl_->owner->OnKeyDown(event->key());
      QString text = event->text();
      if (!text.isEmpty() && impl_->owner->Loaded()) {
        impl_->owner->OnKeyPress(text.at(0).unicode());
      }
    });
  }

  FormImpl* impl_;
  bool pressed_ = false;
  KeyMark previewed_;
};

struct TimerImpl {
  QTimer timer;
  FormImpl* form = nullptr;
  bool ownWindow = true;  // false: the timer belongs to no window
  int interval = 0;
  bool enabled = false;

  void Apply() {
    if (enabled && interval > 0 && (!ownWindow || form->loaded)) {
      timer.start(std::max(interval, kShortestInterval));
    } else {
      timer.stop();
    }
  }
};

FormImpl::FormImpl(Form* owner, X11Platform& x11, FormKind kind)
    : owner(owner), x11(x11), kind(kind) {
  nativePaint = kind == FormKind::kFullScreen && ToolkitConnection() != nullptr;
  widget = new FormWidget(this);
  x11.forms.push_back(this);
}

Presenter* FormImpl::EnsurePresenter() {
  if (!presenter && widget->testAttribute(Qt::WA_WState_Created)) {
    presenter = std::make_unique<Presenter>(ToolkitConnection(),
                                            static_cast<xcb_window_t>(widget->winId()));
  }
  return presenter && presenter->Usable() ? presenter.get() : nullptr;
}

std::vector<Rect> FormImpl::DevicePixels(const QRegion& region) const {
  const qreal ratio = widget->devicePixelRatioF();
  std::vector<Rect> rects;
  for (const QRect& r : region) {
    const QRect d = QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio)
                        .toAlignedRect();
    rects.push_back({d.x(), d.y(), d.width(), d.height()});
  }
  return rects;
}

FormImpl::~FormImpl() {
  std::erase(x11.forms, this);
  for (TimerImpl* timer : timers) timer->form = nullptr;
  delete widget;
}

void FormImpl::GrabInput(int attemptsLeft) {
  QWindow* window = widget->windowHandle();
  if (!loaded || window == nullptr || !widget->isVisible()) return;
  bool keyboard = window->setKeyboardGrabEnabled(true);
  bool mouse = window->setMouseGrabEnabled(true);
  keyboardGrabbed = keyboard;
  // Another program (a screen locker) may hold the grab; keep trying for a
  // while, and run without it if it never comes free.
  if ((!keyboard || !mouse) && attemptsLeft > 0) {
    QTimer::singleShot(100, widget, [this, attemptsLeft] { GrabInput(attemptsLeft - 1); });
  }
}

std::vector<QWidget*> X11Platform::FullScreenWidgets() const {
  std::vector<QWidget*> widgets;
  for (FormImpl* form : forms) {
    if (form->kind == FormKind::kFullScreen && form->loaded && form->widget->isVisible()) {
      widgets.push_back(form->widget);
    }
  }
  return widgets;
}

void X11Platform::RegrabFullScreen() {
  for (FormImpl* form : forms) {
    if (form->kind == FormKind::kFullScreen) form->GrabInput(10);
  }
}

namespace {

// Hears windows of other programs mapped or restacked on the screen, and
// raises the full-screen windows over them again, as saver frameworks do.
class StackingWatch : public QAbstractNativeEventFilter {
 public:
  explicit StackingWatch(X11Platform& x11) : x11_(x11) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t kind = event->response_type & 0x7f;
    xcb_window_t window = 0;
    if (kind == XCB_MAP_NOTIFY) {
      window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
    } else if (kind == XCB_CONFIGURE_NOTIFY) {
      window = reinterpret_cast<xcb_configure_notify_event_t*>(event)->window;
    } else {
      return false;
    }
    if (Ours(window) || x11_.boxUp) return false;
    for (FormImpl* form : x11_.forms) {
      if (form->kind != FormKind::kFullScreen || !form->loaded || !form->widget->isVisible()) {
        continue;
      }
      // A screen locker (or anyone else) holding the keyboard keeps its
      // windows on top: its prompt must stay visible.
      if (form->keyboardGrabbed) form->widget->raise();
    }
    return false;
  }

 private:
  bool Ours(xcb_window_t window) const {
    for (QWindow* top : QGuiApplication::allWindows()) {
      if (top->handle() != nullptr && static_cast<xcb_window_t>(top->winId()) == window) return true;
    }
    return false;
  }
  X11Platform& x11_;
};

}  // namespace

void X11Platform::KeepFullScreenOnTop() {
  xcb_connection_t* c = ToolkitConnection();
  if (stackingWatch_ != nullptr || c == nullptr) return;
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; it.rem; xcb_screen_next(&it)) {
    ListenTo(c, it.data->root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
  }
  stackingWatch_ = new StackingWatch(*this);
  qApp->installNativeEventFilter(stackingWatch_);
}

void X11Platform::RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EndOfProgram&) {
    heldEnd_ = true;
  } catch (const std::exception&) {
    // A handler's own guards report what it can fail at; anything else must
    // still not unwind through the toolkit.
  }
}

void X11Platform::RethrowHeldEnd() {
  if (std::exchange(heldEnd_, false)) throw EndOfProgram();
}

Form::Form(Platform& platform, FormKind kind)
    : platform_(platform), impl_(std::make_unique<FormImpl>(this, X11(platform), kind)) {}

Form::~Form() {
  if (impl_->loaded) --impl_->x11.loadedForms;
}

namespace {

}  // namespace

void Form::Load() {
  if (impl_->loaded) return;
  impl_->loaded = true;
  ++impl_->x11.loadedForms;
  if (impl_->kind == FormKind::kFullScreen) {
    QRect area;
    if (QScreen* screen = MonitorScreen(impl_->monitor, &area)) {
      impl_->widget->setScreen(screen);
      impl_->widget->setGeometry(area);
    }
  }
  for (TimerImpl* timer : impl_->timers) timer->Apply();
  OnLoad();
}

bool Form::Loaded() const { return impl_->loaded; }

void Form::Show() {
  Load();
  if (!impl_->loaded) return;
  impl_->widget->show();
  if (impl_->kind == FormKind::kDialog) impl_->widget->activateWindow();
  if (impl_->kind == FormKind::kFullScreen) {
    impl_->widget->raise();
    impl_->widget->activateWindow();
    QTimer::singleShot(0, impl_->widget, [impl = impl_.get()] { impl->GrabInput(20); });
    impl_->x11.KeepFullScreenOnTop();
  }
}

void Form::Hide() { impl_->widget->hide(); }
bool Form::Visible() const { return impl_->widget->isVisible(); }

void Form::Unload() {
  if (!impl_->loaded) return;
  if (!OnQueryUnload()) return;
  OnUnload();
  if (!impl_->loaded) return;
  impl_->loaded = false;
  for (TimerImpl* timer : impl_->timers) timer->Apply();
  impl_->widget->hide();
  if (--impl_->x11.loadedForms == 0) impl_->x11.End();
}

void Form::SetCaption(const std::string& caption) {
  impl_->widget->setWindowTitle(QString::fromStdString(caption));
}

std::string Form::Caption() const { return impl_->widget->windowTitle().toStdString(); }

void Form::SetClientSize(int width, int height) { impl_->widget->setFixedSize(width, height); }

void Form::Move(int left, int top) { impl_->widget->move(left, top); }

Rect Form::ClientGeometry() const {
  QRect g = impl_->widget->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

Rect Form::FrameGeometry() const {
  QRect g = impl_->widget->frameGeometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

void Form::MoveFrame(int left, int top) { impl_->widget->move(left, top); }

void Form::SetTopmost() {
  QWidget* widget = impl_->widget;
  if (widget->windowFlags() & Qt::WindowStaysOnTopHint) {
    widget->raise();
    return;
  }
  bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (visible) widget->show();
}

void Form::SetCloseBox(bool on) {
  impl_->closeBox = on;
  QWidget* widget = impl_->widget;
  bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowCloseButtonHint, on);
  widget->setWindowFlag(Qt::WindowSystemMenuHint, on);
  if (visible) widget->show();
}

void Form::SetKeysFirst(bool on) { impl_->keysFirst = on; }

void Form::OnceShown(std::function<void()> action) {
  impl_->onceShown.push_back(std::move(action));
}

intptr_t Form::NativeId() const {
  return impl_->widget->testAttribute(Qt::WA_WState_Created)
             ? static_cast<intptr_t>(impl_->widget->winId())
             : 0;
}

void Form::SetMonitor(int index) { impl_->monitor = index; }

void Form::Present(Surface& image) {
  QWidget* widget = impl_->widget;
  if (impl_->nativePaint) {
    Presenter* presenter = impl_->EnsurePresenter();
    if (presenter == nullptr) return;
    presenter->Adopt(image);
    const bool fresh = impl_->presented != &image;
    impl_->presented = &image;
    std::vector<Rect> damage = image.TakeDamage();
    if (fresh) damage = {image.Bounds()};
    presenter->Put(image, damage);
    return;
  }
  if (impl_->presented != &image) {
    // A new surface: all of it is news.
    impl_->presented = &image;
    image.TakeDamage();
    widget->update();
    return;
  }
  const double ratio = widget->devicePixelRatioF();
  for (const Rect& r : image.TakeDamage()) {
    widget->update(
        QRectF(r.x / ratio, r.y / ratio, r.width / ratio, r.height / ratio).toAlignedRect());
  }
}

Timer::Timer(Form& owner, std::function<void()> onTick) : impl_(std::make_unique<TimerImpl>()) {
  FormImpl* form = owner.impl_.get();
  impl_->form = form;
  form->timers.push_back(impl_.get());
  impl_->timer.setTimerType(Qt::PreciseTimer);
  X11Platform* x11 = &form->x11;
  // Ticks go through the same guard as every other handler.
  QObject::connect(&impl_->timer, &QTimer::timeout,
                   [x11, tick = std::move(onTick)] { x11->RunHandler(tick); });
}

Timer::Timer(Platform& platform, std::function<void()> onTick)
    : impl_(std::make_unique<TimerImpl>()) {
  impl_->ownWindow = false;
  impl_->timer.setTimerType(Qt::PreciseTimer);
  X11Platform* x11 = &X11(platform);
  QObject::connect(&impl_->timer, &QTimer::timeout,
                   [x11, tick = std::move(onTick)] { x11->RunHandler(tick); });
}

Timer::~Timer() {
  if (impl_->form) {
    auto& timers = impl_->form->timers;
    std::erase(timers, impl_.get());
  }
}

void Timer::SetInterval(int milliseconds) {
  impl_->interval = std::max(0, milliseconds);
  if (impl_->form || !impl_->ownWindow) impl_->Apply();
}

int Timer::Interval() const { return impl_->interval; }

void Timer::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  if (impl_->form || !impl_->ownWindow) impl_->Apply();
}

bool Timer::Enabled() const { return impl_->enabled; }

Rect PrimaryScreenGeometry(Platform&) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  QRect g = screen->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

int ShowCursor(Platform& platform, bool show) {
  X11Platform& x11 = X11(platform);
  int before = x11.cursorCount;
  int after = before + (show ? 1 : -1);
  x11.cursorCount = after;
  if (qApp == nullptr) return after;
  if (before >= 0 && after < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (before < 0 && after >= 0) QGuiApplication::restoreOverrideCursor();
  return after;
}

namespace {

// The toolkit's screens in the order Monitors() gives them: the primary
// first, then the rest as the toolkit lists them (every X screen's outputs).
std::vector<QScreen*> OrderedScreens() {
  std::vector<QScreen*> screens;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary != nullptr) screens.push_back(primary);
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != primary) screens.push_back(screen);
  }
  return screens;
}

// The X screen a toolkit screen belongs to: the number after the last '.'
// of a name like ":0.1", which the toolkit gives an X screen with no active
// output; 0 for named outputs, whose geometry is their own.
int XScreenNumber(const QScreen* screen) {
  const QString name = screen->name();
  const int dot = name.lastIndexOf('.');
  bool ok = false;
  const int number = dot >= 0 ? name.mid(dot + 1).toInt(&ok) : 0;
  return ok ? number : 0;
}

// The size of an X screen's root window, in device pixels.
QSize RootSize(int number) {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr) return {};
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (int i = 0; i < number && it.rem; ++i) xcb_screen_next(&it);
  return it.rem ? QSize(it.data->width_in_pixels, it.data->height_in_pixels) : QSize();
}

// A screen's area in logical pixels. With every output off (a closed lid,
// monitors in power saving) the toolkit reports an empty screen; the saver
// then covers the whole X screen rather than leave a window nobody sees.
QRect LogicalArea(QScreen* screen) {
  const QRect g = screen->geometry();
  if (!g.isEmpty()) return g;
  const QSize root = RootSize(XScreenNumber(screen));
  const qreal ratio = screen->devicePixelRatio();
  return QRect(0, 0, qRound(root.width() / ratio), qRound(root.height() / ratio));
}

}  // namespace

QScreen* MonitorScreen(int index, QRect* logical) {
  const std::vector<QScreen*> screens = OrderedScreens();
  if (index < 0 || index >= static_cast<int>(screens.size())) return nullptr;
  QScreen* screen = screens[static_cast<size_t>(index)];
  if (logical != nullptr) *logical = LogicalArea(screen);
  return screen;
}

std::vector<Rect> X11Platform::Monitors() {
  std::vector<Rect> monitors;
  for (QScreen* screen : OrderedScreens()) {
    const qreal ratio = screen->devicePixelRatio();
    const QRect g = LogicalArea(screen);
    monitors.push_back({qRound(g.x() * ratio), qRound(g.y() * ratio), qRound(g.width() * ratio),
                        qRound(g.height() * ratio)});
  }
  if (monitors.empty() || monitors.front().width <= 0) monitors = {{0, 0, 640, 480}};
  return monitors;
}

void X11Platform::OnMonitorsChanged(std::function<void()> action) {
  if (qApp == nullptr) return;
  auto* changes = new QObject(qApp);
  auto* settle = new QTimer(changes);
  settle->setSingleShot(true);
  // A change of layout arrives as several events; the run sets its scenes up
  // once, when they have settled.
  settle->setInterval(300);
  QObject::connect(settle, &QTimer::timeout, changes, [this, action] { RunHandler(action); });
  auto watch = [settle](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, settle, [settle] { settle->start(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(qApp, &QGuiApplication::screenAdded, changes, [settle, watch](QScreen* screen) {
    watch(screen);
    settle->start();
  });
  QObject::connect(qApp, &QGuiApplication::screenRemoved, changes, [settle] { settle->start(); });
  QObject::connect(qApp, &QGuiApplication::primaryScreenChanged, changes,
                   [settle] { settle->start(); });
}

}  // namespace vx::platform
