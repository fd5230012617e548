// The dialog controls on every system: their values, the rules between
// them (one option of a container, a reaction once per change, ranges) and
// the reactions. The backend's native controls only show them.
#include "platform/window/controls.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/window/form_core.h"

namespace vx::platform {

namespace {

// A value a program sets: one outside low to high throws std::out_of_range,
// named by what and the value, and leaves the kept one as it was. True when
// it is a change, now kept; the caller then shows it and runs the reaction.
bool Take(int& kept, int value, int low, int high, const char* what) {
  // The range is tested before the comparison, so a value outside the limits throws even if it
  // equals the kept one. With three entries SetListIndex passes -1 and 2 as limits, so 3 throws
  // "no list entry 3".
  if (value < low || value > high) throw std::out_of_range(what + std::to_string(value));
  if (kept == value) return false;
  kept = value;
  return true;
}

}  // namespace

// --- Picture -----------------------------------------------------------------

Picture Picture::Load(Platform& platform, const std::string& path) {
  return FromSurface(platform.LoadPicture(path));
}

Picture Picture::FromSurface(Surface surface) {
  Picture picture;
  // An empty surface leaves the pointer null, which is what Empty() tests and what makes all empty
  // pictures compare equal.
  if (!surface.Empty()) picture.surface_ = std::make_shared<const Surface>(std::move(surface));
  return picture;
}

// --- Container and Control -------------------------------------------------------

struct ControlImpl : ControlEvents {
  explicit ControlImpl(Control& owner) : owner(owner) {}
  void UserChanged(int value) override {
    // The call is virtual, so each kind of control reads the value its own way: an entry index, a
    // bar position, or zero and non-zero for off and on. RunHandler catches a std::exception
    // thrown by the reaction.
    form->platform.RunHandler([&] { owner.UserChanged(value); });
  }

