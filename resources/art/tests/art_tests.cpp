// Checks the generated pictures as the program will read them: every file
// with its size and format, and every cel of the sprite and mask sheets
// against the AND-then-OR drawing rule.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "state/sprite.h"

namespace {

// The directory is a macro that the build has to define.
const QString kDataDir = QStringLiteral(VEXLAR_TEST_DATA_DIR);

// An unreadable file comes back as a null image, so callers check isNull() before they read
// pixels.
QImage Load(const QString& name) {
  return QImage(kDataDir + "/" + name).convertToFormat(QImage::Format_RGB32);
}

// Drops the alpha byte, so that results compare equal to kBlack and kWhite.
uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0x00FFFFFF; }

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

// --- Files ---------------------------------------------------------------------

struct FileCase {
  const char* name;
  int width, height;
};

// The preview's size follows from its cels: nine of 126 x 78 with a one-pixel border all round
// give 9 * 126 + 2 = 1136 by 78 + 2 = 80.
constexpr FileCase kFiles[] = {
    {"potsprite.bmp", 2021, 454}, {"potmask.bmp", 2021, 454}, {"potpreview.bmp", 1136, 80},
    {"buffer.bmp", 64, 64},       {"potback0.bmp", 141, 124}, {"potback1.bmp", 216, 319},
    {"potback2.bmp", 225, 225},   {"thumb1.png", 150, 95},    {"thumb2.png", 150, 95},
    {"thumb3.png", 150, 95},      {"thumb4.png", 150, 95},    {"thumb5.png", 150, 95},
    {"thumb6.png", 150, 95},      {"thumb7.png", 150, 95},    {"thumb8.png", 150, 95},
    {"thumb9.png", 150, 95},      {"vexlar.png", 256, 256},
};

TEST(ArtFiles, EveryFileIsPresentWithItsExactSize) {
  for (const FileCase& f : kFiles) {
    const QImage image(kDataDir + "/" + f.name);
    // A missing file ends the test here, while a wrong size below is only recorded, so the
    // remaining files are still checked.
    ASSERT_FALSE(image.isNull()) << f.name << " is missing or unreadable";
    EXPECT_EQ(image.width(), f.width) << f.name;
    EXPECT_EQ(image.height(), f.height) << f.name;
  }
}

TEST(ArtFiles, BitmapsAreUncompressed24Or32Bit) {
  for (const FileCase& f : kFiles) {
    const QString name = f.name;
    if (!name.endsWith(".bmp")) continue;
    QFile file(kDataDir + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << f.name;
    // The first 34 bytes reach just to the end of the compression field, which starts at byte 30
    // and is four bytes long.
    const QByteArray head = file.read(34);
    ASSERT_EQ(head.size(), 34) << f.name;
    EXPECT_EQ(head.left(2), QByteArray("BM")) << f.name;
    // Reads a little-endian number from its highest byte down: the bytes 18 00 give 0x0018, which
    // is 24. The cast to uint8_t matters where char is signed, as a byte of 0x80 or more would
    // otherwise set all the higher bits.
    auto le = [&head](int at, int bytes) {
      uint32_t v = 0;
      for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(head[at + i]);
      return v;
    };
    // Compression 0 is the format's code for plain RGB rows. A 32-bit file that stores channel
    // masks has another code there and fails too.
    const uint32_t bits = le(28, 2), compression = le(30, 4);
    EXPECT_TRUE(bits == 24 || bits == 32) << f.name << " has " << bits << " bits per pixel";
    EXPECT_EQ(compression, 0u) << f.name << " is compressed";
  }
}

TEST(ArtFiles, BufferIsBlack) {
  const QImage buffer = Load("buffer.bmp");
  ASSERT_FALSE(buffer.isNull());
  // ASSERT stops at the first wrong pixel, so a bad picture gives one message instead of
  // thousands.
  for (int y = 0; y < buffer.height(); ++y) {
    for (int x = 0; x < buffer.width(); ++x) ASSERT_EQ(Rgb(buffer, x, y), kBlack) << x << "," << y;
  }
}

// The desktop's icon theme gets one icon per size, each a picture of that
// size: a transparent corner, and a disc with more than one colour in it.
TEST(ArtFiles, IconsForEveryThemeSize) {
  const QString themeDir = QStringLiteral(VEXLAR_TEST_ICON_DIR);
  // These sizes repeat kIconSizes from pictures.h, which is not included here, so a size added
  // there must be added here as well.
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const QString path = QStringLiteral("%1/%2x%2/apps/vexlar.png").arg(themeDir).arg(size);
    const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull()) << qPrintable(path) << " is missing or unreadable";
    EXPECT_EQ(icon.size(), QSize(size, size)) << qPrintable(path);
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0) << size << ": the corner is not transparent";
    const int c = size / 2;
    EXPECT_EQ(qAlpha(icon.pixel(c, c)), 255) << size << ": the middle is not opaque";
    // Looks near the top of the middle column, at row 1 for size 16 and row 16 for size 256. The
    // limit of 200 rather than 255 leaves room for a softened rim.
    EXPECT_GT(qAlpha(icon.pixel(c, size / 16)), 200) << size << ": the disc does not fill the icon";
    std::vector<uint32_t> colours;
    for (int y = size / 4; y < size * 3 / 4; ++y) {
      for (int x = size / 4; x < size * 3 / 4; ++x) colours.push_back(Rgb(icon, x, y));
    }
    // std::unique() only drops neighbouring repeats, so the colours have to be sorted first. More
    // than 3 means at least four different colours in the middle half of the icon.
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 3)
        << size << ": the middle is a flat fill";
  }
}

