// Flat layers drawn through the sprite engine on the surfaceless device and
// read back.  TAZRE_SCREENSHOT_DIR names a folder to write the picture to.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "parts/flat/flatemitter.h"
#include "parts/surface/projection.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/flat/flatplaytest.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace flattest {

// Writes the read-back, each pixel scale x scale, as <dir>/<name>.png when
// TAZRE_SCREENSHOT_DIR names a folder (for looking at by hand).
inline void WriteFlatScreenshot(testsupport::CTestSurface* surface, const std::string& name, int scale = 8) {
  // An unset or empty variable writes nothing, so ordinary runs leave no files behind.
  const char* folder = std::getenv("TAZRE_SCREENSHOT_DIR");
  if (folder == nullptr || folder[0] == '\0')
    return;
  imagewriters::SPicture picture;
  picture.width = surface->GetWidth() * scale;
  picture.height = surface->GetHeight() * scale;
  // Four bytes per output pixel; the product is taken in size_t so width times height times four
  // is not formed in int.
  picture.rgba.resize(size_t(picture.width) * size_t(picture.height) * 4);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      // Each output pixel reads its source pixel (x / scale, y / scale): with scale 8, output (17,
      // 9) reads surface pixel (2, 1).
      const std::vector<uint8_t> p = surface->Pixel(x / scale, y / scale);
      std::copy(p.begin(), p.end(), picture.At(x, y));
      // Alpha is forced to 255 so the saved picture is opaque whatever alpha the read-back holds.
      picture.At(x, y)[3] = 255;
    }
  const imagewriters::Bytes png = imagewriters::WritePNG(picture, 6, 8);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The parts showing the flat: one level at (x, y).
class CPartsAt final : public partsengine::IFlatPartsLink {
public:
  // The single entry's X and Y offset every layer of the flat; in the first test a key at (8, 8)
  // under parts at (4, 2) lands at (12, 10).
  CPartsAt(float x, float y) {
    m_entry.X = x;
    m_entry.Y = y;
  }
  void CollectTransformChain(partsengine::FlatTransformChain& chain) const override { chain.push_back(m_entry); }

private:
  partsengine::SFlatTransformEntry m_entry;
};

// Every pixel of the picture is the same colour, so any sampled pixel of the layer must equal it
// exactly.
inline Bytes SolidPicture(int32_t width, int32_t height, spritestest::Rgba colour) {
  return imagewriters::WriteQNT(spritestest::MakePicture(width, height, [&](int32_t, int32_t) { return colour; }),
                                true, true);
}

namespace {

using Surface = common::CInterfacePtr<testsupport::CTestSurface>;
using spritestest::Rgba;

// Creates a global projection of the view's size once the engine is up, and destroys it before the
// engine goes down.
class FlatRender : public spritetest::SpriteEngineTest {
protected:
  void SetUp() override {
    spritetest::SpriteEngineTest::SetUp();
    // With a skipped or fatally failed engine setup, no projection is created.
    if (IsSkipped() || HasFatalFailure())
      return;
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    spritetest::SpriteEngineTest::TearDown();
  }
  // The blue sprite fills the whole view and is pushed before the flat draws, so it lies
  // underneath and every uncovered pixel reads (0, 0, 255, 255).
  void PushBackground() {
    chipmunk::PushDrawSprite(
        NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 255, 255}).Get(), 0, 0, kWidth, kHeight));
  }
  static Rgba At(const Surface& picture, int32_t x, int32_t y) {
    const std::vector<uint8_t> p = picture->Pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  SDecoder decoder;
};

