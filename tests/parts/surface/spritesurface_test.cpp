// The sprite surface holder: loading CGs (trimmed ones kept or expanded,
// parts of them, mirrored, asynchronous), made surfaces, copy on write and
// the drawn bounds.
#include "parts/surface/spritesurface.h"

#include <gtest/gtest.h>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "graphics/sprites/sprite.h"
#include "graphics/text/textsurfacemanager.h"
#include "media/surface/graph.h"
#include "parts/surface/drawstate.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"

namespace spritestest {
namespace {

using partsengine::CSpriteSurface;

class SpriteSurface : public CGTest {};

TEST_F(SpriteSurface, LoadCGKeepsOrExpandsTheMarginsOfATrimmedCG) {
  CSpriteSurface kept;
  // Passing true keeps the stored 12 x 10 image, while width and height report the whole canvas
  // and the margins are recorded.
  ASSERT_TRUE(kept.LoadCG("trim", true));
  common::CInterfacePtr<ISurface> stored = kept.GetTexture();
  EXPECT_EQ(stored->GetWidth(), 12);
  EXPECT_EQ(stored->GetHeight(), 10);
  EXPECT_EQ(kept.GetWidth(), kTrimCanvasWidth);
  EXPECT_EQ(kept.GetHeight(), kTrimCanvasHeight);
  EXPECT_TRUE(kept.HasMargins());
  EXPECT_EQ(kept.GetLeftTopMargin(), common::CSize(kTrimLeft, kTrimTop));
  EXPECT_EQ(kept.GetRightBottomMargin(), common::CSize(kTrimRight, kTrimBottom));

  CSpriteSurface expanded;
  // Passing false expands the texture to the canvas: the stored image sits at the left-top margin
  // and everything else is clear, as the loop checks.
  ASSERT_TRUE(expanded.LoadCG("trim", false));
  common::CInterfacePtr<ISurface> canvas = expanded.GetTexture();
  ASSERT_EQ(canvas->GetWidth(), kTrimCanvasWidth);
  ASSERT_EQ(canvas->GetHeight(), kTrimCanvasHeight);
  for (int32_t y = 0; y < kTrimCanvasHeight; ++y)
    for (int32_t x = 0; x < kTrimCanvasWidth; ++x) {
      const bool stored = x >= kTrimLeft && x < kTrimLeft + 12 && y >= kTrimTop && y < kTrimTop + 10;
      const Rgba expected = stored ? PixelOf(kept.GetTexture().Get(), x - kTrimLeft, y - kTrimTop) : kClear;
      ASSERT_EQ(PixelOf(canvas.Get(), x, y), expected) << x << "," << y;
    }
  EXPECT_EQ(expanded.GetLeftTopMargin(), common::CSize(kTrimLeft, kTrimTop)) << "the margins stay recorded";
  EXPECT_EQ(expanded.GetWidth(), kTrimCanvasWidth);
}

TEST_F(SpriteSurface, AnEmptyNameReleasesAndAMissingCGKeepsTheImageWithOneDebugLine) {
  CSpriteSurface surface;
  ASSERT_TRUE(surface.LoadCG("plain", true));
  ISurface* shown = surface.GetTexture().Get();

  CDebugOutputCapture output;
  // A failed load returns false, writes exactly one debug line naming the CG, and leaves the shown
  // texture and its width of 100 in place.
  EXPECT_FALSE(surface.LoadCG("nothing", true));
  EXPECT_EQ(output.Lines(), std::vector<std::string>{SJIS("ＣＧの読み込みに失敗しました【nothing】")});
  EXPECT_EQ(surface.GetTexture().Get(), shown);
  EXPECT_EQ(surface.GetWidth(), 100);

  output.Clear();
  // A failed part load writes no line.
  EXPECT_FALSE(surface.LoadCGPart("nothing", common::CRect(0, 0, 1, 1)));
  EXPECT_TRUE(output.Lines().empty()) << "only LoadCG reports";

  ASSERT_TRUE(surface.LoadCG("plain", true));
  // An empty name succeeds and releases everything: no sprite, width 0, null texture.
  EXPECT_TRUE(surface.LoadCG("", true));
  EXPECT_FALSE(surface.HasSprite());
  EXPECT_EQ(surface.GetWidth(), 0);
  EXPECT_EQ(surface.GetTexture().Get(), nullptr);
}

TEST_F(SpriteSurface, LoadCGPartCutsTheCropAtTheCanvasAndKeepsMarginsInside) {
  struct SCase {
    const char* name;
    common::CRect crop;
    int32_t width, height;
    // Where the result's pixel (0, 0) of the stored image comes from, and
    // where it lands.
    int32_t fromX, fromY, atX, atY;
  };
  // The second case is cut at the 100 x 50 canvas to 5 x 5, and an all-zero crop means the whole
  // canvas.
  const SCase cases[] = {
      {"plain", {5, 5, 10, 10}, 10, 10, 5, 5, 0, 0},
      {"plain", {95, 45, 10, 10}, 5, 5, 95, 45, 0, 0},
      // An unset crop is the whole canvas.
      {"plain", {0, 0, 0, 0}, 100, 50, 0, 0, 0, 0},
      // Across the trimmed CG's top-left margin: the margin stays clear.
      {"trim", {0, 0, 6, 6}, 6, 6, 0, 0, kTrimLeft, kTrimTop},
      // Inside the stored image.
      {"trim", {5, 4, 3, 2}, 3, 2, 2, 2, 0, 0},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " crop " + std::to_string(c.crop.position.x));
    CSpriteSurface surface;
    ASSERT_TRUE(surface.LoadCGPart(c.name, c.crop));
    common::CInterfacePtr<ISurface> part = surface.GetTexture();
    ASSERT_EQ(part->GetWidth(), c.width);
    ASSERT_EQ(part->GetHeight(), c.height);
    // Margins are not recorded after a part load, even when the crop crosses them.
    EXPECT_FALSE(surface.HasMargins()) << "the information is not kept";
    EXPECT_EQ(surface.GetWidth(), c.width);
    const SPicture& source = std::string(c.name) == "plain" ? pictures.plain : pictures.trim;
    // Only positions from the landing point on are compared, and source positions past the stored
    // image are skipped.
    for (int32_t y = c.atY; y < c.height; ++y)
      for (int32_t x = c.atX; x < c.width; ++x) {
        const int32_t sx = c.fromX + x - c.atX, sy = c.fromY + y - c.atY;
        if (sx >= source.width || sy >= source.height)
          continue;
        Rgba expected;
        std::memcpy(expected.data(), source.At(sx, sy), 4);
        ASSERT_EQ(PixelOf(part.Get(), x, y), expected) << x << "," << y;
      }
    // When the image lands right of column 0, the corner is clear margin.
    if (c.atX > 0)
      EXPECT_EQ(PixelOf(part.Get(), 0, 0), kClear);
  }
  CSpriteSurface surface;
  EXPECT_TRUE(surface.LoadCGPart("", common::CRect(0, 0, 5, 5)));
  EXPECT_FALSE(surface.HasSprite());
}

TEST_F(SpriteSurface, ReversedLoadsMirrorColourAndAlpha) {
  struct SCase {
    int32_t transform;
    bool loads;
    Rgba first, last;
  };
  const SCase cases[] = {
      {0, true, kRed, kBlue}, {1, true, kBlue, kRed}, {2, true, kRed, kBlue}, {3, false, kRed, kBlue}};
  for (const SCase& c : cases) {
    CSpriteSurface surface;
    EXPECT_EQ(surface.LoadCGWithReverse("abc", c.transform), c.loads) << c.transform;
    common::CInterfacePtr<ISurface> texture = surface.GetTexture();
    ASSERT_TRUE(texture) << "the loaded image stays";
    EXPECT_EQ(PixelOf(texture.Get(), 0, 0), c.first) << c.transform;
    EXPECT_EQ(PixelOf(texture.Get(), 1, 0), kGreen) << c.transform;
    EXPECT_EQ(PixelOf(texture.Get(), 2, 0), c.last) << c.transform;
  }
  // Top to bottom on a taller image, alpha included.
  CSpriteSurface tall;
  // Transform 2 flips rows, alpha included: the marker from row 9 appears in row 0, and the width
  // stays the canvas width.
  ASSERT_TRUE(tall.LoadCGWithReverse("trim", 2));
  EXPECT_EQ(PixelOf(tall.GetTexture().Get(), 1, 0), Marker(1, 9));
  EXPECT_EQ(PixelOf(tall.GetTexture().Get(), 0, 9), kClear);
  EXPECT_EQ(tall.GetWidth(), kTrimCanvasWidth) << "the margins are not mirrored";
}

TEST_F(SpriteSurface, AsynchronousLoadsHoldTheFirstDrawOnlyWhenCompleteAtOnce) {
  CSpriteEngineRun run(kScreenWidth, kScreenHeight);
  ASSERT_TRUE(run.ready);
  const partsengine::SPartsDrawState state = StateAt(0, 0);
  // Each frame clears the sprites, then applies the state and draws; the pushed counts are
  // collected per frame.
  auto drawTwice = [&](CSpriteSurface& surface) {
    std::vector<size_t> pushed;
    for (int frame = 0; frame < 2; ++frame) {
      chipmunk::ClearDrawSprites();
      surface.ApplyDrawState(state);
      surface.Draw();
      pushed.push_back(run.Pushed().size());
    }
    return pushed;
  };

  // Still loading when the record takes it: not drawn until complete, then
  // drawn at once.
  archive->Shut();
  CSpriteSurface loading;
  ASSERT_TRUE(loading.LoadCGAsync("plain"));
  EXPECT_TRUE(loading.IsTextureEmpty());
  EXPECT_EQ(drawTwice(loading), (std::vector<size_t>{0, 0}));
  archive->Open();
  ASSERT_TRUE(WaitUntil([] { return !cgmanager::IsCGLoaderBusy(); }));
  EXPECT_FALSE(loading.IsTextureEmpty());
  // Once the loader is idle, both frames draw.
  EXPECT_EQ(drawTwice(loading), (std::vector<size_t>{1, 1}));

  // Complete before the record takes it (the header read waits for the
  // loader): the first draw is skipped.
  archive->onHeaderRead = [] { WaitUntil([] { return !cgmanager::IsCGLoaderBusy(); }); };
  CSpriteSurface complete;
  ASSERT_TRUE(complete.LoadCGAsync("abc"));
  archive->onHeaderRead = nullptr;
  ASSERT_FALSE(complete.IsTextureEmpty());
  EXPECT_EQ(drawTwice(complete), (std::vector<size_t>{0, 1}));
  EXPECT_EQ(complete.GetWidth(), 3);
}

TEST_F(SpriteSurface, DrawingCopiesASurfaceSomeoneElseHolds) {
  CSpriteSurface surface;
  ASSERT_TRUE(surface.CreateSurface(4, 4, 10, 20, 30, 40));
  common::CInterfacePtr<ISurface> own = surface.GetTexture();
  // Only the record holds it once the caller lets go: drawn in place.
  ISurface* raw = own.Get();
  own.Release();
  // With no other holder, the writable texture is the same surface.
  EXPECT_EQ(surface.GetWritableTexture().Get(), raw);

  common::CInterfacePtr<ISurface> kept = surface.GetTexture();
  common::CInterfacePtr<ISurface> writable = surface.GetWritableTexture();
  ASSERT_TRUE(writable);
  // While the caller still holds the surface, writing gets a copy; the record shows the copy, and
  // the caller's pixels stay unchanged.
  EXPECT_NE(writable.Get(), kept.Get());
  EXPECT_EQ(surface.GetTexture().Get(), writable.Get()) << "the record shows the copy";
  EXPECT_EQ(PixelOf(writable.Get(), 3, 3), (Rgba{10, 20, 30, 40}));
  ISurface* copy = writable.Get();
  writable.Release();
  ASSERT_TRUE(surface.FillRectWithAlpha(0, 0, 4, 4, 1, 2, 3, 4));
  EXPECT_EQ(PixelOf(kept.Get(), 0, 0), (Rgba{10, 20, 30, 40})) << "the caller's surface is unchanged";
  // Later calls reuse the copy instead of copying again.
  EXPECT_EQ(surface.GetWritableTexture().Get(), copy) << "a second call keeps the copy";
  EXPECT_EQ(PixelOf(surface.GetTexture().Get(), 0, 0), (Rgba{1, 2, 3, 4}));

  // A CG is also held by the CG manager's cache.
  CSpriteSurface cg;
  ASSERT_TRUE(cg.LoadCG("abc", true));
  common::CInterfacePtr<ISurface> cached = cgmanager::LoadCGSurface("abc");
  // A cached CG counts as held elsewhere, so the fill changes only the sprite's copy and the cache
  // keeps red.
  ASSERT_TRUE(cg.FillRectWithAlpha(0, 0, 1, 1, 0, 0, 0, 0));
  EXPECT_EQ(PixelOf(cached.Get(), 0, 0), kRed);
  EXPECT_EQ(PixelOf(cg.GetTexture().Get(), 0, 0), kClear);

  CSpriteSurface empty;
  EXPECT_FALSE(empty.GetWritableTexture());
  EXPECT_FALSE(empty.FillRectWithAlpha(0, 0, 1, 1, 0, 0, 0, 0));
}

TEST_F(SpriteSurface, MadeSurfacesAndTheirKinds) {
  CSpriteSurface surface;
  // A zero width or height fails and leaves no sprite.
  EXPECT_FALSE(surface.CreateSurface(0, 4, 0, 0, 0, 0));
  EXPECT_FALSE(surface.CreatePixelOnlySurface(4, 0));
  EXPECT_FALSE(surface.HasSprite());
  ASSERT_TRUE(surface.CreateSurface(3, 2, 300, -1, 7, 256));
  // Colour values keep their low byte: 300 becomes 44, -1 becomes 255 and 256 becomes 0.
  EXPECT_EQ(PixelOf(surface.GetTexture().Get(), 2, 1), (Rgba{44, 255, 7, 0})) << "low bytes";
  EXPECT_TRUE(surface.HasAlphaMap());
  ASSERT_TRUE(surface.CreatePixelOnlySurface(5, 6));
  EXPECT_FALSE(surface.HasAlphaMap());
  EXPECT_EQ(surface.GetWidth(), 5);
  EXPECT_EQ(surface.GetHeight(), 6);
  // Surfaces like a colour-only one are colour-only.
  common::CInterfacePtr<ISurface> like = surface.CreateSurfaceLike(surface.GetTexture().Get(), 2, 2);
  ASSERT_TRUE(like);
  EXPECT_TRUE(like->HasColour());
  EXPECT_FALSE(like->HasAlpha());

  // An explicit area sizes the holder; a new surface clears it.
  surface.SetArea(common::CRect(1, 1, 2, 3));
  EXPECT_EQ(surface.GetWidth(), 2);
  EXPECT_EQ(surface.GetHeight(), 3);
  ASSERT_TRUE(surface.CreatePixelOnlySurface(5, 6));
  EXPECT_FALSE(surface.HasArea());
  EXPECT_EQ(surface.GetWidth(), 5);
}

TEST_F(SpriteSurface, DashPiecesAreCutFromWiderBars) {
  ASSERT_TRUE(textsurface::CreateComponent());
  ASSERT_TRUE(textsurface::InitializeServices("code.ain", surfacefactory::GetSurfaceFactory(),
                                              common::AdoptInterface<IGraph>(new graph::CGraphImplement)));
  CSpriteSurface surface;
  textsurface::CTextSurfaceProperty look;
  look.Construct(0, 16, 255, 128, 0, 1.0f, 2.0f, 0, 0, 255);
  surface.SetTextProperty(look);
  struct SCase {
    const char* what;
    bool (CSpriteSurface::*make)(int32_t, int32_t);
    int32_t pieces, column;
  };
  // Each piece must equal a 10-wide window of a bar pieces * 10 wide: the left piece from column 0
  // of two, the middle from column 10 of three, the right from column 10 of two.
  const SCase cases[] = {{"left", &CSpriteSurface::CreateDashLeft, 2, 0},
                         {"middle", &CSpriteSurface::CreateDashMiddle, 3, 10},
                         {"right", &CSpriteSurface::CreateDashRight, 2, 10}};
  for (const SCase& c : cases) {
    ASSERT_TRUE((surface.*c.make)(10, 12)) << c.what;
    common::CInterfacePtr<ISurface> bar = textsurface::CreateDashTextSurface(10 * c.pieces, 12, look);
    common::CInterfacePtr<ISurface> piece = surface.GetTexture();
    ASSERT_EQ(piece->GetWidth(), 10);
    ASSERT_EQ(piece->GetHeight(), 12);
    int ink = 0;
    for (int32_t y = 0; y < 12; ++y)
      for (int32_t x = 0; x < 10; ++x) {
        ASSERT_EQ(PixelOf(piece.Get(), x, y), PixelOf(bar.Get(), c.column + x, y)) << c.what << " " << x << "," << y;
        ink += PixelOf(piece.Get(), x, y)[3] != 0;
      }
    // Some ink must exist, so the comparison is not between two blank images.
    EXPECT_GT(ink, 0) << c.what;
    EXPECT_FALSE((surface.*c.make)(0, 12)) << c.what;
  }
  ASSERT_TRUE(surface.CreateDashSurface(7, 5));
  EXPECT_EQ(surface.GetWidth(), 7);
  EXPECT_FALSE(surface.CreateDashSurface(7, 0));
  textsurface::DestroyComponent();
  // With the text service destroyed, dash pieces fail.
  EXPECT_FALSE(surface.CreateDashLeft(10, 12)) << "no text service";
}

TEST_F(SpriteSurface, DrawnBoundsAreClippedToTheShownSize) {
  CSpriteSurface surface;
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect());
  ASSERT_TRUE(surface.CreateSurface(10, 10, 0, 0, 0, 0));
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect()) << "nothing drawn";
  surface.ExtendBoundsByPoint(2, 3);
  // The first point gives a 1 x 1 box.
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect(2, 3, 1, 1));
  surface.ExtendBoundsByPoint(-4, 20);
  // The point (-4, 20) is clipped to the 10 x 10 surface: x runs 0 to 2 and y runs 3 to 9, giving
  // (0, 3, 3, 7).
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect(0, 3, 3, 7));
  surface.Release();
  // With no surface there is no size to clip to, so the bounds read empty, but they are kept and
  // show again once a surface exists.
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect()) << "no record, no size";
  ASSERT_TRUE(surface.CreateSurface(10, 10, 0, 0, 0, 0));
  EXPECT_EQ(surface.GetDrawnBounds(), common::CRect(0, 3, 3, 7)) << "kept across Release";
}

}  // namespace
}  // namespace spritestest
