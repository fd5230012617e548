#include "saver/framed_saver.h"


namespace vx {

FramedSaver::FramedSaver(platform::Platform& platform, const Settings& settings, intptr_t window)
    : maintimer(platform, [this] { maintimer_Timer(); }),
      platform_(platform),
      settings_(settings),
      view_(platform, window) {}

bool FramedSaver::Start() {
  const std::optional<platform::Rect> size = view_.Size();
  if (!size) return false;
  auto scene = std::make_unique<Scene>(platform_, settings_, size->width, size->height);
  scene->LoadPics();
  SetUp(std::move(scene));
  view_.OnResized([this](int width, int height) { Reshape(width, height); });
  maintimer.SetEnabled(true);
  return true;
}

void FramedSaver::SetUp(std::unique_ptr<Scene> scene) {
  scene->DrawMessage();
  scene->SceneSetUp();
  maintimer.SetInterval(scene->settings.speed);
  // The first picture shown is a whole frame, sprites and all.
  scene->DrawFrame();
  scene_ = std::move(scene);
  view_.Present(scene_->surfaces.bufferDC);
}

void FramedSaver::maintimer_Timer() {
  if (!scene_) return;
  scene_->DrawFrame();
  view_.Present(scene_->surfaces.bufferDC);
}

void FramedSaver::Reshape(int width, int height) {
  if (width <= 0 || height <= 0 || !scene_) return;
  if (width == scene_->screenWidth && height == scene_->screenHeight) return;
  auto scene = std::make_unique<Scene>(platform_, settings_, width, height);
  scene->LoadPicsLike(*scene_);
  SetUp(std::move(scene));
}

}  // namespace vx
