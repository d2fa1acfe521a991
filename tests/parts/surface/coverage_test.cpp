// The coverage buffer, its flushes, the writers and the plain-surface target.
#include <gtest/gtest.h>

#include <iterator>

#include "parts/surface/coverage.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

TEST(PixelBounds, ClipToSize) {
  struct SCase {
    ps::CPixelBounds box;
    int width, height;
    common::CRect want;
  } cases[] = {
      {{-5, -5, 3, 3}, 10, 10, common::CRect(0, 0, 4, 4)},
      {{}, 10, 10, common::CRect()},                          // empty box
      {{2, 3, 20, 30}, 10, 10, common::CRect(2, 3, 8, 7)},    // cut at the far edges
      {{12, 0, 14, 4}, 10, 10, common::CRect()},              // wholly right of it
      {{0, 0, 1, 1}, 0, 10, common::CRect()},                 // no surface
  };
  for (const SCase& c : cases)
    EXPECT_EQ(c.box.ClipToSize(c.width, c.height), c.want) << c.box.left << "," << c.box.top;
}

TEST(CoverageBuffer, KeepsTheLargestClampedCoverage) {
  ps::CCoverageBuffer buffer;
  EXPECT_FALSE(buffer.Add(0, 0, 10));  // never sized
  EXPECT_FALSE(buffer.Resize(0, 5));
  ASSERT_TRUE(buffer.Resize(8, 4));
  EXPECT_TRUE(buffer.Add(2, 1, 100));
  EXPECT_TRUE(buffer.Add(2, 1, 200));
  EXPECT_TRUE(buffer.Add(2, 1, 150));
  EXPECT_EQ(buffer.GetCell(2, 1), 200);
  EXPECT_TRUE(buffer.Add(3, 1, 300));
  EXPECT_EQ(buffer.GetCell(3, 1), 255);
  EXPECT_TRUE(buffer.Add(5, 3, -7));  // untouched cell: stores 0 and counts as touched
  EXPECT_EQ(buffer.GetCell(5, 3), 0);
  EXPECT_EQ(buffer.GetCell(0, 0), -1);
  EXPECT_FALSE(buffer.Add(8, 0, 50));
  EXPECT_FALSE(buffer.Add(-1, 0, 50));
  const ps::CPixelBounds& t = buffer.GetTouched();
  EXPECT_EQ(t.left, 2);
  EXPECT_EQ(t.top, 1);
  EXPECT_EQ(t.right, 5);
  EXPECT_EQ(t.bottom, 3);
  buffer.AddRun(-2, 0, 12, 40);  // clipped to the row
  EXPECT_EQ(buffer.GetCell(0, 0), 40);
  EXPECT_EQ(buffer.GetCell(7, 0), 40);
  buffer.Clear();
  EXPECT_FALSE(buffer.HasCells());
  EXPECT_EQ(buffer.GetWidth(), 0);
  EXPECT_TRUE(buffer.GetTouched().IsEmpty());
}

// Strokes 100, 200, 150 on one pixel flush as 200; a zero-coverage cell
// flushes as coverage 0.
TEST(CoverageBuffer, FlushesWriteTheirChannels) {
  struct SCase {
    int mode;
    bool alpha;
    Pixel at200, at0;
  } cases[] = {
      {ps::kCoverageColor, true, {200, 80, 40, 77}, {0, 0, 0, 77}},
      {ps::kCoverageAlpha, true, {9, 9, 9, 160}, {9, 9, 9, 0}},
      {ps::kCoverageColorAlpha, true, {255, 102, 51, 160}, {255, 102, 51, 0}},
      {ps::kCoverageAlpha, false, {9, 9, 9, 77}, {9, 9, 9, 77}},        // no alpha map: nothing
      {ps::kCoverageColorAlpha, false, {200, 80, 40, 77}, {0, 0, 0, 77}},  // no alpha map: as colour
  };
  for (const SCase& c : cases) {
    auto t = MakeTarget(6, 4, c.alpha);
    FillTarget(*t, 9, 9, 9, 77);
    ASSERT_TRUE(ps::PrepareCoverage(*t));
    ps::CCoverageBuffer& b = t->GetCoverageBuffer();
    b.Add(1, 1, 100);
    b.Add(1, 1, 200);
    b.Add(1, 1, 150);
    b.Add(3, 2, 0);
    // R 300 counts as 255 before scaling.
    EXPECT_TRUE(ps::FlushShape(*t, c.mode, 300, 102, 51, 204));
    EXPECT_EQ(At(*t, 1, 1), c.at200) << c.mode;
    EXPECT_EQ(At(*t, 3, 2), c.at0) << c.mode;
    EXPECT_EQ(At(*t, 0, 0), (Pixel{9, 9, 9, 77})) << c.mode;
    EXPECT_EQ(t->GetDrawnBounds(), common::CRect(1, 1, 3, 2));
  }
}

