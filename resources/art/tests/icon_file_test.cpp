// Reads the Windows icon file back as the system does: its directory, then
// each picture it points at, which must be the icon theme's drawing of the
// same size, pixel for pixel, with a mask that hides exactly the
// transparent pixels.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

namespace {

struct Entry {
  int width, height, colours, reserved, planes, bits;
  uint32_t bytes, offset;
};

uint32_t Le(const QByteArray& data, qsizetype at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | uint8_t(data[at + i]);
  return v;
}

class WindowsIcon : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile file(QStringLiteral(VEXLAR_TEST_DATA_DIR "/vexlar.ico"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "vexlar.ico is missing";
    ico_ = file.readAll();
    ASSERT_GE(ico_.size(), 6);
    ASSERT_EQ(Le(ico_, 0, 2), 0u) << "reserved field";
    ASSERT_EQ(Le(ico_, 2, 2), 1u) << "not an icon file (2 would be a cursor)";
    const int count = int(Le(ico_, 4, 2));
    ASSERT_GE(ico_.size(), 6 + 16 * count) << "the directory is cut short";
    for (int i = 0; i < count; ++i) {
      const qsizetype at = 6 + 16 * i;
      // A width or height byte of 0 means 256.
      const int w = uint8_t(ico_[at]), h = uint8_t(ico_[at + 1]);
      entries_.push_back({w == 0 ? 256 : w, h == 0 ? 256 : h, uint8_t(ico_[at + 2]),
                          uint8_t(ico_[at + 3]), int(Le(ico_, at + 4, 2)), int(Le(ico_, at + 6, 2)),
                          Le(ico_, at + 8, 4), Le(ico_, at + 12, 4)});
    }
  }

  // The picture an entry holds, as straight ARGB; null when it cannot be
  // read. PNG data is read by Qt; a bitmap is read here, as the system reads
  // it, so that a wrong row order or channel order shows.
  QImage Picture(const Entry& e, std::vector<bool>* transparentByMask) const {
    const QByteArray data = ico_.mid(e.offset, e.bytes);
    if (data.startsWith("\x89PNG")) {
      return QImage::fromData(data, "PNG").convertToFormat(QImage::Format_ARGB32);
    }
    if (data.size() < 40 || Le(data, 0, 4) != 40) return {};
    const int w = int(Le(data, 4, 4)), h2 = int(Le(data, 8, 4));
    if (w != e.width || h2 != 2 * e.height || Le(data, 14, 2) != 32 || Le(data, 16, 4) != 0) {
      return {};
    }
    const int h = h2 / 2, maskStride = ((w + 31) / 32) * 4;
    if (data.size() != 40 + qsizetype(w) * h * 4 + qsizetype(maskStride) * h) return {};
    QImage out(w, h, QImage::Format_ARGB32);
    transparentByMask->assign(size_t(w) * h, false);
    for (int row = 0; row < h; ++row) {
      const int y = h - 1 - row;  // bottom-up
      for (int x = 0; x < w; ++x) {
        out.setPixel(x, y, Le(data, 40 + (qsizetype(row) * w + x) * 4, 4));
        const uint8_t maskByte =
            uint8_t(data[40 + qsizetype(w) * h * 4 + row * maskStride + x / 8]);
        (*transparentByMask)[size_t(y) * w + x] = (maskByte & (0x80 >> (x % 8))) != 0;
      }
    }
    return out;
  }

  QByteArray ico_;
  std::vector<Entry> entries_;
};

TEST_F(WindowsIcon, DirectoryListsTheFourSizesAndTheirDataFillsTheFile) {
  ASSERT_EQ(entries_.size(), 4u);
  const int sizes[] = {16, 32, 48, 256};
  uint32_t next = 6 + 16 * 4;
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    EXPECT_EQ(e.width, sizes[i]) << "entry " << i;
    EXPECT_EQ(e.height, sizes[i]) << "entry " << i;
    EXPECT_EQ(e.colours, 0) << "entry " << i << " claims a palette";
    EXPECT_EQ(e.reserved, 0) << "entry " << i;
    EXPECT_EQ(e.planes, 1) << "entry " << i;
    EXPECT_EQ(e.bits, 32) << "entry " << i;
    // Each picture follows the one before without a gap or an overlap.
    EXPECT_EQ(e.offset, next) << "entry " << i;
    next = e.offset + e.bytes;
  }
  EXPECT_EQ(qsizetype(next), ico_.size()) << "the last picture does not end the file";
}

TEST_F(WindowsIcon, EveryPictureIsTheThemeIconOfItsSize) {
  for (const Entry& e : entries_) {
    std::vector<bool> masked;
    const QImage picture = Picture(e, &masked);
    ASSERT_FALSE(picture.isNull()) << e.width << ": unreadable picture data";
    ASSERT_EQ(picture.size(), QSize(e.width, e.height)) << "the directory and the data disagree";
    const QString themeIcon =
        QStringLiteral(VEXLAR_TEST_ICON_DIR "/%1x%1/apps/vexlar.png").arg(e.width);
    const QImage expected = QImage(themeIcon).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull()) << qPrintable(themeIcon);
    int differing = 0;
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) differing += picture.pixel(x, y) != expected.pixel(x, y);
    }
    EXPECT_EQ(differing, 0) << e.width << ": pixels differ from " << qPrintable(themeIcon);
    if (masked.empty()) continue;  // PNG: transparency is in the alpha alone
    int maskErrors = 0;
    for (int y = 0; y < e.height; ++y) {
      for (int x = 0; x < e.width; ++x) {
        maskErrors += masked[size_t(y) * e.width + x] != (qAlpha(picture.pixel(x, y)) == 0);
      }
    }
    EXPECT_EQ(maskErrors, 0) << e.width << ": the AND mask does not match the alpha";
  }
}

}  // namespace
