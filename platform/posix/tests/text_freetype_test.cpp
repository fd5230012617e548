// The message line drawn with fontconfig and FreeType: its size against the
// font's own metrics and the sizes the line always had, its colours, its
// place on the picture, and text the font cannot draw.
#include "platform/posix/text_freetype.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace vx::platform {
namespace {

// The message's style.
TextStyle Message() {
  TextStyle style;
  style.fontFamily = "Arial";
  style.pixelSize = 16;
  style.bold = true;
  style.foreground = 0x008000;
  style.background = 0x000000;
  return style;
}

// The columns and rows that hold anything but the background.
struct Ink {
  int left = -1, right = -1, top = -1, bottom = -1;
};

Ink InkOf(const Surface& s, uint32_t background) {
  Ink ink;
  for (int y = 0; y < s.Height(); ++y) {
    for (int x = 0; x < s.Width(); ++x) {
      if (s.Pixel(x, y) == background) continue;
      if (ink.left < 0 || x < ink.left) ink.left = x;
      ink.right = std::max(ink.right, x);
      if (ink.top < 0) ink.top = y;
      ink.bottom = y;
    }
  }
  return ink;
}

// The file fontconfig gives for the style, read with FreeType directly.
class FontFile {
 public:
  explicit FontFile(const TextStyle& style) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(style.fontFamily.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcChar8* family = nullptr;
      FcPatternGetString(match, FC_FAMILY, 0, &family);
      family_ = reinterpret_cast<const char*>(family);
      FT_Init_FreeType(&library_);
      FT_New_Face(library_, reinterpret_cast<const char*>(file), 0, &face_);
    }
    if (match != nullptr) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  ~FontFile() {
    if (face_ != nullptr) FT_Done_Face(face_);
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }

  const std::string& family() const { return family_; }
  FT_Face face() const { return face_; }

  // The advance of ASCII text in design units scaled to the size, exactly.
  double Advance(const std::string& text, int pixelSize) const {
    double units = 0;
    for (unsigned char c : text) {
      FT_Load_Char(face_, c, FT_LOAD_NO_SCALE);
      units += face_->glyph->metrics.horiAdvance;
    }
    return units * pixelSize / face_->units_per_EM;
  }

