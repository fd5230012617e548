// The toolkit's start, its part in the program's event loop, and the
// message boxes.
#include "platform/qt/qt_toolkit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

#include "platform/qt/qt_dialog.h"

namespace vx::platform {

namespace {

// The scale factors a person could mean; anything else (0, a negative
// number, not a number at all, a thousand) would leave no usable window.
constexpr double kSmallestScale = 0.5;
constexpr double kLargestScale = 4.0;

bool SaneScale(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  return end != text.c_str() && *end == '\0' && std::isfinite(value) && value >= kSmallestScale &&
         value <= kLargestScale;
}

// QT_SCREEN_SCALE_FACTORS: "1.5;2" or "HDMI-1=1.5;DP-1=2".
bool SaneScales(const std::string& list) {
  std::istringstream items(list);
  for (std::string item; std::getline(items, item, ';');) {
    if (item.empty()) continue;
    const size_t equals = item.find('=');
    if (!SaneScale(equals == std::string::npos ? item : item.substr(equals + 1))) return false;
  }
  return true;
}

// Scale settings the toolkit would act on without question are checked
// first; nonsense is left out, and said so once.
void DropNonsenseScales() {
  struct Check {
    const char* name;
    bool (*sane)(const std::string&);
  };
  for (const Check& check : {Check{"QT_SCALE_FACTOR", SaneScale},
                             Check{"QT_SCREEN_SCALE_FACTORS", SaneScales}}) {
    const char* value = std::getenv(check.name);
    if (value == nullptr || check.sane(value)) continue;
    std::fprintf(stderr, "vexlar: ignoring %s=%s: scales from %g to %g are used\n", check.name,
                 value, kSmallestScale, kLargestScale);
    ::unsetenv(check.name);
  }
}

// Qt sends its own warnings to stderr. One of them comes at every start and
// says nothing to a user of ours: that XDG_RUNTIME_DIR is unset, though
// nothing of ours needs it.
QtMessageHandler g_toolkitMessages = nullptr;

void FilterToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (g_toolkitMessages != nullptr) g_toolkitMessages(type, context, text);
}

// The program's loop, waiting in Qt's: each descriptor of the loop has a
// notifier, and one timer wakes the loop for its next deadline. A modal box
// runs Qt's loop too, so the scenes and the music go on under it.
class QtLoopDispatcher : public LoopDispatcher {
 public:
  explicit QtLoopDispatcher(LoopCallbacks& loop) : loop_(loop) {
    wake_.setSingleShot(true);
    wake_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&wake_, &QTimer::timeout, [this] { loop_.TimersDue(); });
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     [this] { loop_.BeforeWait(); });
  }

  void Watch(int fd) override {
    auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this, fd] { loop_.Readable(fd); });
    Unwatch(fd);
    notifiers_[fd] = notifier.release();
  }

  void Unwatch(int fd) override {
    auto found = notifiers_.find(fd);
    if (found == notifiers_.end()) return;
    // It may be the notifier whose signal is being delivered right now.
    found->second->setEnabled(false);
    found->second->deleteLater();
    notifiers_.erase(found);
  }

  void WakeIn(std::optional<int> milliseconds) override {
    if (milliseconds) {
      wake_.start(*milliseconds);
    } else {
      wake_.stop();
    }
  }

  void WaitOnce() override { QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents); }

 private:
  LoopCallbacks& loop_;
  QTimer wake_;
  std::map<int, QSocketNotifier*> notifiers_;
};

class QtToolkit : public DialogToolkit {
 public:
  explicit QtToolkit(LoopCallbacks* loop) {
    if (loop != nullptr) dispatcher_ = std::make_unique<QtLoopDispatcher>(*loop);
  }

  std::unique_ptr<NativeWindow> CreateDialog(WindowEvents& events) override {
    return std::make_unique<QtDialog>(events);
  }

  void ShowBox(const std::string& text, const std::string& title, bool aboveFullScreen) override {
    QString body = QString::fromStdString(text);
    body.replace("\r\n", "\n").replace('\r', '\n');
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), body, QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    if (aboveFullScreen) {
      // Over the full-screen windows the box must bypass the window manager
      // to be seen at all, and it needs the keyboard while it is up.
      box.setWindowFlags(box.windowFlags() | Qt::X11BypassWindowManagerHint |
                         Qt::WindowStaysOnTopHint);
      QTimer::singleShot(0, &box, [&box] {
        box.raise();
        box.activateWindow();
        box.grabKeyboard();
      });
    }
    box.exec();
  }

  Rect PrimaryScreen() override {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect g = screen->geometry();
    return {g.x(), g.y(), g.width(), g.height()};
  }

  LoopDispatcher& Dispatcher() override { return *dispatcher_; }

 private:
  std::unique_ptr<QtLoopDispatcher> dispatcher_;
};

}  // namespace

DialogToolkit* OpenQtDialogs(LoopCallbacks* loop, const char* platform) {
  static QtToolkit* toolkit = nullptr;
  if (toolkit != nullptr) return toolkit;
  DropNonsenseScales();
  // Qt's own dispatcher says when it is about to wait, which the loop needs
  // to flush its connections; the GLib one is no help here.
  ::setenv("QT_NO_GLIB", "1", 0);
  // Qt keeps these for the life of the application.
  static int argc = 1;
  static char name[] = "vexlar";
  static char option[] = "-platform";
  static std::string plugin;
  static char* argv[] = {name, nullptr, nullptr, nullptr};
  const char* chosen = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && (chosen == nullptr || chosen[0] == '\0')) {
    plugin = platform;
    argv[1] = option;
    argv[2] = plugin.data();
    argc = 3;
  }
  if (qApp == nullptr) {
    g_toolkitMessages = qInstallMessageHandler(FilterToolkitMessages);
    new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  toolkit = new QtToolkit(loop);
  return toolkit;
}

}  // namespace vx::platform
