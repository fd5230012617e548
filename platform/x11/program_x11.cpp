// The application, signals, message boxes, the instance lock, foreign
// windows and the rest of the Linux Platform on Qt and xcb.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/dpms.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/forms.h"
#include "platform/program.h"
#include "platform/settings_place.h"
#include "platform/saver_system.h"
#include "platform/sequencer.h"
#include "platform/bitmap_file.h"
#include "platform/posix/text_freetype.h"
#include "platform/x11/forms_x11.h"
#include "platform/x11/host_watch.h"
#include "platform/x11/instance_lock.h"
#include "platform/x11/presenter.h"
#include "platform/x11/music_module.h"
#include "platform/x11/x11_platform.h"

namespace vx::platform {

namespace {

// A signal handler can reach nothing but process-wide state, so the pipe
// that carries signals to the event loop is the one global of the backend.
int g_signalPipe[2] = {-1, -1};

void OnSignal(int) {
  char byte = 1;
  // Only async-signal-safe work here; the event loop does the rest.
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

void WatchSignals(QApplication& app, X11Platform& x11) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
  ::fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, [&x11] {
    char buffer[16];
    [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], buffer, sizeof buffer);
    if (x11.terminateAction) x11.RunHandler(x11.terminateAction);
    // Whatever the action did, a signal to end means the end.
    x11.RunHandler([&x11] { x11.End(); });
  });
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

// A connection of our own for questions about foreign windows, which are
// asked even when the toolkit runs without X (offscreen, in tests).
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


}  // namespace

// Qt says at every start that XDG_RUNTIME_DIR is unset when it is, though
// nothing of ours needs the folder it means (the lock finds its own): that
// line alone is dropped; everything else goes where it went.
QtMessageHandler g_toolkitMessages = nullptr;

void FilterToolkitMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"))) return;
  if (g_toolkitMessages != nullptr) g_toolkitMessages(type, context, text);
}

// --- The platform ---------------------------------------------------------------