 private:
  std::string family_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

TEST(TextLine, KeepsTheSizeOfTheFontsOwnMetrics) {
  const TextStyle style = Message();
  const FontFile font(style);
  ASSERT_NE(font.face(), nullptr) << "no font for Arial";
  // The font the message has always been measured in.
  ASSERT_EQ(font.family(), "Nimbus Sans") << "Arial's metric twin is missing";
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(font.face(), FT_SFNT_OS2));
  ASSERT_NE(os2, nullptr);
  // The line holds the tallest glyph and the deepest one the font declares.
  const double em = font.face()->units_per_EM;
  const int height = static_cast<int>(std::ceil(os2->usWinAscent * 16 / em)) +
                     static_cast<int>(std::ceil(os2->usWinDescent * 16 / em));
  struct Case {
    const char* text;
    int width;  // as the toolkit measured it before
  } cases[] = {
      {"  Vexlar on every monitor  ", 200},
      {"  Hello, world!  ", 114},
      {"Waving flags & leaves, 1999", 212},
      {"  H  ", 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Surface line = DrawTextLine(c.text, style);
    EXPECT_EQ(line.Width(), c.width);
    EXPECT_NEAR(line.Width(), font.Advance(c.text, 16), 1.0);
    EXPECT_EQ(line.Height(), height);
    EXPECT_EQ(line.Height(), 23);
  }
}

TEST(TextLine, BlendsOnlyBetweenItsTwoColoursAndCentresTheText) {
  TextStyle style = Message();
  style.foreground = 0x00F08020;
  style.background = 0x00102040;
  const Surface line = DrawTextLine("  H  ", style);
  ASSERT_FALSE(line.Empty());
  bool solid = false;
  for (int y = 0; y < line.Height(); ++y) {
    for (int x = 0; x < line.Width(); ++x) {
      const uint32_t p = line.Pixel(x, y);
      solid = solid || p == style.foreground;
      // Every channel lies between the background's and the foreground's,
      // and all three are mixed in the same measure.
      double share[3];
      for (int c = 0; c < 3; ++c) {
        const int shift = 16 - 8 * c;
        const int v = (p >> shift) & 0xFF, b = (style.background >> shift) & 0xFF,
                  f = (style.foreground >> shift) & 0xFF;
        ASSERT_GE(v, std::min(b, f)) << x << "," << y;
        ASSERT_LE(v, std::max(b, f)) << x << "," << y;
        share[c] = double(v - b) / (f - b);
      }
      EXPECT_NEAR(share[0], share[1], 0.02) << x << "," << y;
      EXPECT_NEAR(share[0], share[2], 0.02) << x << "," << y;
    }
  }
  EXPECT_TRUE(solid) << "the stems of a bold H are solid foreground";
  // H is symmetric, and so are the blanks around it.
  const Ink ink = InkOf(line, style.background);
  ASSERT_GE(ink.left, 0);
  EXPECT_LE(std::abs(ink.left - (line.Width() - 1 - ink.right)), 1);
  // Capitals stand on the baseline, the ascent below the top: nothing of an
  // H lies in the descent.
  EXPECT_EQ(ink.bottom, 17);
  EXPECT_GT(ink.top, 0);
}

TEST(TextLine, AnEmptyLineIsOnePixelOfBackgroundAsHighAsTheLine) {
  const TextStyle style = Message();
  const Surface line = DrawTextLine("", style);
  EXPECT_EQ(line.Width(), 1);
  EXPECT_EQ(line.Height(), DrawTextLine("x", style).Height());
  EXPECT_EQ(InkOf(line, style.background).left, -1);
}

TEST(TextLine, DrawsCharactersTheFontLacksInAnotherFontOrAsMissing) {
  const TextStyle style = Message();
  const Surface both = DrawTextLine("xx", style);
  // A snowman: not in the message's font, in the system's sans serif.
  const Surface snowman = DrawTextLine("x\u2603x", style);
  EXPECT_GT(snowman.Width(), both.Width() + 5);
  EXPECT_EQ(snowman.Height(), both.Height());
  const Ink ink = InkOf(snowman, style.background);
  const Ink xs = InkOf(both, style.background);
  EXPECT_GT(ink.right - ink.left, xs.right - xs.left + 5);
  // A code point of a private plane no font covers shows as the
  // replacement character, exactly as that character drawn itself; so do
  // bytes that are no UTF-8.
  const Surface replaced = DrawTextLine("x\uFFFDx", style);
  const Surface unknown = DrawTextLine("x\U000F0001x", style);
  EXPECT_GT(unknown.Width(), both.Width() + 5);
  ASSERT_EQ(unknown.Width(), replaced.Width());
  ASSERT_EQ(unknown.Height(), replaced.Height());
  for (int y = 0; y < unknown.Height(); ++y) {
    for (int x = 0; x < unknown.Width(); ++x) {
      ASSERT_EQ(unknown.Pixel(x, y), replaced.Pixel(x, y)) << x << "," << y;
    }
  }
  // Between the two x's the mark leaves ink.
  const Ink marked = InkOf(unknown, style.background);
  EXPECT_GT(marked.right - marked.left, xs.right - xs.left + 5);
  EXPECT_EQ(DrawTextLine("x\xC0\xAFx", style).Width(),
            DrawTextLine("x\uFFFD\uFFFDx", style).Width());
  EXPECT_GT(DrawTextLine("x\xFFx", style).Width(), both.Width());
}

TEST(TextLine, ALineWiderThanAnyPictureIsCutAtItsEnd) {
  TextStyle style = Message();
  style.pixelSize = 300;
  const std::string text(80, 'W');
  const Surface line = DrawTextLine(text, style);
  ASSERT_EQ(line.Width(), Surface::kMaxSide);
  // Its start is kept: the first W begins at the left edge.
  const Ink ink = InkOf(line, style.background);
  EXPECT_GE(ink.left, 0);
  EXPECT_LT(ink.left, 10);
  EXPECT_EQ(ink.right, Surface::kMaxSide - 1);
}

}  // namespace
}  // namespace vx::platform
