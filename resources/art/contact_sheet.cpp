// Lays every generated picture out on one large PNG for people to look at:
// each strip composited the program's way (mask AND, sprite OR) over black
// and over each background, the preview strip, the backgrounds themselves,
// the thumbnails and the icon.
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <vector>

#include "motifs.h"
#include "sheet.h"

namespace {

// Pixels between pictures, around the sheet's edge and taken up by a heading line.
constexpr int kGap = 6, kPad = 12, kLabel = 18;

// `back` follows the numbers in the file names, while `thumbs[0]` holds thumb1.png.
struct Inputs {
  vx::art::Sheets sheets;
  QImage preview, back[3], thumbs[9], icon;
};

bool Load(const QString& dir, const QString& name, QImage& out) {
  out = QImage(dir + "/" + name);
  if (out.isNull()) std::fprintf(stderr, "contact sheet: cannot read %s\n", qPrintable(name));
  return !out.isNull();
}

bool LoadAll(const QString& dir, Inputs& in) {
  // The plain & evaluates both sides, unlike &&, so one run reports each file that cannot be read
  // instead of stopping at the first.
  bool ok = Load(dir, "potsprite.bmp", in.sheets.sprite) &
            Load(dir, "potmask.bmp", in.sheets.mask) & Load(dir, "potpreview.bmp", in.preview) &
            Load(dir, "vexlar.png", in.icon);
  for (int i = 0; i < 3; ++i) ok &= Load(dir, QString("potback%1.bmp").arg(i), in.back[i]);
  for (int i = 0; i < 9; ++i) ok &= Load(dir, QString("thumb%1.png").arg(i + 1), in.thumbs[i]);
  if (!ok) return false;
  in.sheets.sprite = in.sheets.sprite.convertToFormat(QImage::Format_RGB32);
  in.sheets.mask = in.sheets.mask.convertToFormat(QImage::Format_RGB32);
  return true;
}

// Fills `area` of `frame` with `tile` repeated from the frame's origin, the
// way the program tiles a background over the screen.
void Tile(QImage& frame, const QRect& area, const QImage& tile) {
  QPainter p(&frame);
  // The pattern is tied to the frame, not to `area`: a band starting at y = 130 over a tile 124
  // pixels high begins with the tile's row 6.
  p.setBrushOrigin(0, 0);
  p.fillRect(area, QBrush(tile));
}

// A tall canvas with a cursor, `y_`, that moves down it. Callers draw at y() and then pass the
// height they used to Advance(); Label() moves the cursor itself. The content has to end within
// the 9000 rows, because the canvas does not grow, and Finish() cuts off the unused rest.
class Sheet {
 public:
  explicit Sheet(int width) : image_(width, 9000, QImage::Format_RGB32) {
    image_.fill(QColor(48, 48, 52));
  }
  void Label(const QString& text) {
    QPainter p(&image_);
    p.setPen(QColor(235, 235, 235));
    p.setFont(QFont("Sans", 10, QFont::Bold));
    p.drawText(QPoint(kPad, y_ + 13), text);
    y_ += kLabel;
  }
  // A QImage takes one active painter at a time, so a caller's painter has to be gone before
  // Label() opens its own.
  QImage& image() { return image_; }
  int y() const { return y_; }
  void Advance(int h) { y_ += h + kGap; }
  QImage Finish() { return image_.copy(0, 0, image_.width(), y_ + kPad); }