xcb_connection_t* ToolkitConnection() {
  auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

X11Platform::X11Platform(Options options) : options_(std::move(options)) {}

X11Platform::~X11Platform() {
  for (QAbstractNativeEventFilter* filter : {static_cast<QAbstractNativeEventFilter*>(hostWatch_), stackingWatch_}) {
    if (filter != nullptr && qApp != nullptr) qApp->removeNativeEventFilter(filter);
    delete filter;
  }
}

X11Platform& X11(Platform& platform) {
  auto* x11 = dynamic_cast<X11Platform*>(&platform);
  if (x11 == nullptr) throw std::logic_error("windows need the X11 platform");
  return *x11;
}

HostWatch& X11Platform::hostWatch() {
  if (hostWatch_ == nullptr) {
    hostWatch_ = new HostWatch;
    qApp->installNativeEventFilter(hostWatch_);
  }
  return *hostWatch_;
}

std::filesystem::path X11Platform::DataDirectory() const {
  if (!options_.dataDirectory.empty()) return options_.dataDirectory;
  return dataPlace_.Folder();
}

std::filesystem::path X11Platform::SettingsDirectory() const {
  if (!options_.settingsDirectory.empty()) return options_.settingsDirectory;
  return UserSettingsDirectory();
}

void X11Platform::OnTerminate(std::function<void()> action) {
  terminateAction = std::move(action);
}

void X11Platform::EndProgram(int status) {
  if (options_.endHook) {
    options_.endHook(status);
    throw EndOfProgram();  // an end hook that returns still must not come back here
  }
  // Silence at once, and wait for nothing: the exit takes the synthesiser's
  // threads along and the sound server drops what they had queued.
  if (sequencer_) sequencer_->SilenceForExit();
  std::fflush(nullptr);
  ::_exit(status);
}

void X11Platform::PrefetchBitmap(const std::filesystem::path& file) { prefetch_.Start(file); }

BitmapLoad X11Platform::LoadBitmap(const std::filesystem::path& file) { return prefetch_.Load(file); }

Surface X11Platform::DrawText(const std::string& text, const TextStyle& style) {
  return DrawTextLine(text, style);
}

bool X11Platform::DisplayAsleep() {
  xcb_connection_t* c = ToolkitConnection();
  if (c == nullptr) return false;
  const xcb_query_extension_reply_t* dpms = xcb_get_extension_data(c, &xcb_dpms_id);
  if (dpms == nullptr || !dpms->present) return false;
  std::unique_ptr<xcb_dpms_info_reply_t, decltype(&free)> info(
      xcb_dpms_info_reply(c, xcb_dpms_info(c), nullptr), &free);
  return info != nullptr && info->state != 0 && info->power_level != XCB_DPMS_DPMS_MODE_ON;
}

std::optional<std::string> X11Platform::Environment(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

Sequencer& X11Platform::Music() {
  if (!sequencer_) sequencer_ = std::make_unique<LoadedSequencer>();
  return sequencer_->sequencer();
}

namespace {

// Linux keeps no saver password and has no display settings dialog of that
// kind: the desktop's own screen lock protects the session.
class X11SaverSystem : public SaverSystem {
 public:
  explicit X11SaverSystem(Platform& platform) : platform_(platform) {}
  SystemFamily Family() override { return SystemFamily::kOther; }
  std::optional<std::string> PasswordSetting() override { return std::nullopt; }
  void SetSaverRunning(bool) override {}
  bool VerifyPassword(intptr_t) override { return true; }
  bool DisplayPropertiesOpen() override { return false; }
  void ChangePassword(intptr_t) override {
    PlainBox(platform_,
           "Vexlar keeps no password of its own on this system.\r"
           "To protect your session, use your desktop's own screen lock.");
  }

 private:
  Platform& platform_;
};

}  // namespace

SaverSystem& X11Platform::System() {
  if (!system_) system_ = std::make_unique<X11SaverSystem>(*this);
  return *system_;
}

bool X11Platform::TakeInstanceLock() {
  if (!lockAsked_) {
    lockAsked_ = true;
    lockTaken_ = TakeDisplayLock(std::getenv("DISPLAY"), &lockFd_);
  }
  return lockTaken_;
}

bool ChecksDashOptions() { return true; }

int RunProgram(int argc, char** argv, const std::function<void(Platform&)>& main) {
  // Without a display the toolkit would abort with advice about reinstalling;
  // a saver started with no display says so and ends.
  const char* display = std::getenv("DISPLAY");
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const bool needsX = qpa == nullptr || std::strncmp(qpa, "xcb", 3) == 0 || qpa[0] == 0;
  // The look is kept open until the toolkit has its own connection: an X
  // server that resets when its last client leaves cannot do so in between.
  xcb_connection_t* probe = nullptr;
  if (needsX) {
    int screen = 0;
    probe = xcb_connect(display, &screen);
    const bool ok = xcb_connection_has_error(probe) == 0;
    const xcb_setup_t* setup = ok ? xcb_get_setup(probe) : nullptr;
    xcb_screen_iterator_t it{};
    if (setup != nullptr) it = xcb_setup_roots_iterator(setup);
    for (int i = 0; setup != nullptr && i < screen && it.rem; ++i) xcb_screen_next(&it);
    const int depth = setup != nullptr && it.rem ? it.data->root_depth : 0;
    if (!ok) {
      xcb_disconnect(probe);
      std::fprintf(stderr, "vexlar: cannot open display %s\n", display ? display : "(DISPLAY is not set)");
      return 1;
    }
    // The pictures are true colour; on a display of fewer colours nothing
    // would show, and the toolkit would fill the session log with warnings.
    if (depth < 24) {
      xcb_disconnect(probe);
      std::fprintf(stderr, "vexlar: display %s has %d-bit colour; 24-bit colour is needed\n",
                   display ? display : "", depth);
      return 1;
    }
  }
  g_toolkitMessages = qInstallMessageHandler(FilterToolkitMessages);
  QApplication app(argc, argv);
  if (probe != nullptr) xcb_disconnect(probe);
  app.setQuitOnLastWindowClosed(false);
  X11Platform::Options options;
  for (int i = 1; i < argc; ++i) options.commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
  X11Platform platform(std::move(options));
  WatchSignals(app, platform);
  main(platform);
  // The program lives while one of its windows is loaded.
  if (platform.loadedForms == 0 && platform.foreignViews == 0) platform.End();
  app.exec();
  platform.End();
}

void X11Platform::ShowBox(const std::string& text, const std::string& title) {
  if (options_.messageSink) {
    options_.messageSink(title, text);
    return;
  }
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
  boxUp = true;
  box.exec();
  boxUp = false;
  if (!fullScreen.empty()) {
    QGuiApplication::restoreOverrideCursor();
    RegrabFullScreen();
  }
}

// --- Foreign windows -------------------------------------------------------------

void ListenTo(xcb_connection_t* c, xcb_window_t window, uint32_t events) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
      xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr), &free);
  const uint32_t mask = (attributes ? attributes->your_event_mask : 0) | events;
  xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
}

