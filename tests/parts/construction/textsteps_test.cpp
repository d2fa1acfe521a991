// The text steps with a fontconfig font: pen movement, line breaks, dash
// runs, clipping and the put of each kind, measured against the text
// service's own glyphs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/debugoutput.h"
#include "graphics/text/textsurfacemanager.h"
#include "interfaces/textsurface.h"
#include "media/surface/graph.h"
#include "media/surface/surfacefactory.h"
#include "parts/construction/constructionprocess.h"
#include "parts/construction/constructionworker.h"
#include "parts/construction/textsteps.h"
#include "parts/surface/spritesurface.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/support/fontenv.h"

namespace spritestest {
namespace {

using partsengine::CConstructionProcess;
using partsengine::CSpriteSurface;

const std::string kDash = "\x81\x5C";

class TextSteps : public CGTest {
protected:
  void SetUp() override {
    CGTest::SetUp();
    fontenv::UseSystemFontConfig();
    ASSERT_TRUE(textsurface::CreateComponent());
    ASSERT_TRUE(textsurface::InitializeServices("code.ain", surfacefactory::GetSurfaceFactory(),
                                                common::AdoptInterface<IGraph>(new graph::CGraphImplement)));
    look.Construct(0, 16, 255, 255, 255, 0.0f, 0.0f, 0, 0, 0);
  }
  void TearDown() override {
    textsurface::DestroyComponent();
    CGTest::TearDown();
  }

  CConstructionProcess Text(int kind, const std::string& text, int x, int y, int spacing = 0, int lineSpacing = 0) {
    CConstructionProcess s;
    s.Command = kind;
    s.Text = text;
    s.DestRect[0] = x;
    s.DestRect[1] = y;
    s.CharSpacing = spacing;
    s.LineSpacing = lineSpacing;
    s.TextProperty = look;
    return s;
  }
  static bool Run(CSpriteSurface& t, const CConstructionProcess& s) {
    return partsengine::FindConstructionKind(s.Command)(t, s);
  }
  // The glyph of one character as the text service draws it.
  common::CInterfacePtr<ISurface> Glyph(const std::string& c) const { return textsurface::MakeTextSurface(look, c); }
  // Whether the glyph's opaque pixels stand at (x, y) (within 1: a blend by
  // alpha 255 may land one short).
  static bool GlyphAt(CSpriteSurface& t, ISurface* glyph, int x, int y) {
    int ink = 0;
    for (int gy = 0; gy < glyph->GetHeight(); ++gy)
      for (int gx = 0; gx < glyph->GetWidth(); ++gx) {
        const Rgba g = PixelOf(glyph, gx, gy);
        if (g[3] == 255) {
          ++ink;
          if (std::abs(int(PixelOf(t.GetTexture().Get(), x + gx, y + gy)[0]) - int(g[0])) > 1)
            return false;
        }
      }
    return ink > 0;
  }

