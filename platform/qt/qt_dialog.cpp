/*
 * Shows a dialog as a top-level Qt widget and turns what happens to it into WindowEvents calls.
 * The program's calls go through QtDialog to the FormWidget it owns; clicks, keys and close
 * requests go back to the events object, which must outlive the widget. Present stores a pointer
 * to the picture and asks for a repaint, and the paint event draws it later.
 */
#include "platform/qt/qt_dialog.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWindow>
#include <stdexcept>
#include <utility>

#include "platform/qt/qt_controls.h"
#include "platform/qt/qt_toolkit.h"

namespace vx::platform {

class FormWidget : public QWidget {
 public:
  explicit FormWidget(WindowEvents& events)
      : QWidget(nullptr, Qt::Window | Qt::Dialog | Qt::WindowTitleHint |
                             Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
        events_(events) {
    setFocusPolicy(Qt::StrongFocus);
  }

  // When on, the program gets a key before the focused control; when off, only a key that no
  // control accepted.
  bool keysFirst = false;
  // Borrowed and read again at every paint, so the surface must live as long as the form can be
  // painted.
  Surface* presented = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    if (presented == nullptr || presented->Empty()) return;
    painter.drawImage(0, 0, OpaqueImage(*presented));
  }
  void mousePressEvent(QMouseEvent* event) override {
    pressed_ = true;
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const QPoint at = event->position().toPoint();
    // A click needs a press on the form and a release inside it. Qt sends the second press of a
    // double click to mouseDoubleClickEvent, which leaves pressed_ false, so the pair gives one
    // Clicked and one DoubleClicked.
    const bool click = pressed_ && rect().contains(at);
    pressed_ = false;
    if (click) events_.Clicked(at.x(), at.y());
  }
  void mouseDoubleClickEvent(QMouseEvent*) override { events_.DoubleClicked(); }
  void keyPressEvent(QKeyEvent* event) override {
    if (previewed_.Is(event)) return;  // the key preview has had it already
    Deliver(event);
  }
  void closeEvent(QCloseEvent* event) override {
    // The window manager's close box asks like any other close request; the
    // window goes only if its form lets it.
    event->ignore();
    events_.CloseRequested();
  }
  bool event(QEvent* event) override {
    // The native window exists once the widget is shown; its own events tell
    // when it has been placed, and it sees each key before any control does.
    if (event->type() == QEvent::Show && windowHandle() != nullptr) {
      // Qt moves a filter that is already installed instead of adding it twice, so a second Show
      // does not double the events.
      windowHandle()->installEventFilter(this);
    }
    if (event->type() == QEvent::WindowActivate) events_.Activated();
    return QWidget::event(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != windowHandle()) return false;
    if (event->type() == QEvent::Expose && windowHandle()->isExposed()) events_.Shown();
    if (event->type() == QEvent::KeyPress && keysFirst) {
      auto* key = static_cast<QKeyEvent*>(event);
      previewed_ = {key, key->timestamp(), key->key()};
      Deliver(key);
      // A window its key handler put away takes no more of that key.
      if (!isVisible()) return true;
    }
    return false;
  }

 private:
  // The key event the preview handled; the same event reaching the window
  // itself afterwards (no control wanted it) is not handled again.
  struct KeyMark {
    // Only compared, never dereferenced, as the event may be gone by then. A later event can reuse
    // the address, so time and key must match too.
    const QKeyEvent* event = nullptr;
    quint64 time = 0;
    int key = 0;
    bool Is(const QKeyEvent* other) const {
      return other == event && other->timestamp() == time && other->key() == key;
    }
  };

  void Deliver(QKeyEvent* event) {
    const QString text = event->text();
    // Typing a small a gives Qt::Key_A with 97; an arrow key has no text and gives 0.
    events_.KeyDown(event->key(), text.isEmpty() ? 0 : text.at(0).unicode());
  }

  WindowEvents& events_;
  bool pressed_ = false;
  KeyMark previewed_;
};

QtDialog::QtDialog(WindowEvents& events) : widget_(new FormWidget(events)) {}

QtDialog::~QtDialog() { delete widget_; }

QWidget* QtDialog::form() const { return widget_; }

void QtDialog::Show() {
  widget_->show();
  widget_->activateWindow();
}

void QtDialog::Hide() { widget_->hide(); }
bool QtDialog::Visible() const { return widget_->isVisible(); }

void QtDialog::SetCaption(const std::string& caption) {
  widget_->setWindowTitle(QString::fromStdString(caption));
}

void QtDialog::SetClientSize(int width, int height) { widget_->setFixedSize(width, height); }
void QtDialog::Move(int left, int top) { widget_->move(left, top); }

Rect QtDialog::ClientGeometry() const {
  const QRect g = widget_->geometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

Rect QtDialog::FrameGeometry() const {
  const QRect g = widget_->frameGeometry();
  return {g.x(), g.y(), g.width(), g.height()};
}

// For a top-level widget QWidget::move places the frame's corner, not the client area's.
void QtDialog::MoveFrame(int left, int top) { widget_->move(left, top); }

void QtDialog::SetTopmost() {
  if (widget_->windowFlags() & Qt::WindowStaysOnTopHint) {
    widget_->raise();
    return;
  }
  // Changing a window flag hides the widget in Qt, so visibility is read first and a visible
  // dialog is shown again.
  const bool visible = widget_->isVisible();
  widget_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (visible) widget_->show();
}

void QtDialog::SetCloseBox(bool on) {
  const bool visible = widget_->isVisible();
  widget_->setWindowFlag(Qt::WindowCloseButtonHint, on);
  widget_->setWindowFlag(Qt::WindowSystemMenuHint, on);
  if (visible) widget_->show();
}

void QtDialog::SetKeysFirst(bool on) { widget_->keysFirst = on; }

intptr_t QtDialog::NativeId() const {
  // winId() would create the native window if there were none, so a dialog without one answers 0
  // instead.
  return widget_->testAttribute(Qt::WA_WState_Created) ? static_cast<intptr_t>(widget_->winId())
                                                       : 0;
}

void QtDialog::Present(Surface& image) {
  widget_->presented = &image;
  // The damage is not used to choose what to redraw, since update() schedules a repaint of the
  // whole form.
  image.TakeDamage();
  widget_->update();
}

void QtDialog::EmbedInto(intptr_t, int, int) {
  throw std::logic_error("dialogs are not embedded in other programs' windows");
}

std::unique_ptr<ControlPeer> QtDialog::AddControl(ControlKind kind, ControlPeer* container,
                                                  const Rect& rect, const std::string& caption,
                                                  Alignment alignment, ControlEvents& events) {
  QWidget* parent = container != nullptr ? WidgetOf(*container) : widget_;
  return MakeQtControl(kind, parent, rect, caption, alignment, events);
}

QWidget* WidgetOf(NativeWindow& window) {
  auto* dialog = dynamic_cast<QtDialog*>(&window);
  return dialog != nullptr ? dialog->form() : nullptr;
}

}  // namespace vx::platform