// The backgrounds sit behind the moving images, so they must be dark, yet
// still be pictures rather than a flat fill.
TEST(ArtFiles, BackgroundsAreDarkPictures) {
  for (const char* name : {"potback0.bmp", "potback1.bmp", "potback2.bmp"}) {
    const QImage back = Load(name);
    ASSERT_FALSE(back.isNull()) << name;
    double sum = 0;
    int darkest = 255, brightest = 0;
    for (int y = 0; y < back.height(); ++y) {
      for (int x = 0; x < back.width(); ++x) {
        const int grey = qGray(back.pixel(x, y));
        sum += grey;
        darkest = std::min(darkest, grey);
        brightest = std::max(brightest, grey);
      }
    }
    // Two limits work together: the mean grey keeps the picture dark, and the distance between the
    // darkest and brightest pixel rules out a flat fill, which would pass the first check alone.
    EXPECT_LT(sum / (back.width() * back.height()), 70) << name << " is too bright";
    EXPECT_GT(brightest - darkest, 40) << name << " has no picture in it";
  }
}

// --- Sheets ---------------------------------------------------------------------

struct StripCase {
  std::string name;
  QRect first;  // cel 0
  int count;

  // Cels stand side by side without a gap: with cel 0 at x = 1 and a width of 100, cel 2 starts at
  // x = 201.
  QRect Cel(int k) const { return first.translated(k * first.width(), 0); }
  QRect All() const { return QRect(first.topLeft(), QSize(first.width() * count, first.height())); }
};

// Keeps test names and failure messages readable.
void PrintTo(const StripCase& s, std::ostream* os) { *os << s.name; }

// Takes the layout from the same constants as SheetStrips(), so the sheets are checked against the
// tables and not against the generator's own list. The names also become test names, so they must
// be unique and hold only letters, digits or underscores.
std::vector<StripCase> Strips() {
  std::vector<StripCase> strips;
  for (size_t i = 0; i < vx::kImageTypes.size(); ++i) {
    const vx::ImageType& t = vx::kImageTypes[i];
    strips.push_back({"Type" + std::to_string(i + 1),
                      QRect(t.CelStartX, t.CelStartY, t.CelWidth, t.CelHeight), t.CelCount});
  }
  strips.push_back(
      {"Type8Large",
       QRect(vx::kLargeCelStartX, vx::kLargeCelStartY, vx::kLargeCelWidth, vx::kLargeCelHeight),
       vx::kImageTypes[7].CelCount});
  return strips;
}

