// Dialog controls: frames, option buttons, check boxes, drop-down lists,
// scroll bars, labels, picture boxes, command buttons and text boxes. Each
// control sits on a form, or inside a frame on it, at a pixel rectangle
// relative to that container; nothing here exposes the toolkit underneath.
//
// Changing a value from code runs the same reaction as the user's click, and
// runs it once: ticking a check box, selecting an option button and choosing
// a list entry all count. Every text shown is plain text.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/window/forms.h"

namespace vx::platform {

struct ControlImpl;
struct FormImpl;
class ControlPeer;
class Frame;
enum class ControlKind;

// A picture read from a file and kept in memory for picture boxes to show.
// Copies share the one picture.
class Picture {
 public:
  Picture() = default;
  // PNG or BMP, through the platform. A missing or unreadable file gives an
  // empty picture.
  static Picture Load(Platform& platform, const std::string& path);
  static Picture FromSurface(Surface surface);
  bool Empty() const { return surface_ == nullptr; }
  int Width() const { return surface_ ? surface_->Width() : 0; }
  int Height() const { return surface_ ? surface_->Height() : 0; }
  // 0x00RRGGBB, or 0xFFFFFFFF outside the picture.
  uint32_t Pixel(int x, int y) const { return surface_ ? surface_->Pixel(x, y) : 0xFFFFFFFF; }
  // The pixels, for a backend to show; null when empty.
  const Surface* Pixels() const { return surface_.get(); }
  // The same loaded picture; all empty pictures are the same.
  friend bool operator==(const Picture& a, const Picture& b) { return a.surface_ == b.surface_; }

 private:
  std::shared_ptr<const Surface> surface_;
};

// Where a control goes: straight on a form, or inside a frame on one.
class Container {
 public:
  Container(Form& form);    // NOLINT(google-explicit-constructor): a form is a place
  Container(Frame& frame);  // NOLINT(google-explicit-constructor): so is a frame

 private:
  friend class Control;
  FormImpl* form_ = nullptr;
  Frame* frame_ = nullptr;
};

// What all controls share. The enabled and visible settings are the
// control's own: they stay as set while the window is hidden.
class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetVisible(bool visible);
  bool Visible() const;
  void SetTooltip(const std::string& text);
  std::string Tooltip() const;
  // Gives it the keyboard focus, at once or when its window is next active.
  void SetFocus();
  // It is the focused control of its window.
  bool HasFocus() const;
  // Relative to its container.
  Rect Geometry() const;

 protected:
  Control(Container container, ControlKind kind, Rect rect, const std::string& caption = {},
          Alignment alignment = Alignment::kLeft);
  ControlPeer& peer() const;
  // What the user did to the control, as its native control reports it.
  virtual void UserChanged(int value) { (void)value; }
  // The controls in the same container as this one.
  std::vector<Control*> Neighbours() const;

 private:
  friend struct ControlImpl;
  friend ControlPeer& PeerOf(const Control& control);
  friend Platform& PlatformOf(const Control& control);
  std::unique_ptr<ControlImpl> impl_;
};

// A box with a bold caption that groups the controls placed in it.
class Frame : public Control {
 public:
  Frame(Container container, const std::string& caption, Rect rect);
  std::string Caption() const { return caption_; }

 private:
  std::string caption_;
};

// What every button shares: its caption and the reaction to a click.
class Button : public Control {
 public:
  std::string Caption() const { return caption_; }
  void OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

 protected:
  Button(Container container, ControlKind kind, const std::string& caption, Rect rect);
  void Clicked() const {
    if (click_) click_();
  }

 private:
  std::string caption_;
  std::function<void()> click_;
};

// A button that is on or off: an option button's dot, a check box's tick.
class ToggleButton : public Button {
 public:
  bool Value() const { return value_; }

 protected:
  using Button::Button;
  // Shows the state; false when it was the state already.
  bool Show(bool on);

 private:
  bool value_ = false;
};

// Selecting one option button clears the others in the same container; a
// container may have none selected until one is chosen.
class OptionButton : public ToggleButton {
 public:
  OptionButton(Container container, const std::string& caption, Rect rect);
  // Selecting runs the click reaction when the button was not selected.
  void SetValue(bool selected);

