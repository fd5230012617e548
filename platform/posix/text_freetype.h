// The saver's message line drawn without a toolkit: fontconfig chooses the
// fonts and FreeType draws their glyphs into a surface.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/drawing/surface.h"

namespace vx::platform {

// One line of UTF-8 text in the style's family, pixel size and weight,
// antialiased in the foreground colour on the background colour. The
// picture is as wide as the text's advance (at least one pixel, at most
// Surface::kMaxSide, where a longer line is cut at its end) and as high as
// the font's line, its ascent above the baseline and its descent below;
// the text stands centred on it. A character the font lacks is drawn in the
// font fontconfig offers for it; one no font has is drawn as the replacement
// character U+FFFD (or, where no font has that, as the font's own mark for a
// missing glyph); bytes that are no UTF-8 stand for U+FFFD too. Empty when
// no font can be opened at all.
// The backends' DrawText.
Surface DrawTextLine(const std::string& text, const TextStyle& style);

}  // namespace vx::platform
