// The window toolkit on Qt: forms, timers and labels.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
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
#include "platform/process.h"
#include "platform/qt/forms_qt.h"

namespace vx::platform {

namespace {

// Load raises this count; Unload lowers it and calls End on reaching zero. A form destroyed while
// still loaded lowers it in ~Form instead.
int& LoadedForms() {
  static int count = 0;
  return count;
}

// Holds each FormImpl from its constructor to its destructor, loaded or not, so code that walks
// the list has to check loaded and visibility itself.
std::vector<FormImpl*>& AllForms() {
  static std::vector<FormImpl*> forms;
  return forms;
}

int& CursorCount() {
  static int count = 0;
  return count;
}

// Set when a handler run by RunHandler throws EndOfProgram, and cleared by RethrowHeldEnd, which
// throws it anew outside the toolkit's event delivery.
bool& HeldEnd() {
  static bool held = false;
  return held;
}

// A full-screen window bypasses the window manager, so nobody hands it the keyboard; that is why
// GrabInput exists. For dialogs, CustomizeWindowHint drops Qt's default decorations, leaving just
// the title and close button named here.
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

// A label that keeps its clicks: a click on the message must not reach the
// window underneath.
class PlainLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

// The toolkit side of a form: it turns Qt's events into calls of the owner's Form_ handlers and
// paints the form's surface. Each of those calls goes through RunHandler, because an EndOfProgram
// must not unwind through Qt's event delivery.
class FormWidget : public QWidget {
 public:
  explicit FormWidget(FormImpl* impl) : QWidget(nullptr, FlagsFor(impl->kind)), impl_(impl) {
    // Qt no longer erases the window before a paint, so paintEvent has to cover every pixel of the
    // region itself. Both of its branches fill with the background colour for that reason.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    QPalette palette = this->palette();
    if (impl->kind != FormKind::kDialog) {
      palette.setColor(QPalette::Window, Qt::black);
      setPalette(palette);
    }
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    int width = 0, height = 0;
    const uint32_t* bits = impl_->image > 0 ? SurfaceBits(impl_->image, &width, &height) : nullptr;
    if (bits == nullptr) {
      painter.fillRect(event->rect(), palette().color(QPalette::Window));
      return;
    }
    // Wraps the surface's memory without copying it, so the surface must stay alive and unchanged
    // in size until the drawing below is done.
    QImage image(reinterpret_cast<const uchar*>(bits), width, height, width * 4,
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatioF());
    // Target rectangles are in logical units, source rectangles in the surface's pixels: at a
    // ratio of 2, the rectangle at (10, 20) of 30 x 40 is read from (20, 40) at 60 x 80. The fill
    // shows wherever the surface is smaller than the window.
    for (const QRect& rect : event->region()) {
      painter.fillRect(rect, palette().color(QPalette::Window));
      painter.drawImage(rect, image, QRectF(rect.topLeft() * devicePixelRatioF(),
                                            rect.size() * devicePixelRatioF()));
    }
  }

  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = true;
    event->accept();
  }
  // A click needs both press and release inside the window. On a double click Qt sends the
  // double-click event in place of the second press, so pressed_ stays false and the second
  // release gives no further Form_Click.
  void mouseReleaseEvent(QMouseEvent* event) override {
    bool click = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) RunHandler([this] { impl_->owner->Form_Click(); });
  }
  void mouseDoubleClickEvent(QMouseEvent*) override {
    RunHandler([this] { impl_->owner->Form_DblClick(); });
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (previewed_.Is(event)) return;  // the key preview has had it already
    RunKeyHandlers(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // The window manager's close box asks like any other close request; a
    // window without one is left only through its own controls.
    event->ignore();
    if (impl_->controlBox) RunHandler([this] { impl_->owner->Unload(); });
  }
  bool event(QEvent* event) override {
    // The native window exists once the widget is shown; its own events tell
    // when it has been placed, and it sees each key before any control does.
    if (event->type() == QEvent::Show && windowHandle() != nullptr) {
      // Runs again at each show, since a change of window flags can give the widget a new native
      // window. Installing the same filter twice on one window does not make it hear events twice.
      windowHandle()->installEventFilter(this);
    }
    if (event->type() == QEvent::WindowActivate && impl_->loaded) {
      RunHandler([this] { impl_->owner->Form_Activate(); });
    }
    return QWidget::event(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != windowHandle()) return false;
    if (event->type() == QEvent::Expose && windowHandle()->isExposed() &&
        !impl_->onceShown.empty()) {
      // The list is emptied before the actions run, so each runs once, and an action that calls
      // OnceShown again adds to a fresh list instead of the one being walked.
      auto actions = std::exchange(impl_->onceShown, {});
      for (const auto& action : actions) RunHandler(action);
    }
    if (event->type() == QEvent::KeyPress && impl_->keyPreview && impl_->loaded) {
      auto* key = static_cast<QKeyEvent*>(event);
      previewed_ = {key, key->timestamp(), key->key()};
      RunKeyHandlers(key);
      // A window its key handler put away takes no more of that key.
      if (!impl_->loaded || !isVisible()) return true;
    }
    // False lets the key travel on to the focused control. If no control takes it, it arrives at
    // keyPressEvent, where previewed_ stops a second round of handlers.
    return false;
  }

 private:
  // The key event the preview handled; the same event reaching the window
  // itself afterwards (no control wanted it) is not handled again.
  struct KeyMark {
    const QKeyEvent* event = nullptr;
    quint64 time = 0;
    int key = 0;
    // The address alone would not do, as a later event may be given the same one; time and key
    // tell them apart. The stored pointer is only compared, never followed, because its event may
    // be long gone.
    bool Is(const QKeyEvent* other) const {
      return other == event && other->timestamp() == time && other->key() == key;
    }
  };

  // The A key without shift gives Form_KeyDown(65), then Form_KeyPress(97). Keys without text,
  // such as the arrows, give the first call alone, and so does a key whose Form_KeyDown unloads
  // the form. Only the first UTF-16 unit of the text is passed on.
  void RunKeyHandlers(QKeyEvent* event) {
    RunHandler([this, event] {
      impl_->owner->Form_KeyDown(event->key());
      QString text = event->text();
      if (!text.isEmpty() && impl_->owner->Loaded()) {
        impl_->owner->Form_KeyPress(text.at(0).unicode());
      }
    });
  }

  FormImpl* impl_;
  bool pressed_ = false;
  KeyMark previewed_;
};

struct LabelImpl {
  PlainLabel* label = nullptr;
  bool autoSize = false;
};

// Timer's state. The form pointer becomes null when the form is destroyed first, so it must be
// checked before Apply, which follows it.
struct TimerImpl {
  QTimer timer;
  FormImpl* form = nullptr;
  int interval = 0;
  bool enabled = false;

