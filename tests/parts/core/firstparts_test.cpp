// The first parts on screen: an engine started as the engine start does,
// parts 100 given the CG of a written codeCG.afa and placed, the frame
// updated and stepped, and the picture read back through the sprite engine
// and through the engine's thumbnail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exdata/mainexfile.h"
#include "interfaces/icgsurface.h"
#include "media/codec/decodecgcomponent.h"
#include "parts/core/component.h"
#include "parts/core/engine.h"
#include "parts/core/partsview.h"
#include "system/mainsystem/services.h"
#include "tests/parts/core/partsrender.h"

namespace partsrender {
namespace {

using namespace partsengine;

class FirstParts : public PartsRenderTest {
protected:
  void SetUp() override {
    PartsRenderTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(mainexfile::CreateComponent());
    m_system.Serve<ISetCallback>(&m_callbacks);
    m_engine2 = std::make_unique<CGUIEngine>();
    ASSERT_TRUE(m_engine2->Init(&m_system));
  }
  void TearDown() override {
    m_callbacks.Clear();
    m_engine2.reset();
    mainexfile::DestroyComponent();
    PartsRenderTest::TearDown();
  }

  mainsystem::CSetCallback m_callbacks;
  std::unique_ptr<CGUIEngine> m_engine2;
};

TEST_F(FirstParts, APartsWithACGIsOnScreenAtItsModelPosition) {
  CGUIEngine& engine = *m_engine2;
  std::shared_ptr<CGUIComponent> parts = engine.GetComponent(100);
  ASSERT_TRUE(parts->GetPartsView()->SetCGName("pattern", 1));
  parts->Model().x = 60;
  parts->Model().y = 40;
  engine.Update(16, 16, true, 1.0f, 1.0f);
  ASSERT_TRUE(chipmunk::FrameStep());
  Surface picture = Render();
  for (int v = 0; v < 32; ++v)
    for (int u = 0; u < 32; ++u) {
      const Rgba got = PixelAt(*picture.Get(), 60 + u, 40 + v);
      const Rgba expected = PatternPixel(u, v);
      for (int i = 0; i < 3; ++i)
        ASSERT_NEAR(got[size_t(i)], expected[size_t(i)], 2) << u << "," << v;
    }
  int32_t top = 0, bottom = 0, left = 0, right = 0;
  engine.GetPartsScreenBounds(100, top, bottom, left, right, 1);
  // Corners are truncated: a corner a hair left of 60 reads 59.
  EXPECT_NEAR(top, 40, 1);
  EXPECT_NEAR(bottom, 72, 1);
  EXPECT_NEAR(left, 60, 1);
  EXPECT_NEAR(right, 92, 1);

  // The thumbnail: half the view's width, in its proportions.
  ASSERT_TRUE(engine.SaveScreenThumbnail(m_game.EngineAt("thumb.qnt"), kWidth / 2));
  const std::vector<uint8_t> file = m_game.Get("thumb.qnt");
  ASSERT_FALSE(file.empty());
  common::CInterfacePtr<ICGSurface> thumb(decodecg::GetDecodeCG()->Decode(file.data(), int32_t(file.size())),
                                          common::AdoptRef);
  ASSERT_TRUE(thumb);
  ASSERT_EQ(thumb->GetWidth(), kWidth / 2);
  ASSERT_EQ(thumb->GetHeight(), kHeight / 2);
  // Inside the parts' half-size square, pixel (30 + i, 20 + j) shows about
  // the CG's (2i, 2j); outside it, the view's clear colour.
  for (int j = 2; j < 14; j += 3)
    for (int i = 2; i < 14; i += 3) {
      const uint8_t* p = thumb->GetPixelAddress(30 + i, 20 + j);
      EXPECT_NEAR(p[0], 16 * i + 4, 12) << i << "," << j;
      EXPECT_NEAR(p[1], 16 * j + 4, 12) << i << "," << j;
      EXPECT_NEAR(p[2], 100, 4);
    }
  const uint8_t* outside = thumb->GetPixelAddress(5, 5);
  EXPECT_EQ(outside[2], PixelAt(*picture.Get(), 10, 10)[2]);

  // For a person to look at: the frame and the thumbnail.
  Surface thumbSurface(new testsupport::CTestSurface(kWidth, kHeight), common::AdoptRef);
  for (int y = 0; y < thumb->GetHeight(); ++y)
    for (int x = 0; x < thumb->GetWidth(); ++x) {
      const uint8_t* p = thumb->GetPixelAddress(x, y);
      thumbSurface->SetPixel(x, y, p[0], p[1], p[2], 255);
    }
  KeepScreenshot("first_parts", {picture, thumbSurface});
  ExpectNoGLErrors();
}

}  // namespace
}  // namespace partsrender
