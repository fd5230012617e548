// For tests of dialogs and tools that draw them: the test backend (folders
// in a fresh temporary one, boxes recorded, the end of the program thrown as
// EndOfProgram, a manual clock), with the dialogs on the real toolkit, on
// Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise.
#pragma once

#include <memory>

#include "platform/qt/qt_toolkit.h"
#include "platform/testing/null_test_platform.h"

namespace vx::testing {

class DialogTestPlatform : public NullTestPlatform {
 public:
  DialogTestPlatform() : router_(*this, *platform::OpenQtDialogs(nullptr, nullptr)) {}

  platform::WindowSystem& Windows() override { return router_; }

 private:
  // Dialogs from the toolkit; everything else as the test backend has it.
  class Router : public platform::WindowSystem {
   public:
    Router(NullTestPlatform& platform, platform::DialogToolkit& dialogs)
        : null_(platform.windows), dialogs_(dialogs) {}
    std::unique_ptr<platform::NativeWindow> CreateWindow(
        platform::FormKind kind, platform::WindowEvents& events) override {
      if (kind == platform::FormKind::kDialog) return dialogs_.CreateDialog(events);
      return null_.CreateWindow(kind, events);
    }
    std::unique_ptr<platform::NativeView> CreateView(intptr_t window,
                                                     platform::ViewEvents& events) override {
      return null_.CreateView(window, events);
    }
    TimerId StartTimer(int milliseconds, std::function<void()> tick) override {
      return null_.StartTimer(milliseconds, std::move(tick));
    }
    void StopTimer(TimerId id) override { null_.StopTimer(id); }
    platform::Rect PrimaryScreen() override { return dialogs_.PrimaryScreen(); }
    void SetCursorVisible(bool visible) override { null_.SetCursorVisible(visible); }
    std::optional<platform::Rect> ForeignWindowSize(intptr_t window) override {
      return null_.ForeignWindowSize(window);
    }
    intptr_t RootWindow() override { return null_.RootWindow(); }

   private:
    platform::NullWindowSystem& null_;
    platform::DialogToolkit& dialogs_;
  };

  Router router_;
};

}  // namespace vx::testing