  // The one place that starts or stops the Qt timer; call it after any change to enabled, interval
  // or the form's loaded state. An interval of 0 means stopped here, whereas a Qt timer would fire
  // on every pass of the event loop. Starting a running timer begins its interval afresh.
  void Apply() {
    if (enabled && interval > 0 && form->loaded) {
      timer.start(interval);
    } else {
      timer.stop();
    }
  }
};

FormImpl::FormImpl(Form* owner, FormKind kind) : owner(owner), kind(kind) {
  widget = new FormWidget(this);
  AllForms().push_back(this);
}

// Timers may outlive the form, so they are cut loose first. Deleting the widget also deletes its
// labels and cancels the delayed GrabInput calls bound to it, which would otherwise reach a freed
// FormImpl.
FormImpl::~FormImpl() {
  AllForms().erase(std::remove(AllForms().begin(), AllForms().end(), this), AllForms().end());
  for (TimerImpl* timer : timers) timer->form = nullptr;
  if (image > 0) DeleteDC(image);
  delete widget;
}

// Makes the surface fit the form, in device pixels. A size set by SetImageSize wins, then the
// whole screen area for a full-screen form, then the widget's own size: 400 x 300 at a ratio of
// 1.5 gives 600 x 450. A change of size replaces the surface, so its old handle and drawing are
// lost.
void FormImpl::EnsureImage() {
  QSize size = widget->size() * widget->devicePixelRatioF();
  if (kind == FormKind::kFullScreen) size = QSize(ScreenWidthPixels(), ScreenHeightPixels());
  if (imageSize.isValid()) size = imageSize;
  Rect current = SurfaceRect(image);
  if (image > 0 && current.width == size.width() && current.height == size.height()) return;
  if (image > 0) DeleteDC(image);
  image = CreateSurface(std::max(1, size.width()), std::max(1, size.height()));
  TrackDamage(image, true);
}

// Tries again every 100 ms while attempts remain, so 20 attempts last about two seconds. The check
// at the top ends the retries once the form is unloaded or hidden.
void FormImpl::GrabInput(int attemptsLeft) {
  QWindow* window = widget->windowHandle();
  if (!loaded || window == nullptr || !widget->isVisible()) return;
  bool keyboard = window->setKeyboardGrabEnabled(true);
  bool mouse = window->setMouseGrabEnabled(true);
  // Another program (a screen locker) may hold the grab; keep trying for a
  // while, and run without it if it never comes free.
  if ((!keyboard || !mouse) && attemptsLeft > 0) {
    QTimer::singleShot(100, widget, [this, attemptsLeft] { GrabInput(attemptsLeft - 1); });
  }
}

std::vector<QWidget*> FullScreenWidgets() {
  std::vector<QWidget*> widgets;
  for (FormImpl* form : AllForms()) {
    if (form->kind == FormKind::kFullScreen && form->loaded && form->widget->isVisible()) {
      widgets.push_back(form->widget);
    }
  }
  return widgets;
}

// Goes through unloaded and hidden forms too; GrabInput returns at once for those.
void RegrabFullScreen() {
  for (FormImpl* form : AllForms()) {
    if (form->kind == FormKind::kFullScreen) form->GrabInput(10);
  }
}

int LoadedFormCount() { return LoadedForms(); }

// Catches EndOfProgram alone; any other exception passes through. The handler's caller carries on
// normally after a held end, so the code that runs the event loop has to call RethrowHeldEnd.
void RunHandler(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const EndOfProgram&) {
    HeldEnd() = true;
  }
}