TEST(CoverageBuffer, FlushFailuresLeaveTheBoundsAlone) {
  auto t = MakeTarget(4, 4);
  EXPECT_FALSE(ps::FlushShape(*t, 1, 255, 255, 255, 255));  // never sized
  ASSERT_TRUE(ps::PrepareCoverage(*t));
  t->GetCoverageBuffer().Add(1, 1, 255);
  EXPECT_FALSE(ps::FlushShape(*t, 5, 255, 255, 255, 255));
  EXPECT_TRUE(t->GetRawDrawnBounds().IsEmpty());
  EXPECT_EQ(At(*t, 1, 1), (Pixel{0, 0, 0, 0}));
  EXPECT_FALSE(t->GetCoverageBuffer().FlushColor(1, 2, 3, common::CInterfacePtr<ISurface>()));
  ps::CCoverageBuffer untouched;
  ASSERT_TRUE(untouched.Resize(4, 4));
  EXPECT_TRUE(untouched.FlushColor(1, 2, 3, t->GetWritableTexture()));
}

// A target whose size (a canvas) is larger than its surface: a flush of a
// buffer sized to the canvas writes only inside the surface.
class CCanvasTarget final : public ps::IShapeTarget {
public:
  explicit CCanvasTarget(ps::CSurfaceShapeTarget& inner) : m_inner(inner) {}
  bool HasTexture() const override { return true; }
  int32_t GetWidth() const override { return 40; }
  int32_t GetHeight() const override { return 40; }
  bool HasAlphaMap() const override { return m_inner.HasAlphaMap(); }
  common::CInterfacePtr<ISurface> GetWritableTexture() override { return m_inner.GetWritableTexture(); }
  void ExtendBoundsByPoint(int32_t x, int32_t y) override { m_inner.ExtendBoundsByPoint(x, y); }
  common::CRect GetDrawnBounds() const override { return m_inner.GetDrawnBounds(); }
  ps::CCoverageBuffer& GetCoverageBuffer() override { return m_inner.GetCoverageBuffer(); }
  bool DrawThinLine(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool DrawThinLineAlpha(int32_t, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool BlendSurface(int32_t, int32_t, ISurface*, int32_t, int32_t, int32_t, int32_t) override { return true; }
  bool AlphaBlendSurface(int32_t, int32_t, ISurface*, int32_t, int32_t, int32_t, int32_t) override { return true; }

private:
  ps::CSurfaceShapeTarget& m_inner;
};

TEST(CoverageBuffer, FlushStaysInsideASurfaceSmallerThanItsCanvas) {
  auto inner = MakeTarget(8, 8);
  CCanvasTarget canvas(*inner);
  ASSERT_TRUE(ps::PrepareCoverage(canvas));
  canvas.GetCoverageBuffer().AddRun(0, 7, 40, 255);
  canvas.GetCoverageBuffer().AddRun(0, 30, 40, 255);
  EXPECT_TRUE(ps::FlushShape(canvas, 3, 10, 20, 30, 255));
  EXPECT_EQ(At(*inner, 7, 7), (Pixel{10, 20, 30, 255}));
  ps::CShapeWriter writer(canvas, ps::EWriterMode::kPixel, 255, 255, 255, 0);
  writer.Run(0, 6, 40, 255);  // AddressSanitizer would see a write past the surface
  writer.Finish();
  EXPECT_EQ(At(*inner, 7, 6), (Pixel{255, 255, 255, 0}));
}

// The writers as the pixel setters: clamped after scaling, outside pixels
// dropped, drawn bounds grown by written pixels only.
TEST(ShapeWriter, ModesScaleAndClamp) {
  struct SCase {
    ps::EWriterMode mode;
    bool alpha;
    int r, g, b, a, coverage;
    Pixel want;
    bool bounds;
  } cases[] = {
      {ps::EWriterMode::kPixel, true, 200, 100, 50, 0, 128, {100, 50, 25, 9}, true},
      {ps::EWriterMode::kPixel, true, 300, -5, 0, 0, 128, {150, 0, 0, 9}, true},  // scale, then clamp
      {ps::EWriterMode::kPixel, true, 300, 0, 0, 0, 255, {255, 0, 0, 9}, true},
      {ps::EWriterMode::kPixelAlpha, true, 10, 20, 30, 200, 128, {10, 20, 30, 100}, true},
      {ps::EWriterMode::kPixelAlpha, false, 10, 20, 30, 200, 128, {10, 20, 30, 9}, true},
      {ps::EWriterMode::kAlphaOnly, true, 0, 0, 0, 2147483647, 255, {9, 9, 9, 255}, true},
      {ps::EWriterMode::kAlphaOnly, false, 0, 0, 0, 255, 255, {9, 9, 9, 9}, false},
  };
  for (const SCase& c : cases) {
    auto t = MakeTarget(4, 4, c.alpha);
    FillTarget(*t, 9, 9, 9, 9);
    {
      ps::CShapeWriter w(*t, c.mode, c.r, c.g, c.b, c.a);
      w.Pixel(2, 1, c.coverage);
      w.Pixel(4, 1, 255);
      w.Pixel(-1, 0, 255);
    }
    EXPECT_EQ(At(*t, 2, 1), c.want) << int(c.mode) << " " << c.r;
    EXPECT_EQ(t->GetDrawnBounds(), c.bounds ? common::CRect(2, 1, 1, 1) : common::CRect());
  }
}

// A span writes what the same pixels one by one write: coverages at 0 or
// below left alone and out of the drawn bounds, the surface's edges clipping,
// values above 255 clamped as single pixels are; the accumulating writer
// adds the nonzero cells only.
TEST(ShapeWriter, SpanWritesAsItsPixels) {
  const int32_t coverages[] = {0, 40, 300, -3, 255, 128, 0, 17, 0};
  const int count = static_cast<int>(std::size(coverages));
  struct SCase {
    ps::EWriterMode mode;
    int x, y;
  } cases[] = {
      {ps::EWriterMode::kPixel, 1, 2},       {ps::EWriterMode::kPixel, -3, 0},     // left edge cut
      {ps::EWriterMode::kPixelAlpha, 4, 5},  {ps::EWriterMode::kAlphaOnly, -1, 1},  // right edge cut
      {ps::EWriterMode::kPixel, 0, 7},       {ps::EWriterMode::kPixel, 20, 3},     // below, right of it
      {ps::EWriterMode::kPixel, -20, 3},     {ps::EWriterMode::kPixel, 0, 6},       // all zeros written
  };
  for (const SCase& c : cases) {
    auto spanned = MakeTarget(8, 7);
    auto single = MakeTarget(8, 7);
    FillTarget(*spanned, 9, 9, 9, 9);
    FillTarget(*single, 9, 9, 9, 9);
    {
      ps::CShapeWriter w(*spanned, c.mode, 200, 100, 50, 90);
      w.Span(c.x, c.y, count, coverages);
      ps::CShapeWriter one(*single, c.mode, 200, 100, 50, 90);
      for (int i = 0; i < count; ++i) {
        if (coverages[i] > 0)
          one.Pixel(c.x + i, c.y, coverages[i]);
      }
    }
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 8; ++x)
        ASSERT_EQ(At(*spanned, x, y), At(*single, x, y)) << int(c.mode) << " " << c.x << "," << c.y;
    }
    EXPECT_EQ(spanned->GetDrawnBounds(), single->GetDrawnBounds()) << c.x << "," << c.y;
  }
  // The row at x 0..: zeros left untouched, the rest written.
  auto t = MakeTarget(12, 2);
  FillTarget(*t, 9, 9, 9, 9);
  {
    ps::CShapeWriter w(*t, ps::EWriterMode::kPixel, 200, 100, 50, 0);
    w.Span(0, 1, count, coverages);
  }
  EXPECT_EQ(At(*t, 0, 1), (Pixel{9, 9, 9, 9}));
  EXPECT_EQ(At(*t, 2, 1), (Pixel{235, 117, 58, 9}));  // 300 scaled as it stands
  EXPECT_EQ(At(*t, 3, 1), (Pixel{9, 9, 9, 9}));
  EXPECT_EQ(t->GetDrawnBounds(), common::CRect(1, 1, 7, 1));