// Loads both sheets once per test suite instead of once per test, as they are large and the tests
// only read them. StripSheets inherits this and gets its own load.
class Sheets : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sprite_ = new QImage(Load("potsprite.bmp"));
    mask_ = new QImage(Load("potmask.bmp"));
  }
  static void TearDownTestSuite() {
    delete sprite_;
    delete mask_;
  }
  // A fatal failure here keeps the test body from running. Equal sizes let the tests use one
  // coordinate for both sheets.
  void SetUp() override {
    ASSERT_FALSE(sprite_->isNull()) << "potsprite.bmp is missing";
    ASSERT_FALSE(mask_->isNull()) << "potmask.bmp is missing";
    ASSERT_EQ(sprite_->size(), mask_->size());
  }
  static const QImage& sprite() { return *sprite_; }
  static const QImage& mask() { return *mask_; }

  // Pixels that differ between two cels of the same size, sprite or mask.
  static int Difference(const QRect& a, const QRect& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        // The comparison adds 0 or 1, so a pixel that differs in both sheets still counts once.
        n += Rgb(sprite(), a.x() + x, a.y() + y) != Rgb(sprite(), b.x() + x, b.y() + y) ||
             Rgb(mask(), a.x() + x, a.y() + y) != Rgb(mask(), b.x() + x, b.y() + y);
      }
    }
    return n;
  }

 private:
  static inline QImage* sprite_ = nullptr;
  static inline QImage* mask_ = nullptr;
};

// Joins the shared sheets with a strip as parameter, so that each TEST_P below runs once for each
// entry of Strips().
class StripSheets : public Sheets, public ::testing::WithParamInterface<StripCase> {};

TEST_P(StripSheets, EveryCelFollowsTheMaskRuleAndHasColour) {
  const StripCase& s = GetParam();
  for (int k = 0; k < s.count; ++k) {
    const QRect cel = s.Cel(k);
    int covered = 0;
    for (int y = cel.top(); y <= cel.bottom(); ++y) {
      for (int x = cel.left(); x <= cel.right(); ++x) {
        const uint32_t m = Rgb(mask(), x, y), c = Rgb(sprite(), x, y);
        ASSERT_TRUE(m == kBlack || m == kWhite) << "cel " << k << " mask at " << x << "," << y;
        // Under a white mask the AND keeps the frame, so any colour in the sprite would be ORed
        // into the background.
        if (m == kWhite) {
          ASSERT_EQ(c, kBlack) << "cel " << k << " sprite shows through at " << x << "," << y;
        } else {
          // Black parts of a picture are stored as 1,1,1 by StampCel(), so pure black under a
          // black mask means the two sheets disagree.
          ASSERT_NE(c, kBlack) << "cel " << k << " pure black inside the shape at " << x << ","
                               << y;
          ++covered;
        }
      }
    }
    // At least a twentieth must be covered: more than 400 pixels for a cel of 100 x 80.
    EXPECT_GT(covered, cel.width() * cel.height() / 20) << "cel " << k << " is nearly empty";
  }
}

TEST_P(StripSheets, EveryImageStaysInsideItsCel) {
  const StripCase& s = GetParam();
  for (int k = 0; k < s.count; ++k) {
    // Both sides of a cel must be blank, which leaves at least two empty columns between the
    // pictures of neighbouring cels.
    const QRect cel = s.Cel(k);
    for (int x = cel.left(); x <= cel.right(); ++x) {
      ASSERT_EQ(Rgb(mask(), x, cel.top()), kWhite) << "cel " << k << " touches its top edge";
      ASSERT_EQ(Rgb(mask(), x, cel.bottom()), kWhite) << "cel " << k << " touches its bottom";
    }
    for (int y = cel.top(); y <= cel.bottom(); ++y) {
      ASSERT_EQ(Rgb(mask(), cel.left(), y), kWhite) << "cel " << k << " touches its left edge";
      ASSERT_EQ(Rgb(mask(), cel.right(), y), kWhite) << "cel " << k << " touches its right";
    }
  }
}

