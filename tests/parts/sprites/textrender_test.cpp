// A marked-up Japanese text drawn with real fonts through the sprite engine
// on the surfaceless device and read back mid-reveal: ruby above its text,
// a joined dash bar, a highlight under its glyphs, revealed and hidden
// characters.  With TAZRE_TEXT_SCREENSHOT naming a file, the picture is
// also written there as a PNG to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "base/sjis.h"
#include "graphics/text/textsurfacemanager.h"
#include "media/surface/graph.h"
#include "media/surface/surfacefactory.h"
#include "parts/sprites/textsprite.h"
#include "parts/surface/drawstate.h"
#include "parts/surface/projection.h"
#include "parts/surface/spritesurface.h"
#include "tests/graphics/sprites/spritefixture.h"
#include "tests/parts/sprites/texttestsupport.h"
#include "tests/support/fontenv.h"
#include "tests/support/imagewriters.h"

namespace texttest {
namespace {

using TextPicture = common::CInterfacePtr<testsupport::CTestSurface>;

class TextRender : public spritetest::SpriteEngineTest {
protected:
  void SetUp() override {
    fontenv::UseSystemFontConfig();
    spritetest::SpriteEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(textsurface::CreateComponent());
    ASSERT_TRUE(textsurface::InitializeServices("code.ain", surfacefactory::GetSurfaceFactory(),
                                                common::AdoptInterface<IGraph>(new graph::CGraphImplement)));
    partsengine::CreateGlobalProjection(kWidth, kHeight);
  }
  void TearDown() override {
    partsengine::DestroyGlobalProjection();
    textsurface::DestroyComponent();
    spritetest::SpriteEngineTest::TearDown();
  }

  static int32_t Ink(const TextPicture& picture, int32_t x, int32_t y) {
    const std::vector<uint8_t> p = picture->Pixel(x, y);
    return p[0] + p[1] + p[2];
  }
  // The ink summed over a screen box.
  static int64_t InkIn(const TextPicture& picture, const SBox& box) {
    int64_t ink = 0;
    for (int32_t y = int32_t(box.top); y < int32_t(box.bottom); ++y)
      for (int32_t x = int32_t(box.left); x < int32_t(box.right); ++x)
        ink += Ink(picture, x, y);
    return ink;
  }