  auto acc = MakeTarget(12, 2);
  ASSERT_TRUE(ps::PrepareCoverage(*acc));
  ps::CShapeWriter adds(*acc, ps::EWriterMode::kAccumulate, 0, 0, 0, 0);
  adds.Span(0, 0, count, coverages);
  EXPECT_EQ(acc->GetCoverageBuffer().GetCell(0, 0), -1);
  EXPECT_EQ(acc->GetCoverageBuffer().GetCell(2, 0), 255);
  EXPECT_EQ(acc->GetCoverageBuffer().GetCell(5, 0), 128);
  EXPECT_EQ(acc->GetCoverageBuffer().GetCell(6, 0), -1);
}

// A run writes what its pixels one by one write, for every length across
// the widths the writers take at once, and nothing past its ends: the bytes
// a mode keeps stay as they were.
TEST(ShapeWriter, RunWritesAsItsPixels) {
  const ps::EWriterMode modes[] = {ps::EWriterMode::kPixel, ps::EWriterMode::kPixelAlpha,
                                   ps::EWriterMode::kAlphaOnly};
  for (const ps::EWriterMode mode : modes) {
    for (const bool alpha : {true, false}) {
      for (int count = 1; count <= 40; ++count) {
        for (const int x : {0, 3}) {
          auto run = MakeTarget(48, 2, alpha);
          auto single = MakeTarget(48, 2, alpha);
          FillTarget(*run, 9, 8, 7, 6);
          FillTarget(*single, 9, 8, 7, 6);
          {
            ps::CShapeWriter w(*run, mode, 200, 100, 50, 90);
            w.Run(x, 1, count, 128);
            ps::CShapeWriter one(*single, mode, 200, 100, 50, 90);
            for (int i = 0; i < count; ++i)
              one.Pixel(x + i, 1, 128);
          }
          for (int y = 0; y < 2; ++y) {
            for (int px = 0; px < 48; ++px)
              ASSERT_EQ(At(*run, px, y), At(*single, px, y))
                  << int(mode) << " " << alpha << " " << count << " at " << x << ": " << px << "," << y;
          }
        }
      }
    }
  }
}

