/*
 * Draws a message box into a pixel buffer and shows it as a popup over an output's surface. The
 * constructor draws the picture once, at the output's scale, and commits the surface bare; the
 * picture goes up only when the compositor's configure event arrives. After that, keys, clicks and
 * the popup's dismissal do no more than set answered_, which Answered reports. The picture and its
 * button rectangle are in device pixels while popup placement and clicks are in surface units, so
 * scale_ has to be applied wherever the two meet.
 */
#include "platform/wayland/box_surface.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>

#include "platform/posix/text_freetype.h"
#include "platform/wayland/output_surface.h"

namespace vx::platform {

namespace {

// The box's look, in surface units: a window's title bar, the system's grey
// and a push button, as boxes look on the desktops Vexlar runs on.
constexpr int kMargin = 16;
constexpr int kTitleHeight = 26;
constexpr int kButtonWidth = 88;
constexpr int kButtonHeight = 28;
constexpr int kMinWidth = 280;
constexpr int kTextPixels = 15;
constexpr uint32_t kFace = 0xEFEFEF;
constexpr uint32_t kTitleBar = 0x2F4F6F;
constexpr uint32_t kEdge = 0x7F7F7F;
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kTitleInk = 0xFFFFFF;

// Clipping first lets a caller pass a rectangle that hangs over the edge.
void Fill(Surface& s, const Rect& r, uint32_t colour) {
  const Rect clipped = Intersect(r, s.Bounds());
  for (int y = clipped.y; y < clipped.y + clipped.height; ++y) {
    for (int x = clipped.x; x < clipped.x + clipped.width; ++x) s.SetPixel(x, y, colour);
  }
}

// The ring lies wholly inside r, so framing the surface's own bounds loses nothing to clipping.
void Frame(Surface& s, const Rect& r, int width, uint32_t colour) {
  Fill(s, {r.x, r.y, r.width, width}, colour);
  Fill(s, {r.x, r.y + r.height - width, r.width, width}, colour);
  Fill(s, {r.x, r.y, width, r.height}, colour);
  Fill(s, {r.x + r.width - width, r.y, width, r.height}, colour);
}

// CR, LF and CR LF each end one line, so "a\r\nb" gives "a" and "b". A break at the end leaves a
// last empty line, and empty text still gives one line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

}  // namespace

// Measures before it paints: the texts are drawn to surfaces of their own, their sizes fix the
// box, and then they are copied in. Lines are not wrapped, so a long one widens the box. The scale
// must be at least 1, since sizes are divided by it.
BoxSurface::Drawn BoxSurface::Draw(const std::string& text, const std::string& title, int scale) {
  auto style = [scale](uint32_t ink, uint32_t paper, bool bold) {
    TextStyle s;
    s.pixelSize = kTextPixels * scale;
    s.bold = bold;
    s.foreground = ink;
    s.background = paper;
    return s;
  };
  std::vector<Surface> lines;
  int textWidth = 0, textHeight = 0;
  for (const std::string& line : Lines(text)) {
    // An empty line keeps its height.
    Surface drawn = DrawTextLine(line.empty() ? " " : line, style(kInk, kFace, false));
    textWidth = std::max(textWidth, drawn.Width());
    textHeight += drawn.Height();
    lines.push_back(std::move(drawn));
  }
  Surface caption = DrawTextLine(title.empty() ? " " : title, style(kTitleInk, kTitleBar, true));
  Surface ok = DrawTextLine("OK", style(kInk, kFace, false));
  const int margin = kMargin * scale;
  int width = std::max({kMinWidth * scale, textWidth + 2 * margin, caption.Width() + 2 * margin});
  const int titleHeight = kTitleHeight * scale;
  const int buttonHeight = kButtonHeight * scale;
  int height = titleHeight + margin + textHeight + margin + buttonHeight + margin;
  // Whole surface units: the compositor takes the buffer at the scale.
  width = (width + scale - 1) / scale * scale;
  // Rounded up so that nothing is cut: at scale 2, 241 becomes 242. The constructor's division by
  // the scale is then exact.
  height = (height + scale - 1) / scale * scale;
  Drawn drawn;
  drawn.picture = Surface::Blank(width, height);
  Surface& box = drawn.picture;
  if (box.Empty()) return drawn;
  Fill(box, box.Bounds(), kFace);
  Fill(box, {0, 0, width, titleHeight}, kTitleBar);
  BitBlt(box, margin, (titleHeight - caption.Height()) / 2, caption.Width(), caption.Height(),
         caption, 0, 0, SRCCOPY);
  int y = titleHeight + margin;
  for (const Surface& line : lines) {
    BitBlt(box, margin, y, line.Width(), line.Height(), line, 0, 0, SRCCOPY);
    y += line.Height();
  }
  // Placed from the bottom edge up; in a box 280 by 120 at scale 1 it starts at x 96, y 76.
  // Clicked tests against this same rectangle.
  drawn.button = {(width - kButtonWidth * scale) / 2, height - margin - buttonHeight,
                  kButtonWidth * scale, buttonHeight};
  Frame(box, drawn.button, scale, kEdge);
  // The default button's second ring.
  Frame(box,
        {drawn.button.x + 2 * scale, drawn.button.y + 2 * scale, drawn.button.width - 4 * scale,
         drawn.button.height - 4 * scale},
        scale, kInk);
  BitBlt(box, drawn.button.x + (drawn.button.width - ok.Width()) / 2,
         drawn.button.y + (drawn.button.height - ok.Height()) / 2, ok.Width(), ok.Height(), ok, 0,
         0, SRCCOPY);
  Frame(box, box.Bounds(), scale, kEdge);
  return drawn;
}

BoxSurface::BoxSurface(WaylandDisplay& display, OutputSurface& parent, const std::string& text,
                       const std::string& title)
    : display_(display), text_(text), title_(title), presenter_(display.connection, display.shm) {
  scale_ = display.OutputScale(parent.output());
  drawn_ = Draw(text_, title_, scale_);
  const int width = drawn_.picture.Width() / scale_;
  const int height = drawn_.picture.Height() / scale_;
  surface_ = wl_compositor_create_surface(display.compositor);
  xdgSurface_ = xdg_wm_base_get_xdg_surface(display.wmBase, surface_);
  static const xdg_surface_listener kSurface{Configure};
  xdg_surface_add_listener(xdgSurface_, &kSurface, this);
  // Centred on the parent's centre, kept on screen.
  xdg_positioner* place = xdg_wm_base_create_positioner(display.wmBase);
  xdg_positioner_set_size(place, width, height);
  xdg_positioner_set_anchor_rect(place, parent.LogicalWidth() / 2, parent.LogicalHeight() / 2, 1,
                                 1);
  // With neither an anchor edge nor a gravity, the popup's centre is laid on the centre of the
  // one-unit rectangle above; the slide adjustment then shifts it if it would leave the screen.
  xdg_positioner_set_anchor(place, XDG_POSITIONER_ANCHOR_NONE);
  xdg_positioner_set_gravity(place, XDG_POSITIONER_GRAVITY_NONE);
  xdg_positioner_set_constraint_adjustment(place, XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                      XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
  // A layer surface takes its popup after it is made; a window names it
  // its parent.
  xdg_surface* parentWindow =
      parent.toplevel() != nullptr ? parent.toplevel()->xdgSurface() : nullptr;
  popup_ = xdg_surface_get_popup(xdgSurface_, parentWindow, place);
  xdg_positioner_destroy(place);
  static const xdg_popup_listener kPopup{PopupConfigure, Done, Repositioned};
  xdg_popup_add_listener(popup_, &kPopup, this);
  // The popup was created without a parent in this case, and the protocol wants one assigned
  // before the first commit.
  if (parent.layer() != nullptr) zwlr_layer_surface_v1_get_popup(parent.layer(), popup_);
  display.Route(surface_, this);
  display.modal = this;
  // This commit carries no buffer on purpose: it asks for the first configure, and attaching a
  // buffer earlier is a protocol error.
  wl_surface_commit(surface_);
  wl_display_flush(display.connection);
}

// The protocol wants the role objects gone first: popup, then xdg surface, then the surface
// itself. The modal pointer is cleared only if it is still this box, so another's claim survives.
BoxSurface::~BoxSurface() {
  if (display_.modal == this) display_.modal = nullptr;
  display_.Unregister(surface_);
  xdg_popup_destroy(popup_);
  xdg_surface_destroy(xdgSurface_);
  wl_surface_destroy(surface_);
  wl_display_flush(display_.connection);
}

void BoxSurface::Configure(void* data, xdg_surface* surface, uint32_t serial) {
  auto* self = static_cast<BoxSurface*>(data);
  // The acknowledgement has to come before the commit that answers this configure.
  xdg_surface_ack_configure(surface, serial);
  wl_surface_set_buffer_scale(self->surface_, self->scale_);
  if (!self->presenter_.Present(self->surface_, self->drawn_.picture, true)) {
    // Nothing to show it with: the box cannot be seen, so it does not wait.
    self->answered_ = true;
  }
}

void BoxSurface::Done(void* data, xdg_popup*) { static_cast<BoxSurface*>(data)->answered_ = true; }

void BoxSurface::KeyPressed(uint32_t, uint32_t symbol) {
  if (symbol == XKB_KEY_Return || symbol == XKB_KEY_KP_Enter || symbol == XKB_KEY_space ||
      symbol == XKB_KEY_Escape) {
    answered_ = true;
  }
}

// Scaled up to the picture's pixels first. At scale 2 in a box 560 wide the button covers 192 up
// to, not including, 368, so x 96 hits and x 184 misses.
void BoxSurface::Clicked(int x, int y) {
  const Rect& b = drawn_.button;
  const int px = x * scale_, py = y * scale_;
  if (px >= b.x && py >= b.y && px < b.x + b.width && py < b.y + b.height) answered_ = true;
}

}  // namespace vx::platform
