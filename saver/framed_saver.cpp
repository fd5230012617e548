/*
 * Runs a scene in a window it does not own. Start and Reshape each build a scene, load its
 * pictures and pass it to SetUp, which shows the first frame; after that each timer tick draws and
 * presents another.
 */
#include "saver/framed_saver.h"

namespace vx {

// The timer's action captures this, so the object must stay at one address while the timer can
// fire.
FramedSaver::FramedSaver(platform::Platform& platform, const Settings& settings, intptr_t window)
    : maintimer(platform, [this] { maintimer_Timer(); }),
      platform_(platform),
      settings_(settings),
      view_(platform, window) {}

FramedSaver::FramedSaver(platform::Platform& platform, const Settings& settings,
                         platform::ForeignView::Background background)
    : maintimer(platform, [this] { maintimer_Timer(); }),
      platform_(platform),
      settings_(settings),
      view_(platform, background) {}

namespace {

bool TooLarge(int width, int height) {
  return width > platform::Surface::kMaxSide || height > platform::Surface::kMaxSide;
}

}  // namespace

FramedSaver::StartResult FramedSaver::Start(const FramedSaver* like) {
  const std::optional<platform::Rect> size = view_.Size();
  if (!size) return StartResult::kNoWindow;
  if (TooLarge(size->width, size->height)) return StartResult::kTooLarge;
  auto scene = std::make_unique<Scene>(platform_, settings_, size->width, size->height);
  // A saver that has no scene yet has no pictures to share, so they are loaded afresh.
  if (like != nullptr && like->scene_) {
    scene->LoadPicsLike(*like->scene_);
  } else {
    scene->LoadPics();
  }
  SetUp(std::move(scene));
  view_.OnResized([this](int width, int height) { Reshape(width, height); });
  maintimer.SetEnabled(true);
  return StartResult::kStarted;
}

void FramedSaver::SetUp(std::unique_ptr<Scene> scene) {
  // The new scene is drawn in full before it replaces the old one; Present reads scene_ because
  // the move empties the parameter.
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
  // An unchanged size keeps the running scene, which a rebuild would restart.
  if (width == scene_->screenWidth && height == scene_->screenHeight) return;
  if (TooLarge(width, height)) {
    if (tooLarge_) tooLarge_(width, height);
    return;
  }
  auto scene = std::make_unique<Scene>(platform_, settings_, width, height);
  // The old scene supplies the pictures, so it has to live until SetUp replaces it.
  scene->LoadPicsLike(*scene_);
  SetUp(std::move(scene));
}

}  // namespace vx