void RethrowHeldEnd() {
  if (std::exchange(HeldEnd(), false)) throw EndOfProgram();
}

Form::Form(FormKind kind) : impl_(std::make_unique<FormImpl>(this, kind)) {}

// Destroying a loaded form corrects the count but, unlike Unload, runs no unload handlers and does
// not call End at zero.
Form::~Form() {
  if (impl_->loaded) --LoadedForms();
}

void Form::Load() {
  if (impl_->loaded) return;
  // Set before Form_Load runs, so that a Load or Show from inside it does not load the form again,
  // and so that Apply below can start timers enabled earlier.
  impl_->loaded = true;
  ++LoadedForms();
  if (impl_->kind == FormKind::kFullScreen) {
    // Widget geometry is in logical units: a screen area 3840 pixels wide at a ratio of 2 becomes
    // a width of 1920.
    impl_->widget->setGeometry(0, 0,
                               qRound(ScreenWidthPixels() / impl_->widget->devicePixelRatioF()),
                               qRound(ScreenHeightPixels() / impl_->widget->devicePixelRatioF()));
  }
  for (TimerImpl* timer : impl_->timers) timer->Apply();
  Form_Load();
}

bool Form::Loaded() const { return impl_->loaded; }

void Form::Show() {
  Load();
  // Form_Load may have unloaded the form again; it must not be shown then.
  if (!impl_->loaded) return;
  impl_->widget->show();
  if (impl_->kind == FormKind::kDialog) impl_->widget->activateWindow();
  if (impl_->kind == FormKind::kFullScreen) {
    impl_->widget->raise();
    impl_->widget->activateWindow();
    // X grants a grab only to a window that is already viewable, so the first attempt waits for
    // the event loop.
    QTimer::singleShot(0, impl_->widget, [impl = impl_.get()] { impl->GrabInput(20); });
  }
}

