// Packing surfaces into atlas surfaces with a one-pixel repeated border.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/interfaceptr.h"
#include "media/surface/graph.h"
#include "media/surface/surface.h"
#include "parts/core/surfacepack.h"

namespace {

using namespace partsengine;
using SurfacePtr = common::CInterfacePtr<ISurface>;

// One factory and one graph serve every build within a test.
class SurfacePackTest : public ::testing::Test {
protected:
  // A surface whose pixel (x, y) holds (x, y, tag, 255); with or without alpha.
  SurfacePtr Make(int32_t width, int32_t height, uint8_t tag = 7, bool alpha = true) {
    // Both kinds are 32 bits per pixel; the flag only chooses whether the surface reports alpha.
    SurfacePtr surface = common::AdoptInterface(alpha ? m_factory.CreateSurface(width, height, 32)
                                                      : m_factory.CreateColourSurface(width, height, 32));
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) {
        uint8_t* p = surface->GetPixelAddress(x, y);
        // The first two channels hold x and y truncated to 8 bits, so sides above 256 wrap (x =
        // 300 stores 44). The third channel, the tag, tells surfaces of equal size apart.
        p[0] = uint8_t(x);
        p[1] = uint8_t(y);
        p[2] = tag;
        p[3] = 255;
      }
    return surface;
  }

  static std::vector<uint8_t> Pixel(ISurface* surface, int32_t x, int32_t y) {
    const uint8_t* p = surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], p[3]};
  }

  bool Build(CSurfacePackList& list, const std::vector<SurfacePtr>& surfaces) {
    return list.Build(surfaces, &m_factory, &m_graph);
  }

  surfacefactory::CSurfaceFactory m_factory;
  graph::CGraphImplement m_graph;
};

TEST_F(SurfacePackTest, NoSurfacesMakeNoPack) {
  // An empty list builds successfully into zero packs.
  CSurfacePackList list(2048);
  EXPECT_TRUE(Build(list, {}));
  EXPECT_TRUE(list.GetPacks().empty());
}

TEST_F(SurfacePackTest, CellsOfEqualSurfacesFillARow) {
  CSurfacePackList list(2048);
  const std::vector<SurfacePtr> surfaces = {Make(16, 16, 1), Make(16, 16, 2), Make(16, 16, 3)};
  ASSERT_TRUE(Build(list, surfaces));
  ASSERT_EQ(list.GetPacks().size(), 1u);
  // Each 16 x 16 surface takes an 18 x 18 cell with its border, so the pixels start at x = 1, 19
  // and 37 along one row.
  const common::CPoint expected[3] = {{1, 1}, {19, 1}, {37, 1}};
  for (size_t i = 0; i < 3; ++i) {
    ISurface* atlas = nullptr;
    common::CPoint at;
    ASSERT_TRUE(list.Find(surfaces[i].Get(), atlas, at));
    EXPECT_EQ(at, expected[i]) << i;
    EXPECT_EQ(atlas, list.GetPacks()[0]->GetAtlas());
  }
  ISurface* atlas = list.GetPacks()[0]->GetAtlas();
  // The atlas covers only the used cells, 3 x 18 by 18, not the 2048 pack size.
  EXPECT_EQ(atlas->GetWidth(), 54);
  EXPECT_EQ(atlas->GetHeight(), 18);
  EXPECT_TRUE(atlas->HasAlpha());

  ISurface* atlasOut = nullptr;
  common::CPoint at;
  // A new surface with the same size and pixels is not found, because lookup goes by the pointer
  // alone.
  EXPECT_FALSE(list.Find(Make(16, 16).Get(), atlasOut, at));  // found by identity only
}

