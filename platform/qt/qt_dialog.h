// A dialog's window on Qt: an ordinary top-level window with a frame, its
// controls on it.
#pragma once

#include <QWidget>
#include <memory>

#include "platform/window/window_system.h"

namespace vx::platform {

// Defined in qt_dialog.cpp, so the destructor must stay there too, where the type is complete for
// delete.
class FormWidget;

// Keeps no copy of the window's state: visibility, geometry and flags are read from the widget at
// each call.
class QtDialog : public NativeWindow {
 public:
  explicit QtDialog(WindowEvents& events);
  ~QtDialog() override;

  void Show() override;
  void Hide() override;
  bool Visible() const override;
  void SetCaption(const std::string& caption) override;
  void SetClientSize(int width, int height) override;
  void Move(int left, int top) override;
  Rect ClientGeometry() const override;
  Rect FrameGeometry() const override;
  void MoveFrame(int left, int top) override;
  void SetTopmost() override;
  void SetCloseBox(bool on) override;
  void SetKeysFirst(bool on) override;
  // The number is ignored; Move and MoveFrame place the dialog.
  void SetMonitor(int) override {}
  intptr_t NativeId() const override;
  void Present(Surface& image) override;
  void EmbedInto(intptr_t, int, int) override;
  // Nothing to resize, because EmbedInto throws for any arguments.
  void ResizeEmbedded(int, int) override {}
  std::unique_ptr<ControlPeer> AddControl(ControlKind kind, ControlPeer* container,
                                          const Rect& rect, const std::string& caption,
                                          Alignment alignment, ControlEvents& events) override;

  // The top-level widget the dialog is.
  QWidget* form() const;

 private:
  // Owned: made in the constructor without a Qt parent and deleted in the destructor.
  FormWidget* widget_;
};

}  // namespace vx::platform