void Form::Hide() { impl_->widget->hide(); }
bool Form::Visible() const { return impl_->widget->isVisible(); }

// Form_QueryUnload can refuse by returning false. Timers stop because Apply sees loaded as false,
// and the form is put away completely before End is called for the last one.
void Form::Unload() {
  if (!impl_->loaded) return;
  if (!Form_QueryUnload()) return;
  Form_Unload();
  // Form_Unload may itself have led to a completed Unload; going on would lower the count twice.
  if (!impl_->loaded) return;
  impl_->loaded = false;
  for (TimerImpl* timer : impl_->timers) timer->Apply();
  impl_->widget->hide();
  if (--LoadedForms() == 0) End();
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

// For a window, Qt's move places the corner of the frame, so the coordinates match FrameGeometry
// and not ClientGeometry.
void Form::MoveFrame(int left, int top) { impl_->widget->move(left, top); }

void Form::SetTopmost() {
  QWidget* widget = impl_->widget;
  if (widget->windowFlags() & Qt::WindowStaysOnTopHint) {
    widget->raise();
    return;
  }
  // Qt hides a window whose flags change, so a visible one has to be shown again.
  bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (visible) widget->show();
}

// Governs the button and, through controlBox, whether closeEvent passes a close request on to
// Unload.
void Form::SetControlBox(bool on) {
  impl_->controlBox = on;
  QWidget* widget = impl_->widget;
  bool visible = widget->isVisible();
  widget->setWindowFlag(Qt::WindowCloseButtonHint, on);
  widget->setWindowFlag(Qt::WindowSystemMenuHint, on);
  if (visible) widget->show();
}

void Form::SetKeyPreview(bool on) { impl_->keyPreview = on; }

// Actions run at the window's next expose event; one added while the window is already on screen
// waits for another expose.
void Form::OnceShown(std::function<void()> action) {
  impl_->onceShown.push_back(std::move(action));
}

// Asking winId would create the native window as a side effect, so 0 is returned until there is
// one.
int32_t Form::hWnd() const {
  return impl_->widget->testAttribute(Qt::WA_WState_Created)
             ? static_cast<int32_t>(impl_->widget->winId())
             : 0;
}

void Form::SetImageSize(int width, int height) {
  impl_->imageSize = QSize(width, height);
  impl_->EnsureImage();
}

// Fetch the handle anew after the form's size may have changed, since EnsureImage may replace the
// surface.
HDC Form::hDC() {
  impl_->EnsureImage();
  return impl_->image;
}

void Form::Refresh() {
  if (impl_->image <= 0) return;
  double ratio = impl_->widget->devicePixelRatioF();
  for (const Rect& r : TakeDamage(impl_->image)) {
    // Damage is in surface pixels, and the division can give fractions, so the rectangle is
    // widened to whole units: at a ratio of 1.5, x = 10 and width 10 span 6.67 to 13.33 and update
    // 6 to 14.
    impl_->widget->update(QRectF(r.x / ratio, r.y / ratio, r.width / ratio, r.height / ratio)
                              .toAlignedRect());
  }
}

// A new timer is off with interval 0. It ticks only once it has an interval above 0, is enabled
// and its form is loaded, in whatever order these happen.
Timer::Timer(Form& owner, std::function<void()> onTick) : impl_(std::make_unique<TimerImpl>()) {
  impl_->form = owner.impl_.get();
  impl_->form->timers.push_back(impl_.get());
  impl_->timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&impl_->timer, &QTimer::timeout, [tick = std::move(onTick)] { tick(); });
}

Timer::~Timer() {
  if (impl_->form) {
    auto& timers = impl_->form->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), impl_.get()), timers.end());
  }
}

