// The message line drawn with fontconfig and FreeType. The sizes follow the
// rules the toolkit's text measures used before, so the picture keeps the
// size it had: the advance is the sum of the glyphs' unhinted advances, each
// cut to 1/64 pixel, rounded to whole pixels at the end; the line's ascent
// and descent are the font's own (the system's line metrics where the font
// has them), each rounded up to whole pixels. Glyphs are hinted vertically
// only, so they keep their design widths and stand at fractional positions.
#include "platform/posix/text_freetype.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vx::platform {
namespace {

using Fixed = int64_t;  // 1/64 pixel

// The code points of UTF-8 text. A byte that starts no valid sequence (a
// stray continuation, an overlong form, a surrogate, a cut-off end) stands
// for U+FFFD, as the text reader of the toolkit did.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> points;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char lead = s[i];
    const int length = lead < 0x80   ? 1
                       : lead < 0xC2 ? 0
                       : lead < 0xE0 ? 2
                       : lead < 0xF0 ? 3
                       : lead < 0xF5 ? 4
                                     : 0;
    char32_t point = length == 1   ? lead
                     : length == 2 ? lead & 0x1F
                     : length == 3 ? lead & 0x0F
                                   : lead & 0x07;
    bool valid = length > 0 && i + length <= n;
    for (int k = 1; valid && k < length; ++k) {
      valid = (s[i + k] & 0xC0) == 0x80;
      point = point << 6 | (s[i + k] & 0x3F);
    }
    // The shortest form only, and no surrogates.
    if (valid && ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) ||
                  point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))) {
      valid = false;
    }
    points.push_back(valid ? point : U'\uFFFD');
    i += valid ? length : 1;
  }
  return points;
}

struct FcPatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FcFontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Pattern = std::unique_ptr<FcPattern, FcPatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FcFontSetDeleter>;

class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~Library() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// One font file opened at the line's size, as fontconfig prepared it.
struct Font {
  std::string file;
  int index = 0;
  FT_Face face = nullptr;
  bool embolden = false;  // a regular face standing in for a bold one
};

// The fonts of one line: the one fontconfig matches to the style first,
// then, for characters that one lacks, the others it ranks after it.
class Fonts {
 public:
  Fonts(FT_Library library, const TextStyle& style) : library_(library) {
    size_ = std::max(1, style.pixelSize);
    if (library_ == nullptr || FcInit() == FcFalse) return;
    pattern_.reset(FcPatternCreate());
    if (!pattern_) return;
    FcPatternAddString(pattern_.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(style.fontFamily.c_str()));
    FcPatternAddInteger(pattern_.get(), FC_WEIGHT, style.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern_.get(), FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddDouble(pattern_.get(), FC_PIXEL_SIZE, size_);
    FcConfigSubstitute(nullptr, pattern_.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern_.get());
    FcResult result;
    Pattern match(FcFontMatch(nullptr, pattern_.get(), &result));
    if (match) Open(match.get());
  }
  ~Fonts() {
    for (Font& font : fonts_) FT_Done_Face(font.face);
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  // The matched font, which sets the line's height; null when none opened.
  const Font* Primary() const { return fonts_.empty() ? nullptr : &fonts_.front(); }

  // The font that draws the character and its glyph, or null.
  const Font* For(char32_t point, FT_UInt& glyph) {
    for (const Font& font : fonts_) {
      glyph = FT_Get_Char_Index(font.face, point);
      if (glyph != 0) return &font;
    }
    if (fonts_.empty() || !pattern_) return nullptr;
    if (!sorted_) {
      FcResult result;
      sorted_.reset(FcFontSort(nullptr, pattern_.get(), FcTrue, nullptr, &result));
      if (!sorted_) return nullptr;
    }
    for (int i = 0; i < sorted_->nfont; ++i) {
      FcCharSet* covers = nullptr;
      if (FcPatternGetCharSet(sorted_->fonts[i], FC_CHARSET, 0, &covers) != FcResultMatch ||
          !FcCharSetHasChar(covers, point)) {
        continue;
      }
      Pattern prepared(FcFontRenderPrepare(nullptr, pattern_.get(), sorted_->fonts[i]));
      const Font* font = prepared ? Open(prepared.get()) : nullptr;
      glyph = font != nullptr ? FT_Get_Char_Index(font->face, point) : 0;
      if (glyph != 0) return font;
    }
    return nullptr;
  }

  // The mark that stands for a character no font has: the replacement
  // character where a font has one, else the matched font's own mark for a
  // missing glyph (its glyph 0). Null only when no font opened at all.
  const Font* Replacement(FT_UInt& glyph) {
    if (const Font* font = For(U'\uFFFD', glyph)) return font;
    glyph = 0;
    return Primary();
  }

 private:
  // Opens the font a prepared pattern names, once per file and face.
  const Font* Open(FcPattern* prepared) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    if (FcPatternGetString(prepared, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(prepared, FC_INDEX, 0, &index);
    FcPatternGetBool(prepared, FC_EMBOLDEN, 0, &embolden);
    const std::string path(reinterpret_cast<const char*>(file));
    for (const Font& font : fonts_) {
      if (font.file == path && font.index == index) return &font;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, path.c_str(), index, &face) != 0) return nullptr;
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size_)) != 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    fonts_.push_back({path, index, face, embolden == FcTrue});
    return &fonts_.back();
  }