// A span whose pixels share one coverage writes what a run of that coverage
// writes, drawn bounds and accumulated cells included, wherever the surface
// cuts it: the fillers send short runs inside spans.
TEST(ShapeWriter, SpanOfOneCoverageWritesAsARun) {
  const ps::EWriterMode modes[] = {ps::EWriterMode::kPixel, ps::EWriterMode::kPixelAlpha,
                                   ps::EWriterMode::kAlphaOnly, ps::EWriterMode::kAccumulate};
  for (const ps::EWriterMode mode : modes) {
    for (const bool alpha : {true, false}) {
      for (const int coverage : {255, 128, 1, 300}) {
        for (const int x : {-5, 0, 3, 14}) {
          for (int count = 1; count <= 20; count += (count < 9 ? 1 : 5)) {
            auto run = MakeTarget(20, 3, alpha);
            auto span = MakeTarget(20, 3, alpha);
            FillTarget(*run, 9, 8, 7, 6);
            FillTarget(*span, 9, 8, 7, 6);
            ASSERT_TRUE(ps::PrepareCoverage(*run));
            ASSERT_TRUE(ps::PrepareCoverage(*span));
            const std::vector<int32_t> coverages(static_cast<size_t>(count), coverage);
            {
              ps::CShapeWriter w(*run, mode, 200, 100, 50, 90);
              w.Run(x, 1, count, coverage);
              ps::CShapeWriter s(*span, mode, 200, 100, 50, 90);
              s.Span(x, 1, count, coverages.data());
            }
            const std::string where = std::to_string(int(mode)) + " " + std::to_string(alpha) + " " +
                                      std::to_string(coverage) + " " + std::to_string(x) + "+" +
                                      std::to_string(count);
            for (int y = 0; y < 3; ++y) {
              for (int px = 0; px < 20; ++px) {
                ASSERT_EQ(At(*span, px, y), At(*run, px, y)) << where << ": " << px << "," << y;
                ASSERT_EQ(span->GetCoverageBuffer().GetCell(px, y), run->GetCoverageBuffer().GetCell(px, y))
                    << where << ": " << px << "," << y;
              }
            }
            ASSERT_EQ(span->GetDrawnBounds(), run->GetDrawnBounds()) << where;
            const ps::CPixelBounds& a = span->GetCoverageBuffer().GetTouched();
            const ps::CPixelBounds& b = run->GetCoverageBuffer().GetTouched();
            ASSERT_EQ(std::vector<int32_t>({a.left, a.top, a.right, a.bottom}),
                      std::vector<int32_t>({b.left, b.top, b.right, b.bottom}))
                << where;
          }
        }
      }
    }
  }
}