 private:
  void UserChanged(int value) override;
};

class CheckBox : public ToggleButton {
 public:
  CheckBox(Container container, const std::string& caption, Rect rect);
  // A change of the tick runs the click reaction.
  void SetValue(bool ticked);

 private:
  void UserChanged(int value) override;
};

// A drop-down list the user chooses from without typing.
class ComboBox : public Control {
 public:
  ComboBox(Container container, Rect rect);
  void AddItem(const std::string& text);
  int ListCount() const { return static_cast<int>(items_.size()); }
  // An index outside the list gives an empty text.
  std::string List(int index) const;
  // -1 clears the choice. Any other index outside the list throws
  // std::out_of_range and leaves the choice as it was. A change runs the click
  // reaction.
  void SetListIndex(int index);
  int ListIndex() const { return index_; }
  // The chosen entry's text; empty when none is chosen.
  std::string Text() const { return List(index_); }
  void OnClick(std::function<void()> reaction) { click_ = std::move(reaction); }

 private:
  void UserChanged(int value) override;
  std::vector<std::string> items_;
  int index_ = -1;
  std::function<void()> click_;
};

// A horizontal scroll bar with an arrow button at each end; the Right arrow
// key and the right button move it towards Max.
class HScrollBar : public Control {
 public:
  HScrollBar(Container container, Rect rect);
  // A value outside the new range moves to its nearer end, without the
  // change reaction.
  void SetRange(int min, int max);
  int Min() const { return min_; }
  int Max() const { return max_; }
  // A value outside Min to Max throws std::out_of_range and leaves the bar
  // where it was.
  void SetValue(int value);
  int Value() const { return value_; }
  void SetSmallChange(int step);
  void SetLargeChange(int step);
  void OnChange(std::function<void()> reaction) { change_ = std::move(reaction); }

 private:
  void UserChanged(int value) override;
  int min_ = 0, max_ = 32767, value_ = 0;
  int small_ = 1, large_ = 1;
  std::function<void()> change_;
};

// A one-line caption on the dialog's background.
class TextLabel : public Control {
 public:
  TextLabel(Container container, const std::string& caption, Rect rect,
            Alignment alignment = Alignment::kLeft);
  void SetCaption(const std::string& caption);
  std::string Caption() const { return caption_; }

 private:
  std::string caption_;
};

// A black box with a sunken border showing a picture at its top-left corner.
class PictureBox : public Control {
 public:
  PictureBox(Container container, Rect rect);
  // With auto-size on, the box takes its picture's size plus the border.
  void SetAutoSize(bool on);
  void SetPicture(const Picture& picture);
  Picture CurrentPicture() const { return picture_; }

 private:
  Picture picture_;
  bool autoSize_ = false;
};

// A push button; "&" in the caption marks the Alt key letter.
class CommandButton : public Button {
 public:
  CommandButton(Container container, const std::string& caption, Rect rect);
  // Enter anywhere in the window clicks the default button, unless the focus
  // is on another command button, which Enter clicks instead.
  void SetDefault(bool on);
  bool Default() const { return default_; }

 private:
  void UserChanged(int value) override;
  bool default_ = false;
};

// A one-line text box without a length limit.
class TextBox : public Control {
 public:
  TextBox(Container container, Rect rect);
  void SetText(const std::string& text);
  std::string Text() const;
};

// Controls sharing one name and one reaction, told apart by their index.
template <typename T>
class ControlArray {
 public:
  template <typename... Args>
  T& Add(int index, Args&&... args) {
    auto& slot = items_[index];
    slot = std::make_unique<T>(std::forward<Args>(args)...);
    return *slot;
  }
  // An index with no control throws std::out_of_range.
  T& operator()(int index) const {
    auto it = items_.find(index);
    if (it == items_.end()) throw std::out_of_range("no control " + std::to_string(index));
    return *it->second;
  }
  std::vector<int> Indices() const {
    std::vector<int> indices;
    for (const auto& item : items_) indices.push_back(item.first);
    return indices;
  }

 private:
  std::map<int, std::unique_ptr<T>> items_;
};

}  // namespace vx::platform
