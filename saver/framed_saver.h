// The saver inside a window a saver framework gives it (hack mode): one
// scene at the window's size, set up again when the window changes size; no
// window of its own, no input, no music.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/window/forms.h"
#include "saver/scene.h"
#include "state/settings.h"

namespace vx {

class FramedSaver {
 public:
  FramedSaver(platform::Platform& platform, const Settings& settings, intptr_t window);
  // On the desktop's background of a monitor (wallpaper mode).
  FramedSaver(platform::Platform& platform, const Settings& settings,
              platform::ForeignView::Background background);

  enum class StartResult { kStarted, kNoWindow, kTooLarge };
  // Sets a scene up at the window's size and starts the frames. kNoWindow:
  // the window cannot be drawn in; kTooLarge: it is wider or higher than a
  // picture can be (Surface::kMaxSide), and a scene there would stay blank.
  // With `like`, the pictures are that saver's, not read again.
  StartResult Start(const FramedSaver* like = nullptr);
  void maintimer_Timer();
  // The window's new size: a scene for it, from the pictures already read;
  // a size too large for a picture goes to the action of OnTooLarge.
  void Reshape(int width, int height);

  // Runs when the window goes.
  void OnWindowGone(std::function<void()> action) { view_.OnDestroyed(std::move(action)); }
  // Runs when the window grows larger than a picture can be.
  void OnTooLarge(std::function<void(int width, int height)> action) {
    tooLarge_ = std::move(action);
  }
  // The window's size now; none when it cannot be drawn in.
  std::optional<platform::Rect> WindowSize() const { return view_.Size(); }

  platform::Timer maintimer;

 private:
  void SetUp(std::unique_ptr<Scene> scene);

  platform::Platform& platform_;
  Settings settings_;
  platform::ForeignView view_;
  std::unique_ptr<Scene> scene_;
  std::function<void(int, int)> tooLarge_;
};

}  // namespace vx