TEST_F(SurfacePackTest, TheBorderRepeatsTheEdgePixels) {
  CSurfacePackList list(64);
  const SurfacePtr dot = Make(1, 1, 9);
  const SurfacePtr block = Make(3, 2, 5);
  ASSERT_TRUE(Build(list, {dot, block}));
  ISurface* atlas = nullptr;
  common::CPoint at;

  // A 1 x 1 surface becomes a 3 x 3 block of its colour.
  ASSERT_TRUE(list.Find(dot.Get(), atlas, at));
  // The dot's pixel sits at `at`, so offsets -1 to 1 cover it and its eight border pixels.
  for (int32_t y = -1; y <= 1; ++y)
    for (int32_t x = -1; x <= 1; ++x)
      EXPECT_EQ(Pixel(atlas, at.x + x, at.y + y), (std::vector<uint8_t>{0, 0, 9, 255})) << x << "," << y;

  // Each border pixel is the nearest pixel of the surface.
  ASSERT_TRUE(list.Find(block.Get(), atlas, at));
  for (int32_t y = -1; y <= 2; ++y)
    for (int32_t x = -1; x <= 3; ++x) {
      // Clamping maps each border position to the nearest source pixel; for example x = -1, y = 2
      // reads source pixel (0, 1).
      const uint8_t sx = uint8_t(std::clamp(x, 0, 2));
      const uint8_t sy = uint8_t(std::clamp(y, 0, 1));
      EXPECT_EQ(Pixel(atlas, at.x + x, at.y + y), (std::vector<uint8_t>{sx, sy, 5, 255})) << x << "," << y;
    }
}

TEST_F(SurfacePackTest, SurfacesLargerThanAPackFail) {
  CSurfacePackList fits(2048);
  // A side of 2046 plus the two border pixels is exactly 2048 and fits, and the atlas is then the
  // full pack width.
  EXPECT_TRUE(Build(fits, {Make(2046, 10)}));
  EXPECT_EQ(fits.GetPacks()[0]->GetAtlas()->GetWidth(), 2048);
  CSurfacePackList wide(2048);
  // A side of 2047 needs a 2049 cell. The failed build leaves no pack behind.
  EXPECT_FALSE(Build(wide, {Make(2047, 10)}));
  EXPECT_TRUE(wide.GetPacks().empty());
  CSurfacePackList tall(2048);
  // The build fails even though an earlier surface fits.
  EXPECT_FALSE(Build(tall, {Make(10, 10), Make(3, 2047)}));
  CSurfacePackList empty(2048);
  // A null surface in the list also fails the build.
  EXPECT_FALSE(Build(empty, {Make(4, 4), SurfacePtr()}));
}

// Surfaces with and without alpha never share a pack, so the two 8 x 8 surfaces make two packs,
// and the atlas of the second reports no alpha.
TEST_F(SurfacePackTest, EachPackHoldsOneAlphaKindAndFullPacksOverflow) {
  CSurfacePackList list(2048);
  const SurfacePtr withAlpha = Make(8, 8, 1, true);
  const SurfacePtr without = Make(8, 8, 2, false);
  ASSERT_TRUE(Build(list, {withAlpha, without}));
  ASSERT_EQ(list.GetPacks().size(), 2u);
  EXPECT_TRUE(list.GetPacks()[0]->HasAlpha());
  EXPECT_FALSE(list.GetPacks()[1]->HasAlpha());
  EXPECT_FALSE(list.GetPacks()[1]->GetAtlas()->HasAlpha());

  // Cells of 1002 x 1002: four fill a pack of 2048, the fifth opens another.
  CSurfacePackList big(2048);
  std::vector<SurfacePtr> surfaces;
  for (int i = 0; i < 5; ++i)
    surfaces.push_back(Make(1000, 1000, uint8_t(i)));
  ASSERT_TRUE(Build(big, surfaces));
  ASSERT_EQ(big.GetPacks().size(), 2u);
  // Two 1002 cells side by side are 2004 wide, and two rows are 2004 high, inside 2048. The fifth
  // cell fits nowhere, so a second pack holding one cell is 1002 wide.
  EXPECT_EQ(big.GetPacks()[0]->GetAtlas()->GetWidth(), 2004);
  EXPECT_EQ(big.GetPacks()[1]->GetAtlas()->GetWidth(), 1002);
}

