// Every pixel of the anti-aliased shapes, pinned: scenes of fills, outlines,
// arcs, sectors, lines and polylines (many sizes and widths, centres off the
// pixel grid, shapes cut by every surface edge, every writer mode) are drawn
// on a patterned surface and the whole surface is compared by its digest
// with the digest the rasterisers gave when the scene was recorded.  The
// slow references of the other tests pin the coverage rules; this one
// catches any pixel that moves when the rasterisers are made faster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "parts/surface/fillshapes.h"
#include "parts/surface/outlineshapes.h"
#include "parts/surface/shapeentry.h"
#include "parts/surface/strokeshapes.h"
#include "tests/parts/surface/shapetestsupport.h"

namespace {

using namespace shapetest;

// Every scene reaches 10 to 20 pixels past these sizes, so shapes are cut by every edge; changing
// either size changes every recorded digest.
constexpr int kPinnedWidth = 97;
constexpr int kPinnedHeight = 83;

// A background every byte of which differs from its neighbours, alpha included.
void PaintPinnedBackground(ps::CSurfaceShapeTarget& t) {
  ISurface* s = t.GetSurface();
  for (int y = 0; y < s->GetHeight(); ++y) {
    for (int x = 0; x < s->GetWidth(); ++x) {
      uint8_t* p = s->GetPixelAddress(x, y);
      // Each channel is a different linear mix of x and y, wrapped to a byte, so a write that
      // lands on the wrong pixel or blends wrongly changes the hashed bytes.
      p[0] = static_cast<uint8_t>(x * 7 + y * 3);
      p[1] = static_cast<uint8_t>(x * 5 + y * 11);
      p[2] = static_cast<uint8_t>(x + y * 13);
      p[3] = static_cast<uint8_t>(x * 17 + y * 19 + 64);
    }
  }
}

// FNV-1a over the pixels and the drawn bounds.
uint64_t PinnedDigest(ps::CSurfaceShapeTarget& t) {
  // The standard 64-bit FNV offset basis and prime; other constants would change every recorded
  // digest.
  uint64_t h = 14695981039346656037ull;
  auto eat = [&h](uint8_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  ISurface* s = t.GetSurface();
  for (int y = 0; y < s->GetHeight(); ++y) {
    const uint8_t* p = s->GetPixelAddress(0, y);
    // Hashes width · 4 bytes from each row start, so 4 bytes per pixel are assumed and any row
    // padding is left out.
    for (int i = 0; i < s->GetWidth() * 4; ++i)
      eat(p[i]);
  }
  const common::CRect b = t.GetDrawnBounds();
  for (const int32_t v : {b.position.x, b.position.y, b.size.width, b.size.height}) {
    // Each bound is fed as four bytes, lowest first; a negative value contributes its
    // two's-complement bytes.
    for (int k = 0; k < 4; ++k)
      eat(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
  }
  return h;
}

// Deterministic numbers (mt19937's outputs are fixed by the standard; the
// distributions are not).
class CPinnedNumbers {
public:
  explicit CPinnedNumbers(uint32_t seed) : m_engine(seed) {}
  // Draws from the inclusive range lo..hi by taking the raw engine output modulo the range size.
  // For example, Int(0, 3) is the output modulo 4. The call needs hi ≥ lo.
  int Int(int lo, int hi) { return lo + static_cast<int>(m_engine() % static_cast<uint32_t>(hi - lo + 1)); }
  // A coordinate in eighths and odd fractions of a pixel.
  double Fraction(int lo, int hi) { return Int(lo, hi) + Int(0, 15) / 16.0 + (Int(0, 3) == 0 ? 0.03125 : 0.0); }

private:
  std::mt19937 m_engine;
};

ps::EWriterMode PinnedMode(int k) {
  static constexpr ps::EWriterMode kModes[] = {ps::EWriterMode::kPixel, ps::EWriterMode::kPixelAlpha,
                                               ps::EWriterMode::kAlphaOnly};
  // Shape k uses the writer modes in turn: pixel, pixel with alpha, alpha only.
  return kModes[k % 3];
}

struct SPinnedScene {
  const char* name;
  // The value the whole two-surface drawing gave when the scene was recorded.
  uint64_t digest;
  std::function<void(ps::CSurfaceShapeTarget&, CPinnedNumbers&)> draw;
};

// Returns 2 · count values as flat x, y pairs, each drawn from lo..hi.
std::vector<int32_t> PinnedPoints(CPinnedNumbers& n, int count, int lo, int hi) {
  std::vector<int32_t> v;
  for (int k = 0; k < count; ++k) {
    v.push_back(n.Int(lo, hi));
    v.push_back(n.Int(lo, hi));
  }
  return v;
}

const std::vector<SPinnedScene>& PinnedScenes() {
  // Built once on first use. Scene order matters, because each scene's seed is its position plus
  // 1.
  static const std::vector<SPinnedScene> scenes = {
      {"circle fills", 0xe3a227fcdbf5606eull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 24; ++k) {
           ps::CCircleFillShape shape(&t);
           shape.centreX = n.Fraction(-20, kPinnedWidth + 20);
           shape.centreY = n.Fraction(-20, kPinnedHeight + 20);
           // The last four radii (320 to 323) exceed the surface, so those discs can cover it
           // entirely.
           shape.radius = k < 20 ? n.Fraction(0, 45) : 300.0 + k;
           ps::CShapeWriter writer(t, PinnedMode(k), n.Int(0, 300), n.Int(-20, 255), n.Int(0, 255), n.Int(0, 255));
           shape.Rasterize(writer);
         }
       }},
      {"ellipse and sector fills", 0x7d2dfeafb41f6953ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 24; ++k) {
           const int x = n.Int(-15, kPinnedWidth + 15), y = n.Int(-15, kPinnedHeight + 15);
           // Every fourth shape is given ry = rx, so round shapes are included.
           const int rx = n.Int(1, 50), ry = k % 4 ? n.Int(1, 50) : rx;
           const int rotation = n.Int(-400, 400);
           // Odd k fills an ellipse and even k a sector; the sector's rotation is 0 when k is a
           // multiple of 3.
           if (k % 2)
             ps::FillEllipse(t, x, y, rx, ry, 200, 100, 50, n.Int(0, 255), rotation);
           else
             ps::FillSectorPixel(t, x, y, rx, ry, n.Int(-360, 360), n.Int(0, 400), n.Int(0, 255), 90, 30,
                                 k % 3 ? rotation : 0);
         }
       }},
      {"polygon fills", 0x95bf165879c23eaaull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 16; ++k) {
           ps::CPolygonPath path;
           // The first four polygons are 64-point stars. The angle step is π / 32, and the radius
           // alternates between 12 + 9k and 30 + 13k (12 and 30 for k = 0). The rest are 3 to 14
           // random points, which may cross themselves.
           const int points = k < 4 ? 64 : n.Int(3, 14);
           const double cx = n.Fraction(0, kPinnedWidth), cy = n.Fraction(0, kPinnedHeight);
           for (int i = 0; i < points; ++i) {
             if (k < 4) {
               const double a = i * 3.141592653589793 / (points / 2);
               const double r = i % 2 ? 12.0 + k * 9 : 30.0 + k * 13;
               path.AddPointF(cx + r * std::cos(a), cy + r * std::sin(a), false);
             } else {
               path.AddPointF(n.Fraction(-10, kPinnedWidth + 10), n.Fraction(-10, kPinnedHeight + 10), false);
             }
           }
           ps::FillRegion(t, path, 250, 120, 60, n.Int(0, 255));
         }
         ps::FillPolygonPixel(t, PinnedPoints(n, 9, -5, 100), 10, 240, 120, true, 30);
       }},
      {"circle and ellipse outlines", 0x304172ef261ec132ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 24; ++k) {
           const int x = n.Int(-10, kPinnedWidth + 10), y = n.Int(-10, kPinnedHeight + 10);
           // Every third outline is given ry = rx.
           const int rx = n.Int(1, 45), ry = k % 3 ? n.Int(1, 45) : rx;
           ps::DrawEllipse(t, x, y, rx, ry, 220, 60, 140, n.Int(0, 255), n.Int(1, 14), n.Int(-200, 400));
         }
       }},
      {"arcs", 0xa1495dd1b0d86258ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 30; ++k) {
           const int x = n.Int(-10, kPinnedWidth + 10), y = n.Int(-10, kPinnedHeight + 10);
           const int rx = n.Int(1, 60), ry = k % 3 ? n.Int(1, 60) : rx;
           // Every fifth arc gets a width of 1 to 3, the rest 2 to 30.
           const int width = k % 5 == 0 ? n.Int(1, 3) : n.Int(2, 30);
           const int start = n.Int(-360, 360), sweep = n.Int(0, 359), rotation = k % 2 ? n.Int(-90, 400) : 0;
           // Every third arc goes through the Pixel variant with fixed colours; the others draw an
           // alpha value first.
           if (k % 3 == 0)
             ps::DrawArcPixel(t, x, y, rx, ry, start, sweep, 240, 200, 10, width, k % 4 < 2, rotation);
           else
             ps::DrawArc(t, x, y, rx, ry, start, sweep, 30, 200, 240, n.Int(0, 255), width, k % 4 < 2, rotation);
         }
       }},
      {"sector outlines", 0xf6d5a30bcc4caa41ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 16; ++k) {
           ps::CSectorOutlineShape shape(&t);
           const int x = n.Int(-10, kPinnedWidth + 10), y = n.Int(-10, kPinnedHeight + 10);
           const int rx = n.Int(2, 50), ry = k % 3 ? n.Int(2, 50) : rx;
           // Every fourth sector outline has a width of 1; odd k also get a rotation.
           shape.DrawPixelAlpha(x, y, rx, ry, n.Int(-360, 360), n.Int(1, 359), 255, 128, 0, n.Int(0, 255),
                                k % 4 == 0 ? 1 : n.Int(2, 16), k % 2 ? n.Int(0, 359) : 0);
         }
       }},
      {"lines", 0xa6cf03d237bf8859ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 30; ++k) {
           ps::CLineShape line(&t);
           const std::vector<int32_t> p = PinnedPoints(n, 2, -20, 110);
           const int width = k % 6 == 0 ? 1 : n.Int(2, 20);
           // Odd k use DrawPixel with a drawn rotation; even k use DrawPixelAlpha with rotation 0.
           if (k % 2)
             line.DrawPixel(p[0], p[1], p[2], p[3], 250, 20, 120, width, k % 4 == 1, n.Int(-30, 400));
           else
             line.DrawPixelAlpha(p[0], p[1], p[2], p[3], 20, 250, 120, n.Int(0, 255), width, k % 4 == 0, 0);
         }
       }},
      {"polylines", 0xd5fa3768d466dc2eull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 24; ++k) {
           ps::CPolylineShape line(&t);
           std::vector<int32_t> p;
           if (k < 4) {
             for (int i = 0; i < 60; ++i) {
               // Sixty points step from x = -5 to -5 + 59 · 107 / 59 = 102, past both sides, along
               // a sine wave.
               p.push_back(-5 + i * (kPinnedWidth + 10) / 59);
               p.push_back(static_cast<int32_t>(40 + 35 * std::sin(i * 0.3 + k)));
             }
           } else {
             p = PinnedPoints(n, n.Int(2, 9), -15, 105);
             // The fixed path still follows the random draw, so later numbers stay in step; it
             // contains collinear runs, right angles and a repeated point (80, 60).
             if (k % 5 == 0)  // straight runs and right angles
               p = {5, 5, 40, 5, 40, 30, 40, 60, 80, 60, 80, 60, 90, 70};
           }
           const int width = k < 4 ? 6 : n.Int(1, 14);
           line.DrawPixelAlpha(p, 40, 220, 90, n.Int(0, 255), width, k % 3 == 0, k < 4 || k % 2 == 0,
                               k % 7 == 0 ? n.Int(0, 359) : 0);
         }
       }},
      {"rectangle and polygon outlines", 0xea85992c74bc03b0ull,
       [](ps::CSurfaceShapeTarget& t, CPinnedNumbers& n) {
         for (int k = 0; k < 20; ++k) {
           ps::CClosedOutlineShape shape(&t);
           const int width = n.Int(1, 12);
           // Odd k draw rectangles and even k random polygons of 2 to 8 points.
           if (k % 2)
             shape.DrawRectanglePixel(n.Int(-10, 90), n.Int(-10, 75), n.Int(2, 60), n.Int(2, 60), 90, 90, 250, width,
                                      k % 3 == 0, n.Int(-10, 370));
           else
             shape.DrawPolygonPixelAlpha(PinnedPoints(n, n.Int(2, 8), -10, 105), 250, 250, 40, n.Int(0, 255), width,
                                         k % 4 == 0, k % 3 ? 0 : n.Int(0, 359));
         }
       }},
  };
  return scenes;
}

