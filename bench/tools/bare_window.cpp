// The reference for the start-up measurement: the least a Qt Widgets
// program does to cover the screen, a borderless window over the primary
// screen painted one colour, shown straight away.
//   bare_window RRGGBB
#include <QApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <cstdlib>

namespace {

class Plain : public QWidget {
 public:
  explicit Plain(QColor colour)
      : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint),
        colour_(colour) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

 private:
  QColor colour_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const unsigned long rgb = argc > 1 ? std::strtoul(argv[1], nullptr, 16) : 0;
  Plain window{QColor::fromRgb(static_cast<QRgb>(rgb))};
  window.setGeometry(QGuiApplication::primaryScreen()->geometry());
  window.show();
  return app.exec();
}
