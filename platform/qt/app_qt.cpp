// The application, signals, message boxes, the one-instance lock and the X
// window services on Qt and xcb.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLockFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/forms.h"
#include "platform/process.h"
#include "platform/qt/forms_qt.h"

namespace vx::platform {

namespace {

int g_signalPipe[2] = {-1, -1};

std::function<void()>& TerminateAction() {
  static std::function<void()> action;
  return action;
}

void OnSignal(int) {
  char byte = 1;
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void WatchSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, [] {
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], buffer, sizeof buffer);
    if (TerminateAction()) {
      TerminateAction()();
    } else {
      End();
    }
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

// A connection of our own for the window search, which runs before any
// window exists and even when the toolkit runs without X.
struct XConnection {
  xcb_connection_t* connection = nullptr;
  xcb_screen_t* screen = nullptr;
  XConnection() {
    int screenNumber = 0;
    connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    screen = it.rem ? it.data : nullptr;
  }
  ~XConnection() {
    if (connection) xcb_disconnect(connection);
  }
  bool ok() const { return connection && !xcb_connection_has_error(connection) && screen; }
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
  auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
      xcb_intern_atom_reply(c, cookie, nullptr), &free);
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string WindowTitle(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type) {
  auto cookie = xcb_get_property(c, 0, window, property, type, 0, 1024);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
      xcb_get_property_reply(c, cookie, nullptr), &free);
  if (!reply || reply->type == XCB_ATOM_NONE) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t window) {
  std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
      xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &free);
  if (!tree) return {};
  xcb_window_t* children = xcb_query_tree_children(tree.get());
  return {children, children + xcb_query_tree_children_length(tree.get())};
}

xcb_connection_t* QtConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Hears the DestroyNotify of embedding hosts on the toolkit's connection.
class HostWatch : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_DESTROY_NOTIFY) return false;
    auto* destroyed = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
    for (auto& [host, action] : hosts) {
      if (host == static_cast<int32_t>(destroyed->window) && action) {
        auto run = action;
        QTimer::singleShot(0, [run] { run(); });
      }
    }
    return false;
  }
  std::vector<std::pair<int32_t, std::function<void()>>> hosts;
};

HostWatch& TheHostWatch() {
  static HostWatch* watch = [] {
    auto* w = new HostWatch;
    qApp->installNativeEventFilter(w);
    return w;
  }();
  return *watch;
}

}  // namespace

void OnTerminate(std::function<void()> action) { TerminateAction() = std::move(action); }

int RunApplication(int argc, char** argv, const std::function<void()>& main) {
  QApplication app(argc, argv);
  app.setQuitOnLastWindowClosed(false);
  std::string commandLine;
  for (int i = 1; i < argc; ++i) commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  SetCommandLine(commandLine);
  WatchSignals(app);
  main();
  // The program lives while one of its windows is loaded.
  if (LoadedFormCount() == 0) End();
  app.exec();
  End();
}

void ShowMessageBox(const std::string& title, const std::string& text) {
  if (qApp == nullptr) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    return;
  }
  QString body = QString::fromStdString(text);
  body.replace("\r\n", "\n").replace('\r', '\n');
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), body, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  std::vector<QWidget*> fullScreen = FullScreenWidgets();
  if (!fullScreen.empty()) {
    // Over the full-screen window the box must bypass the window manager to
    // be seen at all, and it needs the keyboard and pointer while it is up.
    box.setWindowFlags(box.windowFlags() | Qt::X11BypassWindowManagerHint |
                       Qt::WindowStaysOnTopHint);
    for (QWidget* widget : fullScreen) {
      widget->releaseKeyboard();
      widget->releaseMouse();
    }
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    QTimer::singleShot(0, &box, [&box] {
      box.raise();
      box.activateWindow();
      box.grabKeyboard();
    });
  }
  box.exec();
  if (!fullScreen.empty()) {
    QGuiApplication::restoreOverrideCursor();
    RegrabFullScreen();
  }
}