TEST_F(FlatRender, TheFirstLayerIsDrawnOnTop) {
  flatwriter::STimeLine root;
  flatwriter::SLayer top = GraphicLayer("top", "red", 0, 1);
  // GraphicLayer gives one key per frame; with one frame, that key list is replaced by a single
  // key at (8, 8).
  top.keys = {{KeyAt(8, 8)}};
  flatwriter::SLayer under = GraphicLayer("under", "green", 0, 1);
  under.keys = {{KeyAt(16, 12)}};
  // The layer listed first is the one expected on top where the two overlap.
  root.layers = {top, under};
  flatwriter::SHeader header = SmallHeader();
  header.viewWidth = kWidth;
  header.viewHeight = kHeight;
  auto data = decoder.Read(BuildFlat(
      root,
      [](CFlatWriter& w) {
        return std::vector<flatwriter::SEntry>{w.Image("red", SolidPicture(16, 16, spritestest::kRed)),
                                               w.Image("green", SolidPicture(16, 16, spritestest::kGreen))};
      },
      header));
  ASSERT_TRUE(data);
  CPartsAt parts(4, 2);
  CPlay play(data);
  play.playback.SetPartsLink(&parts);
  play.Tick();
  PushBackground();
  play.playback.Draw();
  Surface picture = Render();
  WriteFlatScreenshot(picture.Get(), "flat_two_layers");

  // Layers at their key plus the parts' (4, 2): red 12..27 x 10..25, green
  // 20..35 x 14..29.
  EXPECT_EQ(At(picture, 24, 20), spritestest::kRed) << "the overlap shows the first layer";
  EXPECT_EQ(At(picture, 12, 10), spritestest::kRed);
  EXPECT_EQ(At(picture, 27, 25), spritestest::kRed);
  EXPECT_EQ(At(picture, 28, 20), spritestest::kGreen);
  EXPECT_EQ(At(picture, 35, 29), spritestest::kGreen);
  // (11, 10) is one pixel left of red and (36, 20) one right of green, so both show the
  // background.
  EXPECT_EQ(At(picture, 11, 10), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(At(picture, 36, 20), (Rgba{0, 0, 255, 255}));
  ExpectNoGLErrors();
}

TEST_F(FlatRender, ACGPairShowsTheReplacementsPixels) {
  // The CG manager knows "plain" (100 x 50, each pixel its own colour).
  spritestest::SPictures pictures;
  common::CInterfacePtr<spritestest::CMemoryArchive> archive =
      common::AdoptInterface(new spritestest::CMemoryArchive);
  // The fixture CGs, including "plain", are put into the in-memory archive before the CG
  // components are built over it.
  spritestest::PutFixtureCGs(*archive.Get(), pictures);
  spritestest::CCGComponents cg(archive.Get(), false);
  ASSERT_TRUE(cg.ready);

  flatwriter::STimeLine root;
  flatwriter::SLayer layer = GraphicLayer("face", "face", 0, 1);
  layer.keys = {{KeyAt(10, 4)}};
  root.layers = {layer};
  flatwriter::SHeader header = SmallHeader();
  header.viewWidth = kWidth;
  header.viewHeight = kHeight;
  auto data = decoder.Read(BuildFlat(
      root,
      [](CFlatWriter& w) {
        return std::vector<flatwriter::SEntry>{w.Image("face", SolidPicture(8, 8, spritestest::kRed))};
      },
      header));
  ASSERT_TRUE(data);
  CPlay play(data);
  // Pairs the layer's image "face" with the CG "plain"; the next line checks that the paired
  // surface was found.
  play.pairs.AddCGPair("face", "plain");
  ASSERT_TRUE(play.pairs.GetCGPairSurface("face").IsNotNull());
  // The image is reloaded after the pair is added, so the drawn picture is the 100 x 50
  // replacement, not the 8 x 8 red square.
  play.Root().ReloadImage("face");
  play.Tick();
  PushBackground();
  play.playback.Draw();
  Surface picture = Render();
  WriteFlatScreenshot(picture.Get(), "flat_cg_pair");

  // The whole replacement from (10, 4), cut by the view.
  for (int32_t y = 4; y < kHeight; y += 3)
    for (int32_t x = 10; x < kWidth; x += 5) {
      const Rgba got = At(picture, x, y);
      // Screen (x, y) maps to replacement pixel (x - 10, y - 4); screen (15, 7), for example, is
      // expected to show Marker(5, 3).
      const Rgba want = spritestest::Marker(x - 10, y - 4);
      // Red, green and blue may each differ by 2; alpha is not compared.
      for (int i = 0; i < 3; ++i)
        ASSERT_LE(std::abs(got[size_t(i)] - want[size_t(i)]), 2) << x << "," << y;
    }
  EXPECT_EQ(At(picture, 9, 4), (Rgba{0, 0, 255, 255}));
  ExpectNoGLErrors();
}

TEST_F(FlatRender, FiftyParticles) {
  flatwriter::SEmitter emitter;
  emitter.imageName = "dot";
  emitter.anchor = 5;
  emitter.particleCount = 50;
  emitter.lifetime = 20;
  for (int i : {0, 2, 4, 6, 8, 10})
    emitter.scale[i] = 1;
  emitter.scale[1] = 0.5f;
  emitter.directionMode = 0;
  emitter.speed = 1.2f;
  emitter.fadeOutFrames = 6;
  emitter.rotation[8] = 0, emitter.rotation[9] = 90;
  emitter.randomSeed = 3;
  // Forty frames, with each frame's keys replaced by one key at (32, 16), keep the emitter in one
  // place.
  flatwriter::SLayer layer = GraphicLayer("emitter", "sparks", 0, 40);
  for (auto& keys : layer.keys)
    keys = {KeyAt(32, 16)};
  flatwriter::STimeLine root;
  root.layers.push_back(layer);
  flatwriter::SHeader header = SmallHeader();
  header.viewWidth = kWidth;
  header.viewHeight = kHeight;
  auto data = decoder.Read(BuildFlat(
      root,
      [&](CFlatWriter& w) {
        return std::vector<flatwriter::SEntry>{w.Image("dot", SolidPicture(3, 3, {255, 255, 0, 255})),
                                               w.Emitter("sparks", emitter)};
      },
      header));
  ASSERT_TRUE(data);
  CPlay play(data);
  // Twenty-one ticks reach frame 20, as the assertion checks: the first tick leaves the timeline
  // on frame 0.
  for (int i = 0; i <= 20; ++i)
    play.Tick();
  ASSERT_EQ(play.Frame(), 20);
  partsengine::CFlatEmitter& sparks = *play.Layer(0).GetEmitter();
  EXPECT_GT(sparks.GetDrawnCount(), 40);
  PushBackground();
  play.playback.Draw();
  Surface picture = Render();
  WriteFlatScreenshot(picture.Get(), "flat_fifty_particles");

  // Particles spread around the emitter and none is left at the corners.
  int32_t lit = 0;
  int32_t sumX = 0;
  for (int32_t y = 0; y < kHeight; ++y)
    for (int32_t x = 0; x < kWidth; ++x) {
      const Rgba p = At(picture, x, y);
      // The yellow dots have high red and green; the blue background has zero of both, so only
      // particle pixels are counted.
      if (p[0] > 40 && p[1] > 40) {
        ++lit;
        sumX += x;
      }
    }
  EXPECT_GT(lit, 40);
  // The mean x of the lit pixels lies within 8 of the emitter's x of 32.
  EXPECT_NEAR(double(sumX) / lit, 32.0, 8.0);
  EXPECT_EQ(At(picture, 0, 0), (Rgba{0, 0, 255, 255}));
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace flattest