  textsurface::CTextSurfaceProperty look;
};

TEST(SplitStepCharacters, LeadBytes) {
  using partsengine::SplitStepCharacters;
  EXPECT_EQ(SplitStepCharacters("a\x82\xA0" "b\xE0\x40\n"),
            (std::vector<std::string>{"a", "\x82\xA0", "b", "\xE0\x40", "\n"}));
  EXPECT_EQ(SplitStepCharacters("\xF0\x40"), (std::vector<std::string>{"\xF0", "\x40"}));
  EXPECT_EQ(SplitStepCharacters("x\x81"), (std::vector<std::string>{"x", "\x81"})) << "a lead byte at the end";
  EXPECT_TRUE(SplitStepCharacters("").empty());
}

TEST_F(TextSteps, PenLineBreaksAndDashRuns) {
  const auto a = Glyph("A");
  const auto b = Glyph("B");
  ASSERT_TRUE(a && b);
  CSpriteSurface t;
  ASSERT_TRUE(t.CreateSurface(120, 80, 0, 0, 0, 255));
  ASSERT_TRUE(Run(t, Text(7, "A\nB", 3, 2, 0, 5)));
  EXPECT_TRUE(GlyphAt(t, a.Get(), 3, 2));
  EXPECT_TRUE(GlyphAt(t, b.Get(), 3, 2 + look.GetCellSize() + 5)) << "one cell plus the line spacing lower";

  // Three dashes: one canvas, then the letter after the run.
  int64_t width = 0;
  int32_t height = 0;
  partsengine::MeasureDashRun(3, look, 2, width, height);
  int32_t dash = 0;
  ASSERT_TRUE(textsurface::GetCharWidth(look, kDash, dash));
  EXPECT_EQ(width, 3 * (dash + 2) - 2);
  EXPECT_EQ(height, look.GetCellSize());
  CSpriteSurface dashes;
  ASSERT_TRUE(dashes.CreateSurface(120, 40, 0, 0, 0, 255));
  ASSERT_TRUE(Run(dashes, Text(7, kDash + kDash + kDash + "A", 0, 0, 2)));
  EXPECT_TRUE(GlyphAt(dashes, a.Get(), static_cast<int>(width) + 2, 0));
  const common::CInterfacePtr<ISurface> canvas = textsurface::CreateDashTextSurface(int32_t(width), height, look);
  for (int x = 0; x < width; ++x)
    for (int y = 0; y < height; ++y)
      if (PixelOf(canvas.Get(), x, y)[3] == 255)
        ASSERT_EQ(PixelOf(dashes.GetTexture().Get(), x, y)[0], PixelOf(canvas.Get(), x, y)[0]) << x << "," << y;

  // A run past the right edge is cut there; the pen stands at W + spacing,
  // so the letter after it is off the surface.
  CSpriteSurface narrow;
  ASSERT_TRUE(narrow.CreateSurface(int32_t(width) / 2, 40, 0, 0, 0, 255));
  ASSERT_TRUE(Run(narrow, Text(7, kDash + kDash + kDash, 0, 0, 2)));
  EXPECT_TRUE(Run(narrow, Text(7, "", 0, 0))) << "an empty text";
}

TEST_F(TextSteps, PutsOfTheFourKinds) {
  const auto a = Glyph("A");
  ASSERT_TRUE(a);
  // Kind 24: only alpha changes.
  CSpriteSurface alpha;
  ASSERT_TRUE(alpha.CreateSurface(40, 40, 10, 20, 30, 0));
  ASSERT_TRUE(Run(alpha, Text(24, "A", 0, 0)));
  int inked = 0;
  for (int y = 0; y < a->GetHeight(); ++y)
    for (int x = 0; x < a->GetWidth(); ++x) {
      const Rgba p = PixelOf(alpha.GetTexture().Get(), x, y);
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{10, 20, 30}));
      EXPECT_EQ(p[3], PixelOf(a.Get(), x, y)[3]);
      inked += p[3] == 255;
    }
  EXPECT_GT(inked, 0);
  // Kind 8 onto a colour-only target copies colour only.
  CSpriteSurface colour;
  ASSERT_TRUE(colour.CreatePixelOnlySurface(40, 40));
  ASSERT_TRUE(Run(colour, Text(8, "A", 0, 0)));
  EXPECT_EQ(PixelOf(colour.GetTexture().Get(), 0, 0)[0], PixelOf(a.Get(), 0, 0)[0]);
  // Kind 23 keeps the larger alpha.
  CSpriteSurface blend;
  ASSERT_TRUE(blend.CreateSurface(40, 40, 0, 0, 0, 100));
  ASSERT_TRUE(Run(blend, Text(23, "A", 0, 0)));
  EXPECT_TRUE(GlyphAt(blend, a.Get(), 0, 0));

  // An empty target fails silently; a glyph that cannot be made prints.
  CDebugOutputCapture capture;
  CSpriteSurface empty;
  EXPECT_FALSE(Run(empty, Text(7, "A", 0, 0)));
  EXPECT_TRUE(capture.Texts().empty());
  textsurface::DestroyComponent();
  EXPECT_FALSE(Run(blend, Text(7, "AB", 1, 2)));
  ASSERT_FALSE(capture.Texts().empty());
  EXPECT_EQ(capture.Texts().back(),
            partstest::ToSJIS("【構築手順】テキスト書き込みに失敗しました。Ｘ：1 Ｙ：2 テキスト：AB\n"));
  ASSERT_TRUE(textsurface::CreateComponent());
}

}  // namespace
}  // namespace spritestest
