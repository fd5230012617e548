// The test driver on Qt's test module: real input events, delivered the way
// the window system delivers them.
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QRadioButton>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <stdexcept>

#include "platform/x11/controls_x11.h"
#include "platform/x11/forms_x11.h"
#include "platform/testing/ui_driver.h"

namespace vx::testing {

namespace {

using platform::ControlImpl;
using platform::FormImpl;

// Qt counts a widget as visible only when its ancestors are shown too, so a control in a hidden
// window is refused; one merely covered by another window passes.
QWidget* OnScreen(const platform::Control& control) {
  QWidget* widget = ControlImpl::Of(control)->widget;
  if (widget == nullptr || !widget->isVisible()) {
    throw std::logic_error("the control is not on screen");
  }
  return widget;
}

// Keys go to the window, not to a chosen widget, so Qt itself hands them to whichever widget has
// the focus.
QWindow* Keyboard(platform::Form& window) {
  QWidget* widget = FormImpl::Of(window)->widget;
  if (!widget->isVisible() || widget->windowHandle() == nullptr) {
    throw std::logic_error("the window is not on screen");
  }
  return widget->windowHandle();
}

Qt::Key QtKey(Key key) {
  switch (key) {
    case Key::kEnter:
      return Qt::Key_Return;
    case Key::kEscape:
      return Qt::Key_Escape;
    case Key::kSpace:
      return Qt::Key_Space;
    case Key::kTab:
      return Qt::Key_Tab;
    case Key::kLeft:
      return Qt::Key_Left;
    case Key::kRight:
      return Qt::Key_Right;
    case Key::kHome:
      return Qt::Key_Home;
    case Key::kEnd:
      return Qt::Key_End;
  }
  return Qt::Key_unknown;
}

}  // namespace

void ProcessEvents(platform::Platform& platform, int milliseconds) {
  platform::X11Platform& x11 = platform::X11(platform);
  QElapsedTimer clock;
  clock.start();
  // The clock is tested last, so 0 milliseconds still gives one pass. A pass does not wait for new
  // events: the loop polls until the time is up.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    x11.RethrowHeldEnd();
  } while (clock.elapsed() < milliseconds);
}

void Click(const platform::Control& control) {
  QWidget* widget = OnScreen(control);
  // Option buttons and check boxes answer only on their mark and caption,
  // which a short caption leaves well short of the middle: aim at the mark.
  const bool marked = qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget);
  // A check box 200 wide and 20 high is clicked at (10, 10); a plain button of that size at (99,
  // 9).
  const QPoint at =
      marked ? QPoint(widget->height() / 2, widget->height() / 2) : widget->rect().center();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  ControlImpl::Of(control)->x11->RethrowHeldEnd();
}

void PressKey(platform::Form& window, Key key) {
  QTest::keyClick(Keyboard(window), QtKey(key));
  FormImpl::Of(window)->x11.RethrowHeldEnd();
}

void Type(platform::Form& window, const std::string& text) {
  for (char c : text) {
    // Checked character by character, so what precedes a bad one has already been typed: "a\n"
    // types the a, then throws. Bytes of multi-byte UTF-8 characters are refused too.
    if (c < ' ' || c > '~') throw std::invalid_argument("only printable ASCII can be typed");
    QTest::keyClick(Keyboard(window), c);
    FormImpl::Of(window)->x11.RethrowHeldEnd();
  }
}

// The form must outlive the close, as it is looked up again afterwards. The widget may refuse the
// close event, and that result is not passed on.
void CloseWindow(platform::Form& window) {
  FormImpl::Of(window)->widget->close();
  FormImpl::Of(window)->x11.RethrowHeldEnd();
}

bool IsActive(const platform::Form& window) {
  return FormImpl::Of(window)->widget->isActiveWindow();
}

uint32_t ShownPixel(const platform::Control& control, int x, int y) {
  QWidget* widget = ControlImpl::Of(control)->widget;
  // The widget is rendered afresh rather than read off the screen, so windows covering it do not
  // matter; x and y count from its own corner.
  QImage image = widget->grab(QRect(x, y, 1, 1)).toImage();
  return image.pixel(0, 0) & 0x00FFFFFF;
}

bool SaveWindowPicture(const platform::Form& window, const std::string& path) {
  return FormImpl::Of(window)->widget->grab().save(QString::fromStdString(path), "PNG");
}

void WriteSolidPng(const std::string& path, int width, int height, uint32_t colour) {
  QImage image(width, height, QImage::Format_RGB32);
  // The top byte of the colour is ignored: 0x00FF0000 fills with opaque red.
  image.fill(QColor::fromRgb(colour));
  image.save(QString::fromStdString(path), "PNG");
}

}  // namespace vx::testing
