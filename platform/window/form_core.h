// The window core's own records of forms and controls, shared by its two
// files and by test drivers that reach the native windows behind them.
// Nothing in the program's layers includes this.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/forms.h"
#include "platform/window/window_system.h"

namespace vx::platform {

struct FormImpl : WindowEvents {
  FormImpl(Form& form, FormKind kind)
      : form(form),
        platform(form.platform()),
        kind(kind),
        native(platform.Windows().CreateWindow(kind, *this)) {}

  void Clicked(int x, int y) override {
    if (click) platform.RunHandler([&] { click(x, y); });
  }
  void DoubleClicked() override {
    if (doubleClick) platform.RunHandler(doubleClick);
  }
  void KeyDown(int keyCode, int charCode) override {
    platform.RunHandler([&] {
      if (keyDown) keyDown(keyCode);
      // A key whose first handler put the window away types nothing into it.
      if (charCode != 0 && keyPress && loaded) keyPress(charCode);
    });
  }
  void CloseRequested() override {
    if (closeBox) platform.RunHandler([&] { form.Unload(); });
  }
  void Activated() override {
    if (loaded && activate) platform.RunHandler(activate);
  }
  void Shown() override {
    auto actions = std::exchange(onceShown, {});
    for (const auto& action : actions) platform.RunHandler(action);
  }
  void HostDestroyed() override {
    if (hostDestroyed) platform.RunHandler(hostDestroyed);
  }
  void HostResized(int width, int height) override {
    if (hostResized) platform.RunHandler([&] { hostResized(width, height); });
  }

  void ApplyTimers();
  static FormImpl& Of(const Form& form) { return *form.impl_; }

  Form& form;
  Platform& platform;
  FormKind kind;
  std::unique_ptr<NativeWindow> native;
  bool loaded = false;
  bool closeBox = true;
  std::string caption;
  std::vector<Timer::Impl*> timers;
  std::vector<Control*> controls;
  std::vector<std::function<void()>> onceShown;

  std::function<void()> load, activate, unload, doubleClick;
  std::function<bool()> queryUnload;
  std::function<void(int, int)> click;
  std::function<void(int)> keyDown, keyPress;
  std::function<void()> hostDestroyed;
  std::function<void(int, int)> hostResized;
};

// The native window of a form, the native control of a control: for the
// test drivers of a backend.
inline NativeWindow& NativeOf(const Form& form) { return *FormImpl::Of(form).native; }
ControlPeer& PeerOf(const Control& control);
Platform& PlatformOf(const Control& control);

}  // namespace vx::platform