// The switch: plain is always there, each path the machine has can be
// forced and reads back, and a reset gives the best path again.
TEST(ShapeKernels, EachPathTheMachineHasCanBeForced) {
  // Plain comes first, and, as the reset check below shows, the path a reset selects comes last.
  const std::vector<ps::EShapeKernels> paths = ps::AvailableShapeKernels();
  ASSERT_FALSE(paths.empty());
  EXPECT_EQ(paths.front(), ps::EShapeKernels::kPlain);
  for (ps::EShapeKernels kernels : paths) {
    ASSERT_TRUE(ps::ForceShapeKernels(kernels));
    EXPECT_EQ(ps::CurrentShapeKernels(), kernels);
    // The AVX2 flag is set for every non-plain path; the AVX-512 flag only for kAvx512.
    EXPECT_EQ(ps::ShapeKernelsUseAvx2(), kernels != ps::EShapeKernels::kPlain);
    EXPECT_EQ(ps::ShapeKernelsUseAvx512(), kernels == ps::EShapeKernels::kAvx512);
  }
  for (ps::EShapeKernels missing : {ps::EShapeKernels::kAvx2, ps::EShapeKernels::kAvx512})
    if (std::find(paths.begin(), paths.end(), missing) == paths.end())
      EXPECT_FALSE(ps::ForceShapeKernels(missing));
  ps::ResetShapeKernels();
  EXPECT_EQ(ps::CurrentShapeKernels(), paths.back());
}

TEST(ShapePixels, EveryPixelStaysAsRecorded) {
  ForEachShapeKernels([&] {
    // The seed restarts at 1 inside the body, so every run of it draws the same numbers for each
    // scene.
    uint32_t seed = 1;
    for (const SPinnedScene& scene : PinnedScenes()) {
      // The scene on a colour-and-alpha surface and on a colour-only one.
      uint64_t digest = 0;
      // Both surfaces are drawn from the same seed, and the results combine as digest_alpha · 31 +
      // digest_colour.
      for (const bool alpha : {true, false}) {
        auto t = MakeTarget(kPinnedWidth, kPinnedHeight, alpha);
        PaintPinnedBackground(*t);
        CPinnedNumbers numbers(seed);
        scene.draw(*t, numbers);
        digest = digest * 31 + PinnedDigest(*t);
      }
      // On failure the new digest is printed in hex with its ull suffix.
      EXPECT_EQ(digest, scene.digest) << scene.name << ": 0x" << std::hex << digest << "ull";
      ++seed;
    }
  });
}

}  // namespace