namespace {

// Whether the window can be drawn into: an InputOutput window of our screen
// that is not the root window. Pixmaps and input-only windows are not.
std::optional<Rect> DrawableWindowSize(XConnection& x, xcb_window_t window) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&free)> attributes(
      xcb_get_window_attributes_reply(x.connection,
                                      xcb_get_window_attributes(x.connection, window), nullptr),
      &free);
  if (!attributes || attributes->_class != XCB_WINDOW_CLASS_INPUT_OUTPUT) return std::nullopt;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
      xcb_get_geometry_reply(x.connection, xcb_get_geometry(x.connection, window), nullptr),
      &free);
  // A window of another screen cannot hold ours, and the root window is no
  // window in that sense: it is never destroyed, so something shown in it
  // would stay for good.
  if (!geometry || geometry->root != x.screen->root) return std::nullopt;
  if (window == x.screen->root) return std::nullopt;
  return Rect{0, 0, geometry->width, geometry->height};
}

XConnection& QueryConnection() {
  static std::unique_ptr<XConnection> x;
  if (!x || !x->ok()) x = std::make_unique<XConnection>();
  return *x;
}

}  // namespace

std::optional<Rect> ForeignWindowSize(Platform&, intptr_t window) {
  if (window <= 0 || window > UINT32_MAX) return std::nullopt;
  XConnection& x = QueryConnection();
  if (!x.ok()) return std::nullopt;
  return DrawableWindowSize(x, static_cast<xcb_window_t>(window));
}

void Form::EmbedInto(intptr_t hostWindow, int width, int height) {
  QWidget* widget = impl_->widget;
  impl_->host = hostWindow;
  const auto host = static_cast<xcb_window_t>(hostWindow);
  xcb_connection_t* c = ToolkitConnection();
  // Hearing about the host's end is asked for first: once that request has
  // gone through, no way the host can go unnoticed remains.
  if (c != nullptr) {
    ListenTo(c, host, XCB_EVENT_MASK_STRUCTURE_NOTIFY);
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

void Form::ResizeEmbedded(int width, int height) {
  impl_->widget->setGeometry(0, 0, width, height);
}

void Form::OnHostDestroyed(std::function<void()> action) {
  intptr_t host = impl_->host;
  if (host == 0 || qApp == nullptr) return;
  X11Platform& x11 = impl_->x11;
  x11.hostWatch().Of(host).destroyed = action;
  // The X server may also take the host away without telling this
  // connection (another client's event mask, a dying session): look, too.
  auto* poll = new QTimer(impl_->widget);
  QObject::connect(poll, &QTimer::timeout, [&x11, host, action, poll] {
    if (!ForeignWindowSize(x11, host)) {
      poll->stop();
      action();
    }
  });
  poll->start(250);
}

void Form::OnHostResized(std::function<void(int, int)> action) {
  intptr_t host = impl_->host;
  if (host == 0 || qApp == nullptr) return;
  impl_->x11.hostWatch().Of(host).resized = std::move(action);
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

}  // namespace vx::platform
