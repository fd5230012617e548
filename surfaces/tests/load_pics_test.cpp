/*
 * Checks LoadPics, LoadPicDC and FreeDC against bitmaps written to a null platform's data folder.
 * The fixture's constructor writes a complete set of pictures; a test then removes or overwrites a
 * file or picks another background, calls Load, and looks at the surfaces in d, the boxes the
 * platform recorded and the text on stderr. Files and settings have to be changed before Load,
 * since LoadPics works from them during the call. TileColour both fills the background pictures
 * and gives the colours expected on the screen.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/drawing/surface.h"
#include "platform/testing/bmp.h"
#include "platform/testing/null_test_platform.h"
#include "surfaces/surfaces.h"

namespace vx {
namespace {

using platform::Surface;

// Wider and higher than the three background pictures, so there is room both for repeated tiles
// and for a border round a centred one.
constexpr int32_t kWidth = 800, kHeight = 600;

uint32_t TileColour(int x, int y) { return testing::PlaceColour(x, y, 0x42); }

class LoadPicsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so a file that one test removes or spoils is
  // written again before the next. The background sizes here must match the table in Background.
  LoadPicsTest() {
    const std::string data = platform.folders.dataDir().string() + "/";
    testing::WriteSolidBmp(data + "potmask.bmp", 40, 20, 0xFFFFFF);
    testing::WriteSolidBmp(data + "potsprite.bmp", 40, 20, 0x000000);
    testing::WriteSolidBmp(data + "potpreview.bmp", 30, 10, 0x00FF00);
    testing::WriteSolidBmp(data + "buffer.bmp", 1920, 1080, 0x000000);
    WriteTile(data + "potback0.bmp", 141, 124);
    WriteTile(data + "potback1.bmp", 216, 319);
    WriteTile(data + "potback2.bmp", 225, 225);
    Background(0);
  }
  // Pixels go in row by row with x running fastest, so (x, y) sits at index y * width + x: in the
  // 141-wide tile, (1, 1) is at index 142.
  static void WriteTile(const std::string& path, int width, int height) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels.push_back(TileColour(x, y));
    }
    testing::WriteBmp(path, width, height, pixels);
  }
  void Background(int16_t choice) {
    // Width, height and layout by choice. Layout 1 tiles the picture, 2 centres it and 3 goes with
    // no picture; a choice of 3 or more gets size 0 x 0 and layout 3.
    const int16_t sizes[3][3] = {{141, 124, 1}, {216, 319, 2}, {225, 225, 1}};
    s.background = choice;
    s.backWidth = choice < 3 ? sizes[choice][0] : 0;
    s.backHeight = choice < 3 ? sizes[choice][1] : 0;
    s.backLayout = choice < 3 ? sizes[choice][2] : 3;
  }
  void Remove(const char* name) { std::filesystem::remove(platform.folders.dataDir() / name); }
  void Load(SurfaceSet set = SurfaceSet::kFullScreen) {
    // Starts from empty surfaces, so that a test that loads twice sees nothing left over from its
    // first load.
    d = SceneSurfaces();
    LoadPics(platform, s, set, kWidth, kHeight, d);
  }

  vx::testing::NullTestPlatform platform;
  Settings s;
  SceneSurfaces d;
};

TEST_F(LoadPicsTest, LoadsTheFullScreenSetAndTilesTheBackground) {
  Load();
  EXPECT_FALSE(d.maskDC.Empty());
  EXPECT_FALSE(d.spriteDC.Empty());
  EXPECT_FALSE(d.bufferDC.Empty());
  EXPECT_FALSE(d.backDC.Empty());
  EXPECT_FALSE(d.backPicDC.Empty());
  EXPECT_TRUE(platform.boxes.empty());
  EXPECT_EQ(d.maskDC.Width(), 40);  // a surface keeps its file's size
  // Every tile starts at a multiple of the tile size, up to the screen's edge.
  for (auto [x, y] : {std::pair{0, 0}, {141, 0}, {282, 124}, {150, 130}, {140, 123}, {799, 599}}) {
    // The remainder turns a screen position into one within the tile: (282, 124) is the first
    // pixel of the third tile in the second row, (140, 123) the last of the first tile, and (799,
    // 599) becomes (94, 103) in a tile cut off by both screen edges.
    EXPECT_EQ(d.backDC.Pixel(x, y), TileColour(x % 141, y % 124)) << x << "," << y;
  }
}

TEST_F(LoadPicsTest, CentresThePictureWithHalvesToEven) {
  Background(1);
  Load();
  const int32_t left = static_cast<int32_t>(std::nearbyint(kWidth / 2.0 - 108));
  // 300 - 159.5 is 140.5, which nearbyint in the default rounding mode takes to the even 140;
  // rounding halves up would give 141 and move the picture down a row. left is exactly 292.
  const int32_t top = static_cast<int32_t>(std::nearbyint(kHeight / 2.0 - 159.5));
  EXPECT_EQ(d.backDC.Pixel(left, top), TileColour(0, 0));
  EXPECT_EQ(d.backDC.Pixel(left + 215, top + 318), TileColour(215, 318));
  EXPECT_EQ(d.backDC.Pixel(left - 1, top), 0u);
  EXPECT_EQ(d.backDC.Pixel(left, top + 319), 0u);
}

TEST_F(LoadPicsTest, SolidBlackReadsNoBackgroundFile) {
  Background(3);
  // With this file gone, an attempt to read it would show up as a box.
  Remove("potback0.bmp");
  Load();
  EXPECT_TRUE(d.backPicDC.Empty());
  EXPECT_TRUE(platform.boxes.empty());
  // The black is that of buffer.bmp, from which the background starts; the next test shows the
  // same with another colour.
  EXPECT_EQ(d.backDC.Pixel(10, 10), 0u);
}

TEST_F(LoadPicsTest, ASmallBufferPictureIsMadeScreenSized) {
  testing::WriteSolidBmp((platform.folders.dataDir() / "buffer.bmp").string(), 100, 50, 0x0000FF);
  Background(3);
  Load();
  for (const Surface* surface : {&d.bufferDC, &d.backDC}) {
    EXPECT_EQ(surface->Width(), kWidth);
    EXPECT_EQ(surface->Height(), kHeight);
    // (99, 49) is the last pixel of the 100 x 50 picture; the one to its right lies outside it and
    // must be black.
    EXPECT_EQ(surface->Pixel(99, 49), 0x0000FFu);
    EXPECT_EQ(surface->Pixel(100, 49), 0u);
  }
}

TEST_F(LoadPicsTest, EachFailedLoadShowsItsBoxReleasesAndGoesOn) {
  // The flags say which surfaces hold something afterwards. Mask and sprite are false in every
  // row, because any of these failures releases both, even when their own files loaded.
  struct Case {
    const char* missing;
    int16_t background;
    std::vector<std::string> messages;
    bool mask, sprite, buffer, back, backPic;
  } cases[] = {
      {"potmask.bmp", 0, {"Failure In Creating Mask DC"}, false, false, false, false, false},
      {"potsprite.bmp", 0, {"Failure in creating sprite dc"}, false, false, true, true, true},
      // Both buffer surfaces come from the one file.
      {"buffer.bmp", 0, {"Failure In Creating Buffer DC", "Failure In Creating Background DC"},
       false, false, false, false, true},
      {"potback0.bmp", 0, {"Failure In Creating Tiled Background DC"}, false, false, true, false,
       false},
      {"potback1.bmp", 1, {"Failure In Creating Centered Background DC"}, false, false, true, false,
       false},
  };
  for (const Case& c : cases) {
    testing::NullTestPlatform local;  // a fresh data folder per case
    const std::string data = local.folders.dataDir().string() + "/";
    testing::WriteSolidBmp(data + "potmask.bmp", 40, 20, 0xFFFFFF);
    testing::WriteSolidBmp(data + "potsprite.bmp", 40, 20, 0);
    testing::WriteSolidBmp(data + "buffer.bmp", 800, 600, 0);
    WriteTile(data + "potback0.bmp", 141, 124);
    WriteTile(data + "potback1.bmp", 216, 319);
    std::filesystem::remove(data + c.missing);
    s = Settings();
    Background(c.background);
    SceneSurfaces loaded;
    ::testing::internal::CaptureStderr();
    LoadPics(local, s, SurfaceSet::kFullScreen, kWidth, kHeight, loaded);
    const std::string said = ::testing::internal::GetCapturedStderr();
    // Comparing the whole list also catches an extra box or a wrong order, as with the two boxes
    // of the buffer.bmp case.
    EXPECT_EQ(local.texts(), c.messages) << c.missing;
    for (const auto& box : local.boxes) EXPECT_EQ(box.title, "Vexlar");  // plain boxes
    // The box names no file; the terminal and the session log learn which.
    EXPECT_NE(said.find((local.folders.dataDir() / c.missing).string() + ": no such file"),
              std::string::npos)
        << said;
    EXPECT_EQ(!loaded.maskDC.Empty(), c.mask) << c.missing;
    EXPECT_EQ(!loaded.spriteDC.Empty(), c.sprite) << c.missing;
    EXPECT_EQ(!loaded.bufferDC.Empty(), c.buffer) << c.missing;
    EXPECT_EQ(!loaded.backDC.Empty(), c.back) << c.missing;
    EXPECT_EQ(!loaded.backPicDC.Empty(), c.backPic) << c.missing;
  }
}

TEST_F(LoadPicsTest, BrokenFilesFailLikeMissingOnes) {
  // Overwrites the good file with 22 bytes that begin with the bitmap signature but end inside the
  // headers. The temporary stream closes at the end of the statement, so the bytes are on disk
  // before Load.
  std::ofstream(platform.folders.dataDir() / "potsprite.bmp") << "BM not really a bitmap";
  ::testing::internal::CaptureStderr();
  Load();
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "Failure in creating sprite dc");
  EXPECT_TRUE(d.maskDC.Empty());
  EXPECT_NE(said.find("potsprite.bmp: the file ends early"), std::string::npos) << said;
}

// A picture the system will not let us read (a folder without permission,
// a loop of links) is reported with the system's reason, not as missing.
TEST_F(LoadPicsTest, APictureTheSystemRefusesSaysWhy) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links need a right Windows users do not have by default";
#endif
  Remove("potmask.bmp");
  // The link names itself, so following it never reaches a file. The real file has to be removed
  // first, as create_symlink fails on a name already taken.
  std::filesystem::create_symlink("potmask.bmp", platform.folders.dataDir() / "potmask.bmp");
  ::testing::internal::CaptureStderr();
  Load();
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(platform.texts(), std::vector<std::string>{"Failure In Creating Mask DC"});
  EXPECT_EQ(said, "vexlar: cannot load " + (platform.folders.dataDir() / "potmask.bmp").string() +
                      ": Too many levels of symbolic links\n");
}

// In hack mode the boxes go to stderr: each line names the program once,
// and a box with a title of its own keeps that title.
TEST_F(LoadPicsTest, BoxesOnStderrNameTheProgramOncePerLine) {
  platform.SendMessagesToStderr();
  Remove("potmask.bmp");
  const std::string file = (platform.folders.dataDir() / "potmask.bmp").string();
  ::testing::internal::CaptureStderr();
  Load();
  platform::ErrorReport(platform, "Error Loading Pics Into Memory DC");
  const std::string said = ::testing::internal::GetCapturedStderr();
  const std::string plain = "vexlar: cannot load " + file +
                            ": no such file\n"
                            "vexlar: Failure In Creating Mask DC\n";
  EXPECT_EQ(said.substr(0, plain.size()), plain);
  // rfind with position 0 can match only at the start, which makes this a prefix test; what
  // follows "report to" is left unchecked.
  EXPECT_EQ(
      said.substr(plain.size())
          .rfind("vexlar: ScreenSaver Error: Error Loading Pics Into Memory DC Please report to ",
                 0),
      0u)
      << said;
  EXPECT_TRUE(platform.boxes.empty());
}

TEST_F(LoadPicsTest, PreviewModeLoadsOnlyTheStrip) {
  Load(SurfaceSet::kPreview);
  EXPECT_FALSE(d.spriteDC.Empty());
  EXPECT_TRUE(d.maskDC.Empty());
  EXPECT_TRUE(d.backDC.Empty());
  Remove("potpreview.bmp");
  ::testing::internal::CaptureStderr();
  Load(SurfaceSet::kPreview);
  ::testing::internal::GetCapturedStderr();
  // The boxes are counted over both loads, so this also shows that the first one raised none.
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].text, "Failure In Creating Preview Sprite DC");
}

TEST_F(LoadPicsTest, FreeDCReleasesOnce) {
  Surface surface = LoadPicDC(platform, platform.folders.dataDir() / "potmask.bmp");
  ASSERT_FALSE(surface.Empty());
  EXPECT_EQ(FreeDC(surface), 1);
  EXPECT_TRUE(surface.Empty());
  EXPECT_EQ(FreeDC(surface), 0);
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(LoadPicDC(platform, platform.folders.dataDir() / "nothing.bmp").Empty());
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace vx
