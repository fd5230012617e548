// The saver inside a window a saver framework gives it (hack mode): one
// scene at the window's size, set up again when the window changes size; no
// window of its own, no input, no music.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/forms.h"
#include "saver/scene.h"
#include "state/settings.h"

namespace vx {

class FramedSaver {
 public:
  FramedSaver(platform::Platform& platform, const Settings& settings, intptr_t window);
  // On the desktop's background of a monitor (wallpaper mode).
  FramedSaver(platform::Platform& platform, const Settings& settings,
              platform::ForeignView::Background background);

  // Sets a scene up at the window's size and starts the frames; false when
  // the window cannot be drawn in. With `like`, the pictures are that
  // saver's, not read again.
  bool Start(const FramedSaver* like = nullptr);
  void maintimer_Timer();
  // The window's new size: a scene for it, from the pictures already read.
  void Reshape(int width, int height);

  // Runs when the window goes.
  void OnWindowGone(std::function<void()> action) { view_.OnDestroyed(std::move(action)); }

  const Scene* scene() const { return scene_.get(); }
  platform::Timer maintimer;

 private:
  void SetUp(std::unique_ptr<Scene> scene);

  platform::Platform& platform_;
  Settings settings_;
  platform::ForeignView view_;
  std::unique_ptr<Scene> scene_;
};

}  // namespace vx
