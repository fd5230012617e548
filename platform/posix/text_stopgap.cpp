// Until the FreeType version lands: the message text through Qt's painter.
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "platform/posix/text_freetype.h"

namespace vx::platform {

Surface DrawTextLine(const std::string& text, const TextStyle& style) {
  if (qApp == nullptr) {
    // QGuiApplication keeps references to argc and argv, and putenv keeps the string itself, so
    // these are static and outlive the call.
    static int argc = 1;
    static char name[] = "vexlar";
    static char* argv[] = {name, nullptr};
    static char platform[] = "QT_QPA_PLATFORM=offscreen";
    ::putenv(platform);
    // The platform variable must be in the environment by now, because this constructor chooses
    // the plugin. Later calls find qApp set and skip the block.
    new QGuiApplication(argc, argv);
  }
  QFont font(QString::fromStdString(style.fontFamily));
  font.setPixelSize(style.pixelSize);
  font.setBold(style.bold);
  const QString line = QString::fromStdString(text);
  const QFontMetrics metrics(font);
  // At least one pixel, since empty text advances by 0 and a QImage of zero width is null.
  const int width = std::max(1, metrics.horizontalAdvance(line));
  const int height = std::max(1, metrics.height());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(style.background));
  {
    // The inner scope ends the painter before the pixels are read.
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(style.foreground));
    painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, line);
  }
  PixelBuffer pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::memcpy(pixels.data() + static_cast<size_t>(y) * width, image.constScanLine(y),
                static_cast<size_t>(width) * 4);
  }
  return Surface::FromPixels(width, height, std::move(pixels));
}

}  // namespace vx::platform