  FT_Library library_;
  int size_ = 1;
  Pattern pattern_;
  FontSet sorted_;
  // A deque, so that the glyphs measured so far keep their fonts' addresses
  // when another font is opened.
  std::deque<Font> fonts_;
};

// The line's ascent and descent in whole pixels. Fonts with the system's
// tables give them in design units: the typographic ones where the font asks
// for them, else the Windows ones (which cover every glyph), else the
// horizontal header's; scaled to 1/64 pixel, cut, then rounded up.
void LineMetrics(FT_Face face, int pixelSize, int& ascent, int& descent) {
  auto up = [](Fixed v) { return static_cast<int>((v + 63) >> 6); };
  auto scaled = [&](long units) {
    return static_cast<Fixed>(units) * pixelSize * 64 / std::max<long>(1, face->units_per_EM);
  };
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  constexpr FT_UShort kUseTypoMetrics = 1 << 7;
  if (os2 != nullptr && os2->version != 0xFFFF && (os2->fsSelection & kUseTypoMetrics) &&
      (os2->sTypoAscender != 0 || os2->sTypoDescender != 0)) {
    ascent = up(scaled(os2->sTypoAscender));
    descent = up(scaled(-os2->sTypoDescender));
  } else if (os2 != nullptr && os2->version != 0xFFFF &&
             (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
    ascent = up(scaled(os2->usWinAscent));
    descent = up(scaled(os2->usWinDescent));
  } else if (FT_IS_SFNT(face)) {
    ascent = up(scaled(face->ascender));
    descent = up(scaled(-face->descender));
  } else {
    ascent = up(face->size->metrics.ascender);
    descent = up(-face->size->metrics.descender);
  }
}

constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;

struct Glyph {
  const Font* font;
  FT_UInt index;
  Fixed x;  // pen position from the start of the text
};

uint32_t Blend(uint32_t background, uint32_t foreground, unsigned coverage) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int b = (background >> shift) & 0xFF, f = (foreground >> shift) & 0xFF;
    const int mixed = b + ((f - b) * static_cast<int>(coverage) + (f > b ? 127 : -127)) / 255;
    out |= static_cast<uint32_t>(mixed) << shift;
  }
  return out;
}

// Draws one glyph's coverage with its pen at (x, baseline); rows and columns
// outside the picture are left out.
void DrawGlyph(PixelBuffer& pixels, int width, int height, const Glyph& g, Fixed x, int baseline,
               const TextStyle& style) {
  FT_Face face = g.font->face;
  if (FT_Load_Glyph(face, g.index, kLoadFlags) != 0) return;
  FT_GlyphSlot slot = face->glyph;
  if (g.font->embolden) FT_GlyphSlot_Embolden(slot);
  // Glyphs stand at quarter pixels, the fraction of the pen's position cut
  // to the quarter below, as the toolkit placed them.
  const Fixed floor = x >> 6 << 6;  // also for negative x
  const Fixed quarter = (x - floor + 1) >> 4 << 4;
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Translate(&slot->outline, quarter, 0);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return;
  const int left = static_cast<int>(floor >> 6) + slot->bitmap_left;
  const int top = baseline - slot->bitmap_top;
  for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
    const int y = top + row;
    if (y < 0 || y >= height) continue;
    const unsigned char* coverage = bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch;
    for (int col = 0; col < static_cast<int>(bitmap.width); ++col) {
      const int px = left + col;
      if (px < 0 || px >= width || coverage[col] == 0) continue;
      uint32_t& pixel = pixels[static_cast<size_t>(y) * width + px];
      // Glyphs may overlap: each blends over what is there.
      pixel = Blend(pixel, style.foreground & 0x00FFFFFF, coverage[col]);
    }
  }
}

}  // namespace

Surface DrawTextLine(const std::string& text, const TextStyle& style) {
  Library library;
  Fonts fonts(library.get(), style);
  const Font* primary = fonts.Primary();
  if (primary == nullptr) return {};
  int ascent = 0, descent = 0;
  LineMetrics(primary->face, std::max(1, style.pixelSize), ascent, descent);

  std::vector<Glyph> glyphs;
  Fixed advance = 0;
  for (char32_t point : CodePoints(text)) {
    FT_UInt index = 0;
    const Font* font = fonts.For(point, index);
    // A character no font has is shown as missing, never left out: the
    // reader sees that something stood there.
    if (font == nullptr) font = fonts.Replacement(index);
    if (font == nullptr || FT_Load_Glyph(font->face, index, kLoadFlags) != 0) continue;
    glyphs.push_back({font, index, advance});
    advance += font->face->glyph->linearHoriAdvance >> 10;
  }

  const int textWidth = static_cast<int>((advance + 32) >> 6);
  const int width = std::clamp(textWidth, 1, Surface::kMaxSide);
  const int height = std::clamp(ascent + descent, 1, Surface::kMaxSide);
  PixelBuffer pixels(static_cast<size_t>(width) * height, style.background & 0x00FFFFFF);
  // Centred on the picture; a line cut to the widest picture keeps its start.
  const Fixed origin = textWidth == width ? (Fixed{width} * 64 - advance) / 2 : 0;
  for (const Glyph& g : glyphs) {
    if (((origin + g.x) >> 6) >= width) break;
    DrawGlyph(pixels, width, height, g, origin + g.x, ascent, style);
  }
  return Surface::FromPixels(width, height, std::move(pixels));
}

}  // namespace vx::platform
