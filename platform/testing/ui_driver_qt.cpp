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

#include "platform/null/null_platform.h"
#include "platform/window/form_core.h"
#include "platform/qt/qt_toolkit.h"
#include "platform/testing/ui_driver.h"

namespace vx::testing {

namespace {

using platform::NativeOf;
using platform::PeerOf;
using platform::PlatformOf;
using platform::WidgetOf;

QWidget* Widget(const platform::Form& window) {
  QWidget* widget = WidgetOf(NativeOf(window));
  if (widget == nullptr) throw std::logic_error("not a dialog of the toolkit");
  return widget;
}

QWidget* OnScreen(const platform::Control& control) {
  QWidget* widget = WidgetOf(PeerOf(control));
  if (widget == nullptr || !widget->isVisible()) {
    throw std::logic_error("the control is not on screen");
  }
  return widget;
}

QWindow* Keyboard(platform::Form& window) {
  QWidget* widget = Widget(window);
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

// The dialogs under test run on the test backend: the end of the program a
// handler held comes out once the toolkit has delivered the event.
void RethrowHeldEnd(platform::Platform& platform) {
  if (auto* test = dynamic_cast<platform::NullPlatform*>(&platform)) test->RethrowHeldEnd();
}

}  // namespace

void ProcessEvents(platform::Platform& platform, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RethrowHeldEnd(platform);
  } while (clock.elapsed() < milliseconds);
}

void Click(const platform::Control& control) {
  QWidget* widget = OnScreen(control);
  // Option buttons and check boxes answer only on their mark and caption,
  // which a short caption leaves well short of the middle: aim at the mark.
  const bool marked = qobject_cast<QRadioButton*>(widget) || qobject_cast<QCheckBox*>(widget);
  const QPoint at =
      marked ? QPoint(widget->height() / 2, widget->height() / 2) : widget->rect().center();
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, at);
  RethrowHeldEnd(PlatformOf(control));
}

void PressKey(platform::Form& window, Key key) {
  QTest::keyClick(Keyboard(window), QtKey(key));
  RethrowHeldEnd(window.platform());
}

void Type(platform::Form& window, const std::string& text) {
  for (char c : text) {
    if (c < ' ' || c > '~') throw std::invalid_argument("only printable ASCII can be typed");
    QTest::keyClick(Keyboard(window), c);
    RethrowHeldEnd(window.platform());
  }
}

void CloseWindow(platform::Form& window) {
  Widget(window)->close();
  RethrowHeldEnd(window.platform());
}

bool IsActive(const platform::Form& window) { return Widget(window)->isActiveWindow(); }

uint32_t ShownPixel(const platform::Control& control, int x, int y) {
  QWidget* widget = WidgetOf(PeerOf(control));
  QImage image = widget->grab(QRect(x, y, 1, 1)).toImage();
  return image.pixel(0, 0) & 0x00FFFFFF;
}

bool SaveWindowPicture(const platform::Form& window, const std::string& path) {
  return Widget(window)->grab().save(QString::fromStdString(path), "PNG");
}

void WriteSolidPng(const std::string& path, int width, int height, uint32_t colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(colour));
  image.save(QString::fromStdString(path), "PNG");
}

}  // namespace vx::testing