// Negative values count as 0, which stops the timer.
void Timer::SetInterval(int milliseconds) {
  impl_->interval = std::max(0, milliseconds);
  if (impl_->form) impl_->Apply();
}

int Timer::Interval() const { return impl_->interval; }

void Timer::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  if (impl_->form) impl_->Apply();
}

bool Timer::Enabled() const { return impl_->enabled; }

Label::Label(Form& owner, const std::string& caption, Rect rect, const LabelStyle& style)
    : impl_(std::make_unique<LabelImpl>()) {
  auto* label = new PlainLabel(owner.impl_->widget);
  impl_->label = label;
  impl_->autoSize = style.autoSize;
  // Otherwise Qt would guess whether a caption is rich text and interpret markup in it.
  label->setTextFormat(Qt::PlainText);
  QFont font(QString::fromStdString(style.fontFamily));
  font.setPointSizeF(style.pointSize);
  font.setBold(style.bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(style.foreground));
  palette.setColor(QPalette::Window, QColor::fromRgb(style.background));
  label->setPalette(palette);
  label->setAutoFillBackground(style.opaque);
  Qt::Alignment align = style.alignment == Alignment::kCenter  ? Qt::AlignHCenter
                        : style.alignment == Alignment::kRight ? Qt::AlignRight
                                                               : Qt::AlignLeft;
  label->setAlignment(align | Qt::AlignVCenter);
  label->setGeometry(rect.x, rect.y, rect.width, rect.height);
  // Comes last: with autoSize set, it fits the label to its text in the final font, overriding the
  // width and height given above but keeping the position.
  SetCaption(caption);
}

Label::~Label() = default;  // the form's window owns the toolkit label

void Label::SetCaption(const std::string& caption) {
  impl_->label->setText(QString::fromStdString(caption));
  if (impl_->autoSize) impl_->label->adjustSize();
}

std::string Label::Caption() const { return impl_->label->text().toStdString(); }
void Label::SetLeft(double left) { impl_->label->move(qRound(left), impl_->label->y()); }
void Label::SetTop(double top) { impl_->label->move(impl_->label->x(), qRound(top)); }

Rect Label::Geometry() const {
  QRect g = impl_->label->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

void Label::SetVisible(bool visible) { impl_->label->setVisible(visible); }
// Tells the label's own setting even while the form is hidden, when isVisible would be false.
bool Label::Visible() const { return impl_->label->isVisibleTo(impl_->label->parentWidget()); }
void Label::SetTooltip(const std::string& text) {
  impl_->label->setToolTip(QString::fromStdString(text));
}
void Label::SetEnabled(bool enabled) { impl_->label->setEnabled(enabled); }
bool Label::Enabled() const { return impl_->label->isEnabled(); }
void Label::Refresh() { impl_->label->update(); }

// Spans all screens of the virtual desktop, scaled by the primary screen's ratio: two screens 1920
// wide side by side at ratio 1 give 3840. Without a screen it is 0.
int ScreenWidthPixels() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 0;
  return qRound(screen->virtualGeometry().width() * screen->devicePixelRatio());
}

int ScreenHeightPixels() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return 0;
  return qRound(screen->virtualGeometry().height() * screen->devicePixelRatio());
}

// In logical units and for the primary screen alone, unlike the two functions above.
Rect PrimaryScreenGeometry() {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  QRect g = screen->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

// Calls nest, and the cursor is visible while the count is 0 or more. Qt stacks override cursors,
// so one is pushed or popped only when the count crosses zero: hide, hide, show, show counts -1,
// -2, -1, 0, blanking at the first call and restoring at the last.
int ShowCursor(bool show) {
  int before = CursorCount();
  int after = before + (show ? 1 : -1);
  CursorCount() = after;
  if (qApp == nullptr) return after;
  if (before >= 0 && after < 0) QGuiApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
  if (before < 0 && after >= 0) QGuiApplication::restoreOverrideCursor();
  return after;
}

}  // namespace vx::platform