TEST(ShapeWriter, SinkAndAccumulate) {
  auto t = MakeTarget(4, 4);
  ASSERT_TRUE(ps::PrepareCoverage(*t));
  ps::CShapeWriter acc(*t, ps::EWriterMode::kAccumulate, 0, 0, 0, 0);
  ps::CoverageSink sink = ps::MakeWriterSink(acc);
  sink(1, 2, 90);
  sink(1, 2, 60);
  EXPECT_EQ(t->GetCoverageBuffer().GetCell(1, 2), 90);
  EXPECT_TRUE(t->GetRawDrawnBounds().IsEmpty());  // the flush widens them, not the adds
}

TEST(SurfaceTarget, ThinLinesAndBlends) {
  auto t = MakeTarget(10, 6);
  EXPECT_TRUE(t->DrawThinLine(-5, 2, 20, 2, 300, 7, -1));  // clipped at both ends
  for (int x = 0; x < 10; ++x)
    EXPECT_EQ(At(*t, x, 2), (Pixel{255, 7, 0, 0})) << x;
  EXPECT_TRUE(t->DrawThinLine(20, 0, 30, 5, 1, 1, 1));  // wholly outside: nothing, still true
  EXPECT_TRUE(t->DrawThinLineAlpha(0, 0, 3, 3, 99));
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(At(*t, i, i)[3], 99);
  EXPECT_TRUE(t->GetRawDrawnBounds().IsEmpty());
  auto pixelOnly = MakeTarget(4, 4, false);
  EXPECT_TRUE(pixelOnly->DrawThinLineAlpha(0, 0, 3, 3, 99));
  ps::CSurfaceShapeTarget none;
  EXPECT_FALSE(none.DrawThinLine(0, 0, 1, 1, 1, 1, 1));

  auto source = MakeTarget(4, 4);
  FillTarget(*source, 255, 0, 0, 128);
  auto dest = MakeTarget(4, 4);
  FillTarget(*dest, 0, 0, 255, 200);
  EXPECT_TRUE(dest->BlendSurface(1, 1, source->GetSurface(), 1, 1, 2, 2));
  EXPECT_EQ(At(*dest, 1, 1), (Pixel{127, 0, 127, 200}));
  EXPECT_EQ(At(*dest, 0, 0), (Pixel{0, 0, 255, 200}));
  FillTarget(*source, 255, 0, 0, 250);
  EXPECT_TRUE(dest->AlphaBlendSurface(0, 0, source->GetSurface(), 0, 0, 1, 1));
  EXPECT_EQ(At(*dest, 0, 0)[3], 250);
  EXPECT_FALSE(dest->BlendSurface(5, 5, source->GetSurface(), 0, 0, 2, 2));
}

}  // namespace
