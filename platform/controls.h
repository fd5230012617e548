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

#include "platform/forms.h"

namespace vx::platform {

struct ControlImpl;
struct PictureImpl;
class Frame;

// A picture read from a file and kept in memory for picture boxes to show.
// Copies share the one picture.
class Picture {
 public:
  Picture();
  // PNG or BMP. A missing or unreadable file gives an empty picture.
  static Picture Load(const std::string& path);
  bool Empty() const;
  int Width() const;
  int Height() const;
  // 0x00RRGGBB, or 0xFFFFFFFF outside the picture.
  uint32_t Pixel(int x, int y) const;
  // The same loaded picture; all empty pictures are the same.
  friend bool operator==(const Picture& a, const Picture& b) { return a.impl_ == b.impl_; }

 private:
  friend class PictureBox;
  std::shared_ptr<const PictureImpl> impl_;
};

// Where a control goes: straight on a form, or inside a frame on one.
class Container {
 public:
  Container(Form& form);    // NOLINT(google-explicit-constructor): a form is a place
  Container(Frame& frame);  // NOLINT(google-explicit-constructor): so is a frame

 private:
  friend class Control;
  Form* form_ = nullptr;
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
  enum class Kind { kFrame, kOption, kCheck, kCombo, kScroll, kLabel, kPicture, kButton, kText };
  Control(Container container, Rect rect, Kind kind);

  std::unique_ptr<ControlImpl> impl_;

 private:
  friend struct ControlImpl;
};

// A box with a bold caption that groups the controls placed in it.
class Frame : public Control {
 public:
  Frame(Container container, const std::string& caption, Rect rect);
  std::string Caption() const;
};

// Selecting one option button clears the others in the same container; a
// container may have none selected until one is chosen.
class OptionButton : public Control {
 public:
  OptionButton(Container container, const std::string& caption, Rect rect);
  // Selecting runs the click reaction when the button was not selected.
  void SetValue(bool selected);
  bool Value() const;
  std::string Caption() const;
  void OnClick(std::function<void()> reaction);

 private:
  std::function<void()> click_;
};

class CheckBox : public Control {
 public:
  CheckBox(Container container, const std::string& caption, Rect rect);
  // A change of the tick runs the click reaction.
  void SetValue(bool ticked);
  bool Value() const;
  std::string Caption() const;
  void OnClick(std::function<void()> reaction);

 private:
  std::function<void()> click_;
};

// A drop-down list the user chooses from without typing.
class ComboBox : public Control {
 public:
  ComboBox(Container container, Rect rect);
  void AddItem(const std::string& text);
  int ListCount() const;
  std::string List(int index) const;
  // -1 clears the choice. Any other index outside the list throws
  // std::out_of_range and leaves the choice as it was. A change runs the click
  // reaction.
  void SetListIndex(int index);
  int ListIndex() const;
  // The chosen entry's text; empty when none is chosen.
  std::string Text() const;
  void OnClick(std::function<void()> reaction);

 private:
  std::function<void()> click_;
};

// A horizontal scroll bar with an arrow button at each end; the Right arrow
// key and the right button move it towards Max.
class HScrollBar : public Control {
 public:
  HScrollBar(Container container, Rect rect);
  void SetRange(int min, int max);
  int Min() const;
  int Max() const;
  // A value outside Min to Max throws std::out_of_range and leaves the bar
  // where it was.
  void SetValue(int value);
  int Value() const;
  void SetSmallChange(int step);
  void SetLargeChange(int step);
  void OnChange(std::function<void()> reaction);

 private:
  std::function<void()> change_;
};

// A one-line caption on the dialog's background.
class TextLabel : public Control {
 public:
  TextLabel(Container container, const std::string& caption, Rect rect,
            Alignment alignment = Alignment::kLeft);
  void SetCaption(const std::string& caption);
  std::string Caption() const;
};

// A black box with a sunken border showing a picture at its top-left corner.
class PictureBox : public Control {
 public:
  PictureBox(Container container, Rect rect);
  // With auto-size on, the box takes its picture's size plus the border.
  void SetAutoSize(bool on);
  void SetPicture(const Picture& picture);
  Picture CurrentPicture() const;
};

// A push button; "&" in the caption marks the Alt key letter.
class CommandButton : public Control {
 public:
  CommandButton(Container container, const std::string& caption, Rect rect);
  // Enter anywhere in the window clicks the default button, unless the focus
  // is on another command button, which Enter clicks instead.
  void SetDefault(bool on);
  bool Default() const;
  std::string Caption() const;
  void OnClick(std::function<void()> reaction);

 private:
  std::function<void()> click_;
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