 private:
  QImage image_;
  int y_ = kPad;
};

void DrawStrips(Sheet& sheet, const Inputs& in) {
  // Entry 0 is the plain fill and entry g names `back[g - 1]`, so the order has to match the
  // background files.
  static const char* kGrounds[] = {"black", "Pot Leaves", "Alien Head", "Skulls"};
  for (const vx::art::Strip& s : vx::art::SheetStrips()) {
    sheet.Label(QString("%1: %2 cels of %3 x %4")
                    .arg(s.name)
                    .arg(s.count)
                    .arg(s.cel.width())
                    .arg(s.cel.height()));
    for (int g = 0; g < 4; ++g) {
      // Covers the cels and the gaps between them, without a gap after the last: three cels 40
      // wide give 3 * 46 - 6 = 132.
      const QRect band(kPad, sheet.y(), s.count * (s.cel.width() + kGap) - kGap, s.cel.height());
      if (g == 0) {
        QPainter(&sheet.image()).fillRect(band, Qt::black);
      } else {
        Tile(sheet.image(), band, in.back[g - 1]);
      }
      for (int k = 0; k < s.count; ++k) {
        // In the sheets the cels of a strip touch, so the source steps by the bare cel width; kGap
        // is added to the target position alone.
        const QRect cel(s.start + QPoint(k * s.cel.width(), 0), s.cel);
        vx::art::BlitCel(in.sheets, cel, sheet.image(),
                         QPoint(band.x() + k * (s.cel.width() + kGap), band.y()));
      }
      QPainter p(&sheet.image());
      p.setPen(QColor(200, 200, 200));
      p.setFont(QFont("Sans", 8));
      p.drawText(QPoint(band.right() + 8, band.y() + 12), kGrounds[g]);
      sheet.Advance(s.cel.height());
    }
  }
}

void DrawOthers(Sheet& sheet, const Inputs& in) {
  sheet.Label("Preview strip");
  QPainter(&sheet.image()).drawImage(kPad, sheet.y(), in.preview);
  sheet.Advance(in.preview.height());

  sheet.Label("Backgrounds: Pot Leaves (3 x 2 tiles), Alien Head, Skulls (3 x 2 tiles)");
  int x = kPad;
  // Columns and rows of copies. The head is a single picture, not a tile, so it appears once.
  const QSize spans[3] = {{3, 2}, {1, 1}, {3, 2}};
  int tallest = 0;
  for (int i = 0; i < 3; ++i) {
    const QRect area(x, sheet.y(), in.back[i].width() * spans[i].width(),
                     in.back[i].height() * spans[i].height());
    QPainter p(&sheet.image());
    for (int ty = 0; ty < spans[i].height(); ++ty) {
      for (int tx = 0; tx < spans[i].width(); ++tx) {
        // Drawn copy by copy from the corner of `area`, since Tile() would start the pattern at
        // the canvas origin and cut into the first tile.
        p.drawImage(area.x() + tx * in.back[i].width(), area.y() + ty * in.back[i].height(),
                    in.back[i]);
      }
    }
    x += area.width() + 3 * kGap;
    tallest = std::max(tallest, area.height());
  }
  sheet.Advance(tallest);

  sheet.Label("Thumbnails 1 to 9, the icon over light and dark");
  QPainter p(&sheet.image());
  for (int i = 0; i < 9; ++i) p.drawImage(kPad + i * (150 + kGap), sheet.y(), in.thumbs[i]);
  // Past nine slots of 150 pixels: 12 + 9 * 156 + 12 = 1428. The second plate then ends at 1946,
  // inside the 2200-pixel sheet.
  const int ix = kPad + 9 * (150 + kGap) + 2 * kGap;
  p.fillRect(ix, sheet.y(), 256, 256, QColor(225, 225, 225));
  p.drawImage(ix, sheet.y(), in.icon);
  p.fillRect(ix + 256 + kGap, sheet.y(), 256, 256, QColor(20, 20, 20));
  p.drawImage(ix + 256 + kGap, sheet.y(), in.icon);
  sheet.Advance(256);
}

}  // namespace

int main(int argc, char** argv) {
  // Drawing text needs the application object. It also removes the options Qt knows from `argc`,
  // so it comes before the count is checked.
  QGuiApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: vexlar_contact_sheet DATA_DIRECTORY OUTPUT.png\n");
    return 2;
  }
  Inputs in;
  if (!LoadAll(QString::fromLocal8Bit(argv[1]), in)) return 1;
  Sheet sheet(2200);
  DrawStrips(sheet, in);
  DrawOthers(sheet, in);
  if (!sheet.Finish().save(QString::fromLocal8Bit(argv[2]))) {
    std::fprintf(stderr, "contact sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
