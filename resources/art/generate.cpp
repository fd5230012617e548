// Draws every picture the program reads, and the Windows icon file, into the
// directory named first on the command line, and the desktop icon at each of
// its sizes into the icon theme folder named second. The output depends on
// nothing but this code: no randomness without a fixed seed and no text, so
// every build writes the same bytes.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "icon_file.h"
#include "motifs.h"
#include "pictures.h"
#include "sheet.h"

namespace {

// Pixels along each cel edge that must stay clear, so that no picture ever
// touches the edge of its cel.
constexpr int kClearBorder = 2;

bool DrawSheets(vx::art::Sheets& sheets) {
  for (const vx::art::Strip& strip : vx::art::SheetStrips()) {
    for (int k = 0; k < strip.count; ++k) {
      QImage cel = vx::art::NewCel(strip.cel);
      {
        QPainter p(&cel);
        strip.paint(p, strip.cel, k, strip.count);
      }
      const QPoint at = strip.start + QPoint(k * strip.cel.width(), 0);
      if (!vx::art::StampCel(cel, at, kClearBorder, sheets)) {
        std::fprintf(stderr, "vexlar_artgen: cel %d of \"%s\" reaches the edge of its cel\n", k,
                     strip.name);
        return false;
      }
    }
  }
  return true;
}

bool Save(const QImage& image, const QString& path) {
  if (image.save(path)) return true;
  std::fprintf(stderr, "vexlar_artgen: cannot write %s\n", qPrintable(path));
  return false;
}

// The icon theme's layout: <size>x<size>/apps/vexlar.png for every size.
bool DrawIcons(const QString& themeDir) {
  for (int size : vx::art::kIconSizes) {
    const QString dir = QStringLiteral("%1/%2x%2/apps").arg(themeDir).arg(size);
    if (!QDir().mkpath(dir)) {
      std::fprintf(stderr, "vexlar_artgen: cannot create %s\n", qPrintable(dir));
      return false;
    }
    if (!Save(vx::art::MakeIcon(size), dir + "/vexlar.png")) return false;
  }
  return true;
}

// The Windows icon, vexlar.ico: the same drawings as the icon theme's, at
// the sizes the Windows build's program file carries.
bool WriteWindowsIcon(const QString& path) {
  std::vector<QImage> icons;
  for (int size : vx::art::kWindowsIconSizes) icons.push_back(vx::art::MakeIcon(size));
  const QByteArray ico = vx::art::MakeIconFile(icons);
  QFile file(path);
  if (!ico.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size() &&
      file.flush()) {
    return true;
  }
  std::fprintf(stderr, "vexlar_artgen: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexlar_artgen DATA_DIRECTORY ICON_THEME_DIRECTORY\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  if (!QDir().mkpath(dir)) {
    std::fprintf(stderr, "vexlar_artgen: cannot create %s\n", argv[1]);
    return 1;
  }
  vx::art::Sheets sheets = vx::art::NewSheets(vx::art::kSheetSize);
  if (!DrawSheets(sheets)) return 1;

  // The program makes a smaller buffer picture screen-sized itself, black
  // beyond the picture, so a small black square serves every screen and
  // ships no megabytes of zeros.
  QImage buffer(64, 64, QImage::Format_RGB32);
  buffer.fill(Qt::black);
  std::vector<std::pair<std::string, QImage>> files{
      {"potsprite.bmp", sheets.sprite},
      {"potmask.bmp", sheets.mask},
      {"potpreview.bmp", vx::art::MakePreviewStrip()},
      {"buffer.bmp", buffer},
      {"potback0.bmp", vx::art::MakeLeafTile()},
      {"potback1.bmp", vx::art::MakeAlienHead()},
      {"potback2.bmp", vx::art::MakeSkullTile()},
      {"vexlar.png", vx::art::MakeIcon(256)},
  };
  for (int type = 1; type <= 8; ++type) {
    files.emplace_back("thumb" + std::to_string(type) + ".png",
                       vx::art::MakeThumbnail(sheets, type));
  }
  files.emplace_back("thumb9.png", vx::art::MakeSelectAllThumbnail(sheets));

  for (const auto& [name, image] : files) {
    const QString path = dir + "/" + QString::fromStdString(name);
    // BMP files are written without alpha: 24-bit, as the program expects.
    const QImage out = path.endsWith(".bmp") ? image.convertToFormat(QImage::Format_RGB32) : image;
    if (!Save(out, path)) return 1;
  }
  if (!WriteWindowsIcon(dir + "/vexlar.ico")) return 1;
  return DrawIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