  Control& owner;
  FormImpl* form = nullptr;
  // Null for a control straight on the form; Neighbours compares this pointer to tell groups
  // apart.
  Frame* frame = nullptr;
  std::unique_ptr<ControlPeer> peer;
  bool enabled = true;
  bool visible = true;
  std::string tooltip;
};

// Each constructor sets one of the two pointers and leaves the other null; Control takes a
// non-null frame_ as the sign that it goes inside a frame.
Container::Container(Form& form) : form_(&FormImpl::Of(form)) {}
Container::Container(Frame& frame) : frame_(&frame) {}

Control::Control(Container container, ControlKind kind, Rect rect, const std::string& caption,
                 Alignment alignment)
    : impl_(std::make_unique<ControlImpl>(*this)) {
  impl_->frame = container.frame_;
  // A frame has already found its form, so a control in nested frames gets the right one in a
  // single step.
  impl_->form = container.frame_ != nullptr ? container.frame_->impl_->form : container.form_;
  ControlPeer* inside = container.frame_ != nullptr ? container.frame_->impl_->peer.get() : nullptr;
  // The native control gets *impl_ as its event receiver, so the form must be set before this
  // call: UserChanged goes through it.
  impl_->peer = impl_->form->native->AddControl(kind, inside, rect, caption, alignment, *impl_);
  // Registered last: if AddControl throws, the destructor never runs, and the form's list must not
  // keep a pointer to this control.
  impl_->form->controls.push_back(this);
}

Control::~Control() {
  // This goes through a plain pointer to the form's record, so the form must outlive its controls.
  std::erase(impl_->form->controls, this);
  // The native control goes before the window that holds it.
  impl_->peer.reset();
}

ControlPeer& Control::peer() const { return *impl_->peer; }
ControlPeer& PeerOf(const Control& control) { return control.peer(); }
Platform& PlatformOf(const Control& control) { return control.impl_->form->platform; }

std::vector<Control*> Control::Neighbours() const {
  std::vector<Control*> neighbours;
  for (Control* other : impl_->form->controls) {
    // Controls straight on the form all have a null frame and so make one group. Those in a frame
    // match only others placed directly in the same frame, not in one nested inside it.
    if (other != this && other->impl_->frame == impl_->frame) neighbours.push_back(other);
  }
  return neighbours;
}

void Control::SetEnabled(bool enabled) {
  impl_->enabled = enabled;
  impl_->peer->SetEnabled(enabled);
}

bool Control::Enabled() const { return impl_->enabled; }

void Control::SetVisible(bool visible) {
  impl_->visible = visible;
  impl_->peer->SetVisible(visible);
}

bool Control::Visible() const { return impl_->visible; }

void Control::SetTooltip(const std::string& text) {
  impl_->tooltip = text;
  impl_->peer->SetTooltip(text);
}

std::string Control::Tooltip() const { return impl_->tooltip; }
void Control::SetFocus() { impl_->peer->SetFocus(); }
bool Control::HasFocus() const { return impl_->peer->HasFocus(); }
Rect Control::Geometry() const { return impl_->peer->Geometry(); }

// --- Frame ----------------------------------------------------------------------

Frame::Frame(Container container, const std::string& caption, Rect rect)
    : Control(container, ControlKind::kFrame, rect, caption), caption_(caption) {}

// --- Buttons --------------------------------------------------------------------

Button::Button(Container container, ControlKind kind, const std::string& caption, Rect rect)
    : Control(container, kind, rect, caption), caption_(caption) {}

bool ToggleButton::Show(bool on) {
  if (value_ == on) return false;
  // Kept before the native control is told, so if that one reports the same state back, the test
  // above finds no change and no second reaction runs.
  value_ = on;
  peer().SetChecked(on);
  return true;
}

// --- OptionButton -----------------------------------------------------------------

OptionButton::OptionButton(Container container, const std::string& caption, Rect rect)
    : ToggleButton(container, ControlKind::kOption, caption, rect) {}

void OptionButton::SetValue(bool selected) {
  // Show comes first because it also has to draw a deselection. Clearing a button ends here: no
  // reaction runs and the neighbours stay as they are.
  if (!Show(selected) || !selected) return;
  for (Control* neighbour : Neighbours()) {
    auto* other = dynamic_cast<OptionButton*>(neighbour);
    // Show rather than SetValue, so a button that loses its dot runs no reaction. With A selected,
    // choosing B turns B on, A off, and then runs B's reaction alone, which already sees the group
    // settled.
    if (other != nullptr) other->Show(false);
  }
  Clicked();
}

void OptionButton::UserChanged(int value) {
  // A selected option stays selected when clicked again; the native control
  // may say so, but nothing changes.
  if (value != 0) SetValue(true);
}

// --- CheckBox -------------------------------------------------------------------

CheckBox::CheckBox(Container container, const std::string& caption, Rect rect)
    : ToggleButton(container, ControlKind::kCheck, caption, rect) {}

void CheckBox::SetValue(bool ticked) {
  // Unlike an option button, a check box runs its reaction for both directions of change.
  if (Show(ticked)) Clicked();
}

void CheckBox::UserChanged(int value) { SetValue(value != 0); }

// --- ComboBox -------------------------------------------------------------------

ComboBox::ComboBox(Container container, Rect rect) : Control(container, ControlKind::kCombo, rect) {}

void ComboBox::AddItem(const std::string& text) {
  items_.push_back(text);
  peer().AddItem(text);
}

std::string ComboBox::List(int index) const {
  // This also covers -1, so Text() is empty while nothing is chosen.
  if (index < 0 || index >= ListCount()) return {};
  return items_[static_cast<size_t>(index)];
}

void ComboBox::SetListIndex(int index) {
  // With an empty list the upper limit is -1 as well, so -1 is the one index accepted.
  if (!Take(index_, index, -1, ListCount() - 1, "no list entry ")) return;
  peer().SetListIndex(index);
  if (click_) click_();
}

void ComboBox::UserChanged(int value) {
  // A report outside the list is dropped here, since SetListIndex would throw on it.
  if (value >= -1 && value < ListCount()) SetListIndex(value);
}

// --- HScrollBar -------------------------------------------------------------------

HScrollBar::HScrollBar(Container container, Rect rect)
    : Control(container, ControlKind::kScroll, rect) {
  // The member defaults are set by now; sending them makes the native bar start with the same
  // limits and steps.
  peer().SetRange(min_, max_);
  peer().SetSteps(small_, large_);
}

void HScrollBar::SetRange(int min, int max) {
  min_ = min;
  // A maximum below the minimum is raised to it, so SetRange(10, 5) gives 10 to 10. std::clamp
  // below requires limits in order.
  max_ = std::max(min, max);
  value_ = std::clamp(value_, min_, max_);
  // The limits go before the position, so the native bar gets a position that fits the range it
  // already has.
  peer().SetRange(min_, max_);
  peer().SetPosition(value_);
}

void HScrollBar::SetValue(int value) {
  if (!Take(value_, value, min_, max_, "scroll bar value ")) return;
  peer().SetPosition(value);
  if (change_) change_();
}

void HScrollBar::SetSmallChange(int step) {
  small_ = step;
  peer().SetSteps(small_, large_);
}

void HScrollBar::SetLargeChange(int step) {
  large_ = step;
  peer().SetSteps(small_, large_);
}

// Clamped so that a report past an end stops at that end instead of throwing: with 0 to 100, 104
// becomes 100, and no reaction runs if the bar was there already.
void HScrollBar::UserChanged(int value) { SetValue(std::clamp(value, min_, max_)); }

// --- TextLabel --------------------------------------------------------------------

TextLabel::TextLabel(Container container, const std::string& caption, Rect rect,
                     Alignment alignment)
    : Control(container, ControlKind::kLabel, rect, caption, alignment), caption_(caption) {}

void TextLabel::SetCaption(const std::string& caption) {
  caption_ = caption;
  peer().SetCaption(caption);
}

// --- PictureBox -------------------------------------------------------------------

PictureBox::PictureBox(Container container, Rect rect)
    : Control(container, ControlKind::kPicture, rect) {}

void PictureBox::SetAutoSize(bool on) {
  autoSize_ = on;
  peer().SetPicture(picture_, autoSize_);
}

void PictureBox::SetPicture(const Picture& picture) {
  // The copy shares the pixels and keeps them alive after the caller's own picture is gone.
  picture_ = picture;
  peer().SetPicture(picture_, autoSize_);
}

// --- CommandButton ----------------------------------------------------------------

CommandButton::CommandButton(Container container, const std::string& caption, Rect rect)
    : Button(container, ControlKind::kButton, caption, rect) {}

void CommandButton::SetDefault(bool on) {
  if (default_ == on) return;
  default_ = on;
  peer().SetDefault(on);
}

// A push button keeps no state to compare, so every report counts as a click, whatever its value.
void CommandButton::UserChanged(int) { Clicked(); }

// --- TextBox --------------------------------------------------------------------

TextBox::TextBox(Container container, Rect rect) : Control(container, ControlKind::kText, rect) {}

// No copy is kept here: the native control holds the text, and Text() reads back whatever it has
// at that moment.
void TextBox::SetText(const std::string& text) { peer().SetText(text); }
std::string TextBox::Text() const { return peer().Text(); }

}  // namespace vx::platform