TEST_F(SurfacePackTest, ManyRandomSizesAreAllFoundWithoutOverlap) {
  // A fixed seed makes the 500 sizes the same on every run.
  std::mt19937 random(12345);
  std::uniform_int_distribution<int32_t> side(1, 60);
  std::vector<SurfacePtr> surfaces;
  for (int i = 0; i < 500; ++i)
    surfaces.push_back(Make(side(random), side(random), uint8_t(i)));
  // Packs of 512 are too small for all 500 cells, which forces the build to overflow into more
  // packs.
  CSurfacePackList list(512);
  ASSERT_TRUE(Build(list, surfaces));
  EXPECT_GT(list.GetPacks().size(), 1u);

  struct SCell {
    ISurface* atlas;
    common::CRect rect;
  };
  std::vector<SCell> cells;
  for (size_t i = 0; i < surfaces.size(); ++i) {
    ISurface* s = surfaces[i].Get();
    ISurface* atlas = nullptr;
    common::CPoint at;
    ASSERT_TRUE(list.Find(s, atlas, at)) << i;
    ASSERT_NE(atlas, nullptr);
    // The extra 1 is the right or bottom border, which must also lie inside the atlas.
    ASSERT_LE(at.x + s->GetWidth() + 1, atlas->GetWidth());
    ASSERT_LE(at.y + s->GetHeight() + 1, atlas->GetHeight());
    // The surface's pixels arrived whole: both far corners carry its tag.
    EXPECT_EQ(Pixel(atlas, at.x, at.y), Pixel(s, 0, 0)) << i;
    EXPECT_EQ(Pixel(atlas, at.x + s->GetWidth() - 1, at.y + s->GetHeight() - 1),
              Pixel(s, s->GetWidth() - 1, s->GetHeight() - 1))
        << i;
    // The rectangle includes the border, so borders of neighbouring cells must not overlap either.
    cells.push_back({atlas, common::CRect(at.x - 1, at.y - 1, s->GetWidth() + 2, s->GetHeight() + 2)});
  }
  for (size_t i = 0; i < cells.size(); ++i)
    for (size_t j = i + 1; j < cells.size(); ++j) {
      if (cells[i].atlas != cells[j].atlas)
        continue;
      const common::CRect& a = cells[i].rect;
      const common::CRect& b = cells[j].rect;
      // Two rectangles are apart when one ends at or before the other begins on either axis.
      const bool apart = a.position.x + a.size.width <= b.position.x || b.position.x + b.size.width <= a.position.x ||
                         a.position.y + a.size.height <= b.position.y || b.position.y + b.size.height <= a.position.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
}

// The packing rule written out plainly: a recursive guillotine tree, the
// first fitting empty leaf in tree order, cut where more room is left, and
// a cell's pixels drawn one by one with its border.  The pack must put every
// surface where this puts it and make the same atlas.
struct SPlainPackNode {
  common::CRect rect;
  // This is set only on a leaf whose rect is exactly one cell.
  ISurface* surface = nullptr;
  std::unique_ptr<SPlainPackNode> children[2];

  // An occupied node or one too small refuses the cell. An internal node tries its first child and
  // then its second, and an empty leaf that is large enough is split by Place.
  bool Insert(ISurface* s, int32_t w, int32_t h) {
    if (surface || rect.size.width < w || rect.size.height < h)
      return false;
    if (children[0])
      return children[0]->Insert(s, w, h) || children[1]->Insert(s, w, h);
    Place(s, w, h);
    return true;
  }
  void Place(ISurface* s, int32_t w, int32_t h) {
    const int32_t x = rect.position.x, y = rect.position.y, W = rect.size.width, H = rect.size.height;
    // An exact fit occupies the node itself with no children.
    if (w == W && h == H) {
      surface = s;
      return;
    }
    children[0] = std::make_unique<SPlainPackNode>();
    children[1] = std::make_unique<SPlainPackNode>();
    // The cut runs across the axis that leaves more room. A 100 x 100 node and a 30 x 20 cell
    // leave 80 below and 70 beside; 80 < 70 is false, so the cut is horizontal: a 100 x 20 strip
    // and a 100 x 80 remainder.
    if (H - h < W - w) {
      children[0]->rect = common::CRect(x, y, w, H);
      children[1]->rect = common::CRect(x + w, y, W - w, H);
    } else {
      children[0]->rect = common::CRect(x, y, W, h);
      children[1]->rect = common::CRect(x, y + h, W, H - h);
    }
    // The first child holds the cell along one axis and is split again along the other. In the
    // example, the 100 x 20 strip becomes 30 x 20, which is occupied, and 70 x 20, which stays
    // free.
    children[0]->Place(s, w, h);
  }
  // Cells are collected in pre-order, the same tree order that Insert searches.
  void Cells(std::vector<const SPlainPackNode*>& out) const {
    if (surface)
      out.push_back(this);
    for (const auto& child : children)
      if (child)
        child->Cells(out);
  }
};

struct SPlainPack {
  bool alpha = false;
  std::unique_ptr<SPlainPackNode> root;
};

TEST_F(SurfacePackTest, PlacementsAndAtlasesFollowThePlainRule) {
  struct SCase {
    const char* what;
    int32_t packSize, minSide, maxSide, count;
    bool mixedAlpha;
  };
  const SCase cases[] = {
      {"characters of 12 to 32 pixels, one pack", 2048, 12, 32, 1000, false},
      {"characters overflowing small packs", 256, 4, 40, 300, false},
      {"thin and flat surfaces", 300, 1, 90, 400, false},
      {"both alpha kinds", 200, 1, 30, 300, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own fixed seed, derived from its count and pack size.
    std::mt19937 random(uint32_t(c.count * 7 + c.packSize));
    std::uniform_int_distribution<int32_t> side(c.minSide, c.maxSide);
    std::vector<SurfacePtr> surfaces;
    for (int i = 0; i < c.count; ++i) {
      const int32_t w = side(random), h = side(random);
      // Without mixing, every surface has alpha. With mixing, those whose random draw is a
      // multiple of 3, about one in three, lack it.
      surfaces.push_back(Make(w, h, uint8_t(i), !c.mixedAlpha || random() % 3 != 0));
    }
    CSurfacePackList list(c.packSize);
    ASSERT_TRUE(Build(list, surfaces));

    // The plain rule, in the same order (largest side first, stable).
    std::vector<ISurface*> order;
    for (const SurfacePtr& s : surfaces)
      order.push_back(s.Get());
    // The sort is by the larger side, descending; stable sorting keeps input order among equal
    // sides.
    std::stable_sort(order.begin(), order.end(), [](ISurface* a, ISurface* b) {
      return std::max(a->GetWidth(), a->GetHeight()) > std::max(b->GetWidth(), b->GetHeight());
    });
    std::vector<SPlainPack> plain;
    for (ISurface* s : order) {
      bool placed = false;
      // A surface goes to the first existing pack of its alpha kind that takes it. Otherwise it
      // opens a new pack, where it must fit, because every surface here is smaller than a pack.
      for (SPlainPack& pack : plain)
        if (pack.alpha == s->HasAlpha() && pack.root->Insert(s, s->GetWidth() + 2, s->GetHeight() + 2)) {
          placed = true;
          break;
        }
      if (!placed) {
        SPlainPack pack;
        pack.alpha = s->HasAlpha();
        pack.root = std::make_unique<SPlainPackNode>();
        pack.root->rect = common::CRect(0, 0, c.packSize, c.packSize);
        ASSERT_TRUE(pack.root->Insert(s, s->GetWidth() + 2, s->GetHeight() + 2));
        plain.push_back(std::move(pack));
      }
    }
    ASSERT_EQ(list.GetPacks().size(), plain.size());

    for (size_t p = 0; p < plain.size(); ++p) {
      std::vector<const SPlainPackNode*> cells;
      plain[p].root->Cells(cells);
      // The expected atlas size is the right and bottom extent of the occupied cells, borders
      // included.
      int32_t right = 0, bottom = 0;
      for (const SPlainPackNode* cell : cells) {
        right = std::max(right, cell->rect.position.x + cell->rect.size.width);
        bottom = std::max(bottom, cell->rect.position.y + cell->rect.size.height);
      }
      ISurface* atlas = list.GetPacks()[p]->GetAtlas();
      ASSERT_NE(atlas, nullptr);
      ASSERT_EQ(atlas->GetWidth(), right) << p;
      ASSERT_EQ(atlas->GetHeight(), bottom) << p;
      EXPECT_EQ(atlas->HasAlpha(), plain[p].alpha);
      // Every pixel: the cell's nearest surface pixel inside cells, zero
      // outside them.
      std::vector<uint8_t> expected(size_t(right) * size_t(bottom) * 4, 0);
      for (const SPlainPackNode* cell : cells) {
        ISurface* found = nullptr;
        common::CPoint at;
        ASSERT_TRUE(list.Find(cell->surface, found, at));
        ASSERT_EQ(found, atlas);
        ASSERT_EQ(at, common::CPoint(cell->rect.position.x + 1, cell->rect.position.y + 1));
        const int32_t sw = cell->surface->GetWidth(), sh = cell->surface->GetHeight();
        for (int32_t y = -1; y <= sh; ++y)
          for (int32_t x = -1; x <= sw; ++x) {
            const std::vector<uint8_t> pixel =
                Pixel(cell->surface, std::clamp(x, 0, sw - 1), std::clamp(y, 0, sh - 1));
            // A position (x, y) around the surface goes at byte ((at.y + y) * right + at.x + x) *
            // 4 of the tightly packed expected image.
            std::copy(pixel.begin(), pixel.end(), expected.begin() + (ptrdiff_t(at.y + y) * right + at.x + x) * 4);
          }
      }
      // The comparison goes row by row through GetPixelAddress because the atlas pitch may be
      // wider than right * 4.
      int32_t wrong = 0;
      for (int32_t y = 0; y < bottom; ++y)
        wrong += std::memcmp(atlas->GetPixelAddress(0, y), expected.data() + size_t(y) * size_t(right) * 4,
                             size_t(right) * 4) != 0;
      EXPECT_EQ(wrong, 0) << "rows differ in pack " << p;
    }
  }
}

TEST_F(SurfacePackTest, SmallerSurfacesAfterABuildFollowThePlainRule) {
  // A build of larger surfaces leaves narrow leaves out of its search; a
  // smaller surface inserted afterwards, or a later build of smaller ones,
  // must still find them in tree order.
  const auto largestFirst = [](std::vector<ISurface*> order) {
    std::stable_sort(order.begin(), order.end(), [](ISurface* a, ISurface* b) {
      return std::max(a->GetWidth(), a->GetHeight()) > std::max(b->GetWidth(), b->GetHeight());
    });
    return order;
  };
  // Each variant rebuilds everything from the same seed, so they differ only in the inserts
  // between the builds.
  for (const bool insertBetween : {true, false}) {
    SCOPED_TRACE(insertBetween ? "inserted, then built again" : "built again");
    std::mt19937 random(77);
    std::uniform_int_distribution<int32_t> side(20, 40);
    std::vector<SurfacePtr> first;
    std::vector<ISurface*> firstOrder;
    for (int i = 0; i < 60; ++i) {
      first.push_back(Make(side(random), side(random), uint8_t(i)));
      firstOrder.push_back(first.back().Get());
    }
    // These shapes are thin, flat or tiny, so they fit leaves that the larger first build could
    // not use.
    const std::vector<SurfacePtr> later = {Make(1, 1, 1), Make(5, 3, 2), Make(2, 30, 3), Make(30, 1, 4),
                                           Make(19, 19, 5)};
    std::vector<SurfacePtr> again;
    std::vector<ISurface*> againOrder;
    for (int i = 0; i < 40; ++i) {
      // The sides cycle through 1 to 7 by 1 to 5.
      again.push_back(Make(1 + i % 7, 1 + i % 5, uint8_t(i)));
      againOrder.push_back(again.back().Get());
    }

    CSurfacePackList list(256);
    ASSERT_TRUE(Build(list, first));
    // The expected order is the first build sorted largest first, then the inserts in call order
    // and unsorted, then the second build sorted by itself. Every surface here has alpha, so the
    // plain model ignores alpha kinds.
    std::vector<ISurface*> order = largestFirst(firstOrder);
    if (insertBetween) {
      for (const SurfacePtr& s : later) {
        ASSERT_TRUE(list.Insert(s.Get()));
        order.push_back(s.Get());
      }
    }
    ASSERT_TRUE(Build(list, again));
    for (ISurface* s : largestFirst(againOrder))
      order.push_back(s);

    std::vector<std::unique_ptr<SPlainPackNode>> plain;
    for (ISurface* s : order) {
      bool placed = false;
      for (auto& root : plain)
        if (root->Insert(s, s->GetWidth() + 2, s->GetHeight() + 2)) {
          placed = true;
          break;
        }
      if (!placed) {
        plain.push_back(std::make_unique<SPlainPackNode>());
        plain.back()->rect = common::CRect(0, 0, 256, 256);
        ASSERT_TRUE(plain.back()->Insert(s, s->GetWidth() + 2, s->GetHeight() + 2));
      }
    }
    ASSERT_EQ(list.GetPacks().size(), plain.size());
    for (size_t p = 0; p < plain.size(); ++p) {
      std::vector<const SPlainPackNode*> cells;
      plain[p]->Cells(cells);
      for (const SPlainPackNode* cell : cells) {
        common::CPoint at;
        ASSERT_TRUE(list.GetPacks()[p]->FindSurface(cell->surface, at));
        EXPECT_EQ(at, common::CPoint(cell->rect.position.x + 1, cell->rect.position.y + 1))
            << cell->surface->GetWidth() << " x " << cell->surface->GetHeight();
      }
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Atlas memory kept for later packs

class SurfacePackPoolTest : public SurfacePackTest {
protected:
  // The pool is emptied before and after each test, so its buffer counts start at zero and nothing
  // leaks into the next test.
  void SetUp() override { ReleaseAtlasPool(); }
  void TearDown() override { ReleaseAtlasPool(); }

  // In a pack of 64, a 62 x 10 and a 10 x 50 surface come first and make
  // the atlas 64 x 64 whatever fills the 52 x 52 left; a pack of 68 with a
  // 66 x 10 and a 10 x 54 makes it 68 x 68.
  std::vector<SurfacePtr> Square(int32_t packSize, const std::vector<SurfacePtr>& rest, bool alpha = true) {
    // The two strips have larger sides of packSize - 2 and packSize - 14, so sorting puts them
    // first whenever the rest are smaller, as every caller here keeps them.
    std::vector<SurfacePtr> surfaces = {Make(packSize - 2, 10, 200, alpha), Make(10, packSize - 14, 201, alpha)};
    surfaces.insert(surfaces.end(), rest.begin(), rest.end());
    return surfaces;
  }

  std::vector<SurfacePtr> Random(int count, int32_t minSide, int32_t maxSide, uint32_t seed, bool alpha = true) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int32_t> side(minSide, maxSide);
    std::vector<SurfacePtr> out;
    for (int i = 0; i < count; ++i) {
      const int32_t w = side(random);
      // The tag is seed plus index, truncated to 8 bits.
      out.push_back(Make(w, side(random), uint8_t(seed + uint32_t(i)), alpha));
    }
    return out;
  }

  // Every byte a user may read: the rows with their tails and the spare
  // bytes after the last row.
  static std::vector<uint8_t> Bytes(ISurface* surface) {
    // The size is pitch times height plus kSpareBytes, matching what the factory lays out for a
    // surface.
    const uint8_t* start = surface->GetPixelAddress(0, 0);
    return std::vector<uint8_t>(
        start, start + size_t(surface->GetPitch()) * size_t(surface->GetHeight()) + surfacefactory::kSpareBytes);
  }

  // The atlas these surfaces make from fresh memory.
  std::vector<uint8_t> FreshBytes(int32_t packSize, const std::vector<SurfacePtr>& surfaces) {
    // Emptying the pool first makes this build use new memory, giving the reference to compare
    // against.
    ReleaseAtlasPool();
    CSurfacePackList list(packSize);
    EXPECT_TRUE(Build(list, surfaces));
    return Bytes(list.GetPacks().at(0)->GetAtlas());
  }
};

TEST_F(SurfacePackPoolTest, AnAtlasOnKeptMemoryEqualsAFreshOne) {
  struct SCase {
    const char* what;
    int32_t firstPack;
    std::vector<SurfacePtr> first;
    std::vector<SurfacePtr> then;
    // When set, the last pixel of the first atlas is overwritten with 0x5A before the first list
    // is destroyed.
    bool writeIntoFirst;  // somebody draws into a gap of the first atlas
  };
  const SCase cases[] = {
      {"many small, then a few large", 64, Square(64, Random(25, 1, 10, 1)), Square(64, Random(2, 18, 24, 2)), false},
      {"a few large, then many small", 64, Square(64, Random(2, 18, 24, 3)), Square(64, Random(25, 1, 10, 4)), false},
      {"fewer of the same", 64, Square(64, Random(30, 2, 8, 5)), Square(64, Random(12, 2, 8, 5)), false},
      {"the same cells, other pixels", 64, Square(64, Random(30, 3, 10, 6)), Square(64, Random(30, 3, 10, 6)), false},
      {"alpha, then colour only", 64, Square(64, Random(30, 3, 10, 7)), Square(64, Random(30, 3, 10, 8, false), false),
       false},
      {"a wider atlas before", 68, Square(68, Random(25, 1, 10, 9)), Square(64, Random(25, 1, 10, 10)), false},
      {"the first atlas drawn on", 64, Square(64, Random(5, 3, 6, 11)), Square(64, Random(5, 3, 6, 11)), true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    ReleaseAtlasPool();
    {
      CSurfacePackList first(c.firstPack);
      ASSERT_TRUE(Build(first, c.first));
      ASSERT_EQ(first.GetPacks().size(), 1u);
      if (c.writeIntoFirst) {
        ISurface* atlas = first.GetPacks()[0]->GetAtlas();
        std::memset(atlas->GetPixelAddress(atlas->GetWidth() - 1, atlas->GetHeight() - 1), 0x5A, 4);
      }
    }
    ASSERT_EQ(GetAtlasPoolState().buffers, 1u);

    CSurfacePackList then(64);
    ASSERT_TRUE(Build(then, c.then));
    // The second build of 64 must take the single kept buffer, including the 68 x 68 one in the
    // wider case.
    EXPECT_EQ(GetAtlasPoolState().buffers, 0u) << "the kept memory was not taken";
    ISurface* atlas = then.GetPacks().at(0)->GetAtlas();
    ASSERT_EQ(atlas->GetWidth(), 64);
    ASSERT_EQ(atlas->GetHeight(), 64);
    // The pitch is 64 * 4 even on memory that came from a 68-wide atlas.
    EXPECT_EQ(atlas->GetPitch(), 256);
    EXPECT_EQ(atlas->GetBitsPerPixel(), 32);
    EXPECT_TRUE(atlas->HasColour());
    EXPECT_EQ(atlas->HasAlpha(), c.then[0]->HasAlpha());
    const std::vector<uint8_t> kept = Bytes(atlas);
    // A byte-for-byte match with a fresh build shows that nothing left by the first build, its
    // pixels or the 0x5A write, shows through gaps, tails or spare bytes.
    EXPECT_TRUE(kept == FreshBytes(64, c.then));
  }
}

TEST_F(SurfacePackPoolTest, AnAtlasHeldElsewhereIsNotKept) {
  SurfacePtr held;
  std::vector<uint8_t> before;
  {
    CSurfacePackList list(64);
    ASSERT_TRUE(Build(list, Square(64, Random(20, 2, 12, 20))));
    // The test's own reference keeps the atlas alive after the list is destroyed, so its memory is
    // not pooled.
    held.Reset(list.GetPacks()[0]->GetAtlas());
    before = Bytes(held.Get());
  }
  EXPECT_EQ(GetAtlasPoolState().buffers, 0u);

  // Another pack of the same size gets other memory and leaves the held
  // atlas as it was.
  {
    CSurfacePackList list(64);
    ASSERT_TRUE(Build(list, Square(64, Random(20, 2, 12, 21))));
    // The new build gets different memory, and the held atlas's bytes are unchanged afterwards.
    EXPECT_NE(list.GetPacks()[0]->GetAtlas(), held.Get());
  }
  EXPECT_TRUE(Bytes(held.Get()) == before);

  // Its memory is kept once the last holder lets it go; it was read, so it
  // is cleared whole before it serves again.
  ReleaseAtlasPool();
  // The pool is emptied first, so after this release the single kept buffer must be the held
  // atlas's memory.
  held.Release();
  EXPECT_EQ(GetAtlasPoolState().buffers, 1u);
  const std::vector<SurfacePtr> again = Square(64, Random(3, 2, 5, 22));
  CSurfacePackList list(64);
  ASSERT_TRUE(Build(list, again));
  EXPECT_EQ(GetAtlasPoolState().buffers, 0u);
  // Matching a fresh build shows the memory was cleared despite having been read.
  EXPECT_TRUE(Bytes(list.GetPacks()[0]->GetAtlas()) == FreshBytes(64, again));
}

TEST_F(SurfacePackPoolTest, ThePoolStaysWithinItsCap) {
  // wholeSquare is the byte size of one 2048 x 2048 atlas, spare bytes included.
  const size_t wholeSquare = size_t(surfacefactory::PitchForWidth(2048)) * 2048 + surfacefactory::kSpareBytes;
  // Many small atlases: at most 16 are kept.
  {
    std::vector<std::unique_ptr<CSurfacePackList>> lists;
    for (int32_t i = 0; i < 24; ++i) {
      lists.push_back(std::make_unique<CSurfacePackList>(256));
      // Each surface has a different width (10 + i * 8), so the 24 atlases differ in size.
      ASSERT_TRUE(Build(*lists.back(), {Make(10 + i * 8, 12)}));
    }
  }
  EXPECT_EQ(GetAtlasPoolState().buffers, 16u);
  // Three atlases of a whole square: two are kept.
  {
    // A 2046 surface makes a cell of exactly 2048, so each of these atlases is a whole square.
    const SurfacePtr whole = common::AdoptInterface(m_factory.CreateSurface(2046, 2046, 32));
    std::vector<std::unique_ptr<CSurfacePackList>> lists;
    for (int i = 0; i < 3; ++i) {
      lists.push_back(std::make_unique<CSurfacePackList>(2048));
      ASSERT_TRUE(Build(*lists.back(), {whole}));
    }
  }
  const SAtlasPoolState state = GetAtlasPoolState();
  EXPECT_LE(state.bytes, 2 * wholeSquare);
  // The total kept bytes stay between two whole squares less 16 bytes and two whole squares, and
  // the buffer count stays within 16.
  EXPECT_GE(state.bytes, 2 * wholeSquare - 16);  // the two large ones
  EXPECT_LE(state.buffers, 16u);
  ReleaseAtlasPool();
  EXPECT_EQ(GetAtlasPoolState().buffers, 0u);
  EXPECT_EQ(GetAtlasPoolState().bytes, 0u);
}

// A surface that has a size but gives no pixels.
class CBlindSurface final : public common::SuicideRefCounter<ISurface> {
public:
  // GetPixelAddress and GetAuxPixelAddress return null for every coordinate, while the size, pitch
  // and format look like a normal 32-bit surface with alpha.
  CBlindSurface(int32_t width, int32_t height) : m_width(width), m_height(height) {}
  uint8_t* GetPixelAddress(int32_t, int32_t) override { return nullptr; }
  uint8_t* GetAuxPixelAddress(int32_t, int32_t) override { return nullptr; }
  int32_t GetWidth() override { return m_width; }
  int32_t GetHeight() override { return m_height; }
  int32_t GetBitsPerPixel() override { return 32; }
  int32_t GetPitch() override { return m_width * 4; }
  int32_t GetAuxPitch() override { return 0; }
  bool HasColour() override { return true; }
  bool HasAlpha() override { return true; }

private:
  int32_t m_width;
  int32_t m_height;
};

TEST_F(SurfacePackPoolTest, ASurfaceWithoutPixelsLeavesItsCellZero) {
  // The same cells twice: the second time the kept memory holds the first
  // build's pixels where the blind surface's cell lies.
  const std::vector<SurfacePtr> seen = Square(64, {Make(20, 20, 1), Make(6, 5, 2)});
  std::vector<SurfacePtr> blind = seen;
  // The blind surface has the same 20 x 20 size as the one it replaces, so every cell lands where
  // it did in the first build.
  blind[2] = common::AdoptInterface<ISurface>(new CBlindSurface(20, 20));
  {
    CSurfacePackList first(64);
    ASSERT_TRUE(Build(first, seen));
  }
  ASSERT_EQ(GetAtlasPoolState().buffers, 1u);
  CSurfacePackList list(64);
  ASSERT_TRUE(Build(list, blind));
  EXPECT_EQ(GetAtlasPoolState().buffers, 0u);
  ISurface* atlas = nullptr;
  common::CPoint at;
  ASSERT_TRUE(list.Find(blind[2].Get(), atlas, at));
  // The whole cell, its border included, must read zero even though the reused memory held the
  // first build's pixels there.
  for (int32_t y = -1; y <= 20; ++y)
    for (int32_t x = -1; x <= 20; ++x)
      ASSERT_EQ(Pixel(atlas, at.x + x, at.y + y), (std::vector<uint8_t>{0, 0, 0, 0})) << x << "," << y;
  ASSERT_TRUE(list.Find(blind[3].Get(), atlas, at));
  // The neighbouring 6 x 5 surface is still copied whole: its corner pixel (5, 4) carries its
  // coordinates and tag 2.
  EXPECT_EQ(Pixel(atlas, at.x + 5, at.y + 4), (std::vector<uint8_t>{5, 4, 2, 255}));
}