  static void WriteScreenshot(const TextPicture& picture) {
    const char* path = std::getenv("TAZRE_TEXT_SCREENSHOT");
    if (path == nullptr)
      return;
    imagewriters::SPicture out;
    out.width = kWidth;
    out.height = kHeight;
    out.rgba.resize(size_t(kWidth) * kHeight * 4);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const std::vector<uint8_t> p = picture->Pixel(x, y);
        std::copy(p.begin(), p.end(), out.At(x, y));
      }
    const imagewriters::Bytes png = imagewriters::WritePNG(out, 6, 8);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
};

TEST_F(TextRender, AMarkedUpTextRevealsWithRubyDashesAndAHighlight) {
  // Black behind everything.
  chipmunk::PushDrawSprite(NewSprite(spritetest::SolidSurface(kWidth, kHeight, {0, 0, 0, 255}).Get(), 0, 0,
                                     kWidth, kHeight));
  partsengine::CTextSprite* sprite = new partsengine::CTextSprite();
  sprite->SetTagProcessing(true);
  textsurface::CTextSurfaceProperty look;
  look.Construct(0, 12, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
  sprite->SetTextProperty(look);
  textsurface::CTextSurfaceProperty ruby = look;
  ruby.fontSize = 8;
  sprite->SetRubyProperty(ruby);
  sprite->SetCharTime(100);
  // 漢字 (ruby かんじ), two dashes, 赤 in red: reveal times 0, 100, 200,
  // 300, 400.
  sprite->SetText(SJIS("${ruby text=かんじ}漢字${/ruby}") + "\x81\x5C\x81\x5C" + SJIS("${font g=0 b=0}赤${/font}"));
  sprite->AddHighlight(0, 2, 0, 0, 160);
  sprite->AdvanceTime(350);
  partsengine::SPartsDrawState state = StateAt(2, 12);
  sprite->ApplyDrawState(state);
  sprite->Draw();
  const TextPicture picture = Render();
  WriteScreenshot(picture);

  const auto& segments = sprite->GetSegments();
  ASSERT_EQ(segments.size(), 3u);
  const auto& kanji = segments[0]->GetGlyphs();
  const auto& dashes = segments[1]->GetGlyphs();
  const auto& red = segments[2]->GetGlyphs();
  ASSERT_EQ(kanji.size(), 2u);
  ASSERT_EQ(dashes.size(), 2u);
  ASSERT_EQ(red.size(), 1u);
  ASSERT_EQ(segments[0]->GetRubyGlyphs().size(), 3u);

  // Boxes: 12 x 12 cells in a row from (2, 12); the ruby 8 high right
  // above, centred over its 24 pixels.
  EXPECT_EQ(BoxText(ScreenBox(*kanji[0])), "(2, 12)-(14, 24)");
  EXPECT_EQ(BoxText(ScreenBox(*kanji[1])), "(14, 12)-(26, 24)");
  EXPECT_EQ(BoxText(ScreenBox(*dashes[0])), "(26, 12)-(38, 24)");
  EXPECT_EQ(BoxText(ScreenBox(*dashes[1])), "(38, 12)-(50, 24)");
  EXPECT_EQ(BoxText(ScreenBox(*red[0])), "(50, 12)-(62, 24)");
  const SBox rubyBox = ScreenBox(*segments[0]->GetRubyGlyphs()[0]);
  EXPECT_EQ(rubyBox.bottom, 12);
  EXPECT_EQ(rubyBox.Height(), 8);
  EXPECT_EQ(rubyBox.left, 2 + (24 - 3 * rubyBox.Width()) / 2);

  // Fades at 350 ms.
  EXPECT_EQ(AlphaOf(*kanji[0]), 255);
  EXPECT_EQ(AlphaOf(*kanji[1]), 255);
  EXPECT_EQ(AlphaOf(*dashes[0]), 191);
  EXPECT_EQ(AlphaOf(*dashes[1]), 63);
  EXPECT_EQ(AlphaOf(*red[0]), 0);
  // The ruby spans 漢字's 200 ms: 66.7 ms a character, all shown by now.
  for (const auto& glyph : segments[0]->GetRubyGlyphs())
    EXPECT_EQ(AlphaOf(*glyph), 255);

  // Read back: the highlight's blue fills the kanji cells where no ink
  // lies; the kanji and the ruby show white ink; the unrevealed 赤 shows
  // nothing; the dash bar runs unbroken over the middle row of its pieces,
  // the second piece fainter.
  const SBox kanjiBox = ScreenBox(*kanji[0]);
  int blue = 0, white = 0;
  for (int32_t y = int32_t(kanjiBox.top); y < int32_t(kanjiBox.bottom); ++y)
    for (int32_t x = 2; x < 26; ++x) {
      const std::vector<uint8_t> p = picture->Pixel(x, y);
      blue += p[0] < 30 && p[1] < 30 && p[2] > 140;
      white += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  EXPECT_GT(blue, 24 * 12 / 3);
  EXPECT_GT(white, 10);
  EXPECT_GT(InkIn(picture, rubyBox), 8 * 255);
  EXPECT_EQ(InkIn(picture, ScreenBox(*red[0])), 0);
  EXPECT_EQ(Ink(picture, 1, 18), 0) << "left of the text";
  int32_t barRow = -1;
  for (int32_t y = 12; y < 24 && barRow < 0; ++y) {
    bool unbroken = true;
    for (int32_t x = 28; x < 48; ++x)
      unbroken = unbroken && Ink(picture, x, y) > 0;
    if (unbroken)
      barRow = y;
  }
  ASSERT_GE(barRow, 0) << "no row of the dash bar is unbroken";
  EXPECT_GT(Ink(picture, 30, barRow), Ink(picture, 44, barRow)) << "the later piece is fainter";
  ExpectNoGLErrors();
  sprite->Release();
}

}  // namespace
}  // namespace texttest
