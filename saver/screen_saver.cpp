#include "saver/screen_saver.h"

#include "platform/window/guard.h"
#include "platform/product_time.h"
#include "platform/saver_system.h"

namespace vx {

using namespace platform;

ScreenSaver::ScreenSaver(Platform& platform, const RunState& run, Scene& scene, Music* music,
                         std::function<void()> cleanUp, bool startMusic)
    : Form(platform, FormKind::kFullScreen),
      run(run),
      scene(scene),
      music(music),
      maintimer(*this, [this] { maintimer_Timer(); }),
      MusicTimer(*this, [this] { MusicTimer_Timer(); }),
      cleanUp_(std::move(cleanUp)),
      startMusic_(startMusic) {
  OnLoad([this] { Form_Load(); });
  OnClick([this](int x, int y) { Form_Click(x, y); });
  OnDoubleClick([this] { Form_DblClick(); });
  OnKeyDown([this](int keyCode) { Form_KeyDown(keyCode); });
  OnKeyPress([this](int charCode) { Form_KeyPress(charCode); });
  OnQueryUnload([this] { return Form_QueryUnload(); });
  OnUnload([this] { Form_Unload(); });
  maintimer.SetInterval(1);
  MusicTimer.SetInterval(ProductWait(10000));
  MusicTimer.SetEnabled(music != nullptr);
}

void ScreenSaver::Form_Load() {
  Guard(platform(), "Error Loading Screensaver Form.", [&] {
    // The window shows black until the scene's first picture is presented.
    maintimer.SetEnabled(true);
    scene.DrawMessage();
    Show();
  });
}

void ScreenSaver::SceneSetUp() {
  scene.SceneSetUp();
  maintimer.SetInterval(scene.settings.speed);
  // The first picture shown is a whole frame of the scene, sprites and
  // all, rather than its background one timer interval before them.
  scene.DrawFrame();
  Present(scene.surfaces.bufferDC);
}

void ScreenSaver::StartMusic() {
  if (music != nullptr && startMusic_) music->MusicStart();
}

void ScreenSaver::maintimer_Timer() {
  scene.DrawFrame();
  Present(scene.surfaces.bufferDC);
  for (ScreenSaver* other : led_) other->maintimer_Timer();
}

void ScreenSaver::Lead(std::vector<ScreenSaver*> others) {
  led_ = std::move(others);
  for (ScreenSaver* other : led_) other->maintimer.SetEnabled(false);
}

void ScreenSaver::MusicTimer_Timer() {
  // Once the music has failed for good the watch stops; the run goes on
  // in silence.
  if (music != nullptr && !music->MusicTimer_Timer()) MusicTimer.SetEnabled(false);
}

void ScreenSaver::Form_Click(int x, int y) {
  const Rect& label = scene.screenlabelBox;
  const bool onMessage = scene.settings.message != 0 && !scene.screenlabel.Empty() &&
                         x >= label.x && x < label.x + label.width && y >= label.y &&
                         y < label.y + label.height;
  if (!onMessage) CloseOnInput();
}
void ScreenSaver::Form_DblClick() { CloseOnInput(); }
void ScreenSaver::Form_KeyDown(int) { CloseOnInput(); }
void ScreenSaver::Form_KeyPress(int) { CloseOnInput(); }

void ScreenSaver::CloseOnInput() {
  if (run.runMode == 1) Unload();
}

bool ScreenSaver::Form_QueryUnload() {
  bool passwordRule = run.runMode == 1 && run.osFamily == "95" && run.usePassword == 1;
  if (!passwordRule) return true;
  ShowCursor(platform(), true);
  bool verified = platform().System().VerifyPassword(NativeId());
  // Whether the run ends or goes on, the cursor hides again; the clean-up
  // shows it for good.
  ShowCursor(platform(), false);
  return verified;
}

void ScreenSaver::Form_Unload() {
  if (cleanUp_) cleanUp_();
}

}  // namespace vx