bool TakeInstanceLock() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  // Held for the life of the process; a holder killed outright leaves a lock
  // that the next start takes over.
  static QLockFile* lock = nullptr;
  if (lock == nullptr) {
    lock = new QLockFile(dir + "/vexlar.lock");
    lock->setStaleLockTime(0);
  }
  return lock->tryLock(0) || lock->error() != QLockFile::LockFailedError;
}

int32_t FindTopLevelWindow(const std::string& title) {
  XConnection x;
  if (!x.ok()) return 0;
  xcb_atom_t netName = Atom(x.connection, "_NET_WM_NAME");
  xcb_atom_t utf8 = Atom(x.connection, "UTF8_STRING");
  auto matches = [&](xcb_window_t w) {
    return WindowTitle(x.connection, w, netName, utf8) == title ||
           WindowTitle(x.connection, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title;
  };
  // Top-level windows, and their children, where a window manager has
  // reparented them into frames.
  for (xcb_window_t top : Children(x.connection, x.screen->root)) {
    if (matches(top)) return static_cast<int32_t>(top);
    for (xcb_window_t child : Children(x.connection, top)) {
      if (matches(child)) return static_cast<int32_t>(child);
    }
  }
  return 0;
}

bool GetClientRect(int32_t window, Rect* rect) {
  if (window <= 0 || rect == nullptr) return false;
  static std::unique_ptr<XConnection> x;
  if (!x || !x->ok()) x = std::make_unique<XConnection>();
  if (!x->ok()) return false;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
      xcb_get_geometry_reply(x->connection,
                             xcb_get_geometry(x->connection, static_cast<xcb_window_t>(window)),
                             nullptr),
      &free);
  // A window of another screen cannot hold ours, and the root window is no
  // window in that sense: it is never destroyed, so something shown in it
  // would stay for good.
  if (!geometry || geometry->root != x->screen->root) return false;
  if (static_cast<xcb_window_t>(window) == x->screen->root) return false;
  *rect = {0, 0, geometry->width, geometry->height};
  return true;
}

void Form::EmbedInto(int32_t hostWindow, int width, int height) {
  QWidget* widget = impl_->widget;
  impl_->host = hostWindow;
  const auto host = static_cast<xcb_window_t>(hostWindow);
  xcb_connection_t* c = QtConnection();
  // Hearing about the host's end is asked for first: once that request has
  // gone through, no way the host can go unnoticed remains.
  if (c != nullptr) {
    uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, host, XCB_CW_EVENT_MASK, &mask);
  }
  // The window is given its size before it exists, so it is never made at
  // another one, and it is moved into the host before it is ever shown.
  widget->setGeometry(0, 0, width, height);
  widget->winId();
  widget->windowHandle()->setParent(QWindow::fromWinId(static_cast<WId>(hostWindow)));
  widget->setGeometry(0, 0, width, height);
  widget->setAttribute(Qt::WA_ShowWithoutActivating);
  if (c != nullptr) {
    // A host that went away just before this leaves our window where it was
    // made, among the top-level windows; it must not be shown there. The
    // host watch ends the run in that case.
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(widget->winId())),
                             nullptr),
        &free);
    if (!tree || tree->parent != host) return;
  }
  widget->show();
}

void Form::OnHostDestroyed(std::function<void()> action) {
  impl_->onHostDestroyed = action;
  int32_t host = impl_->host;
  if (host == 0 || qApp == nullptr) return;
  TheHostWatch().hosts.emplace_back(host, action);
  // The X server may also take the host away without telling this
  // connection (another client's event mask, a dying session): look, too.
  QTimer* poll = new QTimer(impl_->widget);
  QObject::connect(poll, &QTimer::timeout, [host, action, poll] {
    Rect rect;
    if (!GetClientRect(host, &rect)) {
      poll->stop();
      action();
    }
  });
  poll->start(250);
}

}  // namespace vx::platform

namespace vx::platform {

void StartToolkitForTests() {
  if (qApp != nullptr) return;
  static int argc = 1;
  static char name[] = "vexlar-tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  new QApplication(argc, argv);
}

void ProcessEventsForTests(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (clock.elapsed() < milliseconds);
}

}  // namespace vx::platform