// The loop runs cel 0, 1, ..., count - 1 and back to 0; each step must move.
TEST_P(StripSheets, NeighbouringCelsDiffer) {
  const StripCase& s = GetParam();
  for (int k = 0; k < s.count; ++k) {
    // The remainder closes the loop: with 9 cels, cel 8 is compared with cel 0.
    const int next = (k + 1) % s.count;
    EXPECT_GT(Difference(s.Cel(k), s.Cel(next)), 20) << "cels " << k << " and " << next;
  }
}

INSTANTIATE_TEST_SUITE_P(AllStrips, StripSheets, ::testing::ValuesIn(Strips()),
                         [](const auto& info) { return info.param.name; });

TEST_F(Sheets, StripsFitTheSheetsWithoutOverlapping) {
  const std::vector<StripCase> strips = Strips();
  for (size_t i = 0; i < strips.size(); ++i) {
    EXPECT_TRUE(sprite().rect().contains(strips[i].All())) << strips[i].name;
    // Starting at i + 1 tests each pair once and never a strip against itself. Strips that merely
    // touch share no pixel and pass.
    for (size_t j = i + 1; j < strips.size(); ++j) {
      EXPECT_FALSE(strips[i].All().intersects(strips[j].All()))
          << strips[i].name << " and " << strips[j].name;
    }
  }
}

TEST_F(Sheets, NothingIsDrawnOutsideTheCels) {
  const std::vector<StripCase> strips = Strips();
  for (int y = 0; y < mask().height(); ++y) {
    for (int x = 0; x < mask().width(); ++x) {
      bool in_cel = false;
      for (const StripCase& s : strips) in_cel = in_cel || s.All().contains(x, y);
      // Pixels inside a strip are left to the mask rule test, so the two tests together cover the
      // whole sheet.
      if (in_cel) continue;
      ASSERT_EQ(Rgb(mask(), x, y), kWhite) << "mask at " << x << "," << y;
      ASSERT_EQ(Rgb(sprite(), x, y), kBlack) << "sprite at " << x << "," << y;
    }
  }
}

// --- Preview strip ---------------------------------------------------------------

TEST(PreviewStrip, CelsShowTheImageTurningWithinTheStrip) {
  const QImage preview = Load("potpreview.bmp");
  ASSERT_FALSE(preview.isNull());
  auto cel = [](int n) {
    return QRect(vx::kPreviewCelStartX + n * vx::kPreviewCelWidth, vx::kPreviewCelStartY,
                 vx::kPreviewCelWidth, vx::kPreviewCelHeight);
  };
  // QRect takes its bottom right corner as included. Nine cels of 126 x 78 from (1, 1) end at
  // (1134, 78), which leaves column 1135 and row 79 to be checked as border.
  const QRect strip(cel(0).topLeft(), cel(vx::kPreviewCelCount - 1).bottomRight());
  for (int y = 0; y < preview.height(); ++y) {
    for (int x = 0; x < preview.width(); ++x) {
      if (!strip.contains(x, y)) {
        ASSERT_EQ(Rgb(preview, x, y), kBlack) << x << "," << y;
      }
    }
  }
  for (int n = 0; n < vx::kPreviewCelCount; ++n) {
    const QRect c = cel(n);
    int lit = 0, changed = 0;
    // Wraps round, so the last cel is also compared with the first and the turn has to go on
    // without a standstill.
    const QRect next = cel((n + 1) % vx::kPreviewCelCount);
    for (int y = 0; y < c.height(); ++y) {
      for (int x = 0; x < c.width(); ++x) {
        const uint32_t here = Rgb(preview, c.x() + x, c.y() + y);
        const bool edge = x == 0 || y == 0 || x == c.width() - 1 || y == c.height() - 1;
        if (edge) {
          ASSERT_EQ(here, kBlack) << "cel " << n << " spills over its edge";
        }
        // The preview has no mask, so any pixel that is not pure black counts as part of the
        // picture.
        lit += here != kBlack;
        changed += here != Rgb(preview, next.x() + x, next.y() + y);
      }
    }
    // A cel of 126 x 78 has 9828 pixels, so more than 491 of them must be lit.
    EXPECT_GT(lit, c.width() * c.height() / 20) << "preview cel " << n << " is nearly empty";
    EXPECT_GT(changed, 20) << "preview cels " << n << " and the next are the same";
  }
}

}  // namespace
