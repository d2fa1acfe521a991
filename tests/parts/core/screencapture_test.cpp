// The screen in a parts surface: a sprite surface's capture keeps its own
// holder hidden while the view renders and shows it again after, and the
// engine's screen thumbnail is that capture reduced by area averaging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interfaces/icgsurface.h"
#include "media/codec/decodecg.h"
#include "media/surface/surface.h"
#include "parts/core/engine.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

class ScreenCapture : public PartsRenderTest {
protected:
  // A view-sized sprite whose columns are white where x % 4 is 0 and black
  // elsewhere, drawn first.
  void PushStripes() {
    m_stripes = Surface(new testsupport::CTestSurface(kWidth, kHeight), common::AdoptRef);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const uint8_t v = x % 4 == 0 ? 255 : 0;
        m_stripes->SetPixel(x, y, v, v, v, 255);
      }
    auto sprite = std::make_shared<chipmunk::CSprite>();
    sprite->SetSurface(m_stripes.Get());
    testsupport::PlaceSprite(*sprite, 0, 0, kWidth, kHeight, kWidth, kHeight, 0, 0, kWidth, kHeight);
    chipmunk::PushDrawSprite(sprite);
  }

  Surface m_stripes;
};

// The capture's own record is hidden while the view renders (as a plug-in
// drawing in the same frame sees it) and shown again after; a capture that
// cannot render leaves it hidden.
TEST_F(ScreenCapture, CaptureScreenHidesItsHolderWhileTheViewRenders) {
  PushBackground();
  partsengine::CSpriteSurface holder;
  ASSERT_TRUE(holder.CreateSurface(8, 8, 255, 0, 0, 255));
  std::vector<std::string> log;
  graphtest::CRecordingPlugin watcher("watcher", log);
  std::vector<std::pair<bool, bool>> seen;
  watcher.onDraw = [&] { seen.emplace_back(holder.IsVisible(), holder.GetSprite()->visible); };
  ASSERT_TRUE(m_engine->AddPlugin(&watcher));

  ASSERT_TRUE(holder.CaptureScreen());
  EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{false, false}}));
  EXPECT_TRUE(holder.IsVisible());
  EXPECT_TRUE(holder.GetSprite()->visible);
  common::CInterfacePtr<ISurface> picture = holder.GetTexture();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetWidth(), kWidth);
  EXPECT_EQ(picture->GetHeight(), kHeight);
  const uint8_t* p = picture->GetPixelAddress(kWidth / 2, kHeight / 2);
  EXPECT_EQ(std::vector<int>(p, p + 3), (std::vector<int>{kBackground[0], kBackground[1], kBackground[2]}));

  // Without a view to render, the capture fails and the holder stays hidden.
  chipmunk::GetSpriteEngine()->ReleaseDrawing();
  EXPECT_FALSE(holder.CaptureScreen());
  EXPECT_FALSE(holder.IsVisible());
  EXPECT_FALSE(holder.GetSprite()->visible);
  m_engine->RemovePlugin(&watcher);
}

// A quarter-width thumbnail of white-every-fourth-column stripes: each
// pixel averages the 4 x 4 screen pixels it covers (a quarter white), where
// sampling between the columns would miss the white ones.
TEST_F(ScreenCapture, TheThumbnailAveragesTheScreenAreaEachPixelCovers) {
  PushStripes();
  partsengine::CGUIEngine engine;
  ASSERT_TRUE(engine.SaveScreenThumbnail(m_game.EngineAt("thumb.qnt"), kWidth / 4));
  const std::vector<uint8_t> file = m_game.Get("thumb.qnt");
  ASSERT_FALSE(file.empty());
  surfacefactory::CSurfaceFactory factory;
  decodecg::CDecodeCG decoder{common::CInterfacePtr<ISurfaceFactory>(&factory)};
  common::CInterfacePtr<ICGSurface> thumb(decoder.Decode(file.data(), int32_t(file.size())), common::AdoptRef);
  ASSERT_TRUE(thumb);
  ASSERT_EQ(thumb->GetWidth(), kWidth / 4);
  ASSERT_EQ(thumb->GetHeight(), kHeight / 4);
  for (const auto& [x, y] : {std::pair{0, 0}, {7, 3}, {kWidth / 4 - 1, kHeight / 4 - 1}}) {
    const uint8_t* p = thumb->GetPixelAddress(x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(p[c], 64, 1) << "pixel " << x << ", " << y << " channel " << c;
  }
}

}  // namespace
}  // namespace partsrender
