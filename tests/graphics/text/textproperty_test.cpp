/*
 * Checks the text look value and the metrics helpers without drawing anything. It covers how
 * Construct sets defaults and clamps colours, and how looks compare field by field so they can key
 * a std::map cache. It also covers which face name each font type picks, and how cell sizes,
 * margins, cell widths and character codes follow from the size, weight, edge width and the first
 * bytes of a Shift-JIS text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "base/sjis.h"
#include "graphics/text/textmetrics.h"
#include "interfaces/textsurface.h"
#include "tests/graphics/text/textfixture.h"

namespace {

using textsurface::CTextSurfaceProperty;
using texttest::Look;

// A default look is type 0, size 16, opaque white over an opaque black edge; Construct clamps each
// colour part to 0..255, so -5 becomes 0, 300 and 256 become 255 and -1 becomes 0, and both alphas
// end at 255.
TEST(TextProperty, DefaultsAndConstructionClampColoursAndSetBothAlphas) {
  CTextSurfaceProperty p;
  EXPECT_EQ(p.fontType, 0);
  EXPECT_EQ(p.fontSize, 16);
  EXPECT_EQ(p.color.r + p.color.g + p.color.b + p.color.a, 4 * 255);
  EXPECT_EQ(p.edgeColor.r + p.edgeColor.g + p.edgeColor.b, 0);
  EXPECT_EQ(p.edgeColor.a, 255);

  p.Construct(3, 24, -5, 300, 7, 1.5f, 2.0f, 256, -1, 9);
  EXPECT_EQ(p.color.r, 0);
  EXPECT_EQ(p.color.g, 255);
  EXPECT_EQ(p.color.b, 7);
  EXPECT_EQ(p.edgeColor.r, 255);
  EXPECT_EQ(p.edgeColor.g, 0);
  EXPECT_EQ(p.color.a, 255);
  EXPECT_EQ(p.edgeColor.a, 255);
}

TEST(TextProperty, OrderIsFieldByFieldAndTheAlphasTakePart) {
  CTextSurfaceProperty base;
  base.Construct(0, 16, 100, 100, 100, 1.0f, 1.0f, 100, 100, 100);
  base.color.a = 200;
  base.edgeColor.a = 200;
  using Change = void (*)(CTextSurfaceProperty&);
  // Each raises one field, in field order.
  const Change raises[] = {
      [](CTextSurfaceProperty& p) { p.fontType = 1; },      [](CTextSurfaceProperty& p) { p.fontSize = 17; },
      [](CTextSurfaceProperty& p) { p.color.r = 101; },     [](CTextSurfaceProperty& p) { p.color.g = 101; },
      [](CTextSurfaceProperty& p) { p.color.b = 101; },     [](CTextSurfaceProperty& p) { p.color.a = 201; },
      [](CTextSurfaceProperty& p) { p.weight = 1.5f; },     [](CTextSurfaceProperty& p) { p.edgeWidth = 1.5f; },
      [](CTextSurfaceProperty& p) { p.edgeColor.r = 101; }, [](CTextSurfaceProperty& p) { p.edgeColor.g = 101; },
      [](CTextSurfaceProperty& p) { p.edgeColor.b = 101; }, [](CTextSurfaceProperty& p) { p.edgeColor.a = 201; },
  };
  for (size_t i = 0; i < std::size(raises); ++i) {
    CTextSurfaceProperty raised = base;
    raises[i](raised);
    EXPECT_TRUE(base < raised) << i;
    EXPECT_TRUE(raised > base) << i;
    EXPECT_FALSE(raised < base) << i;
    EXPECT_FALSE(raised == base) << i;
    // An earlier field decides over every later one.
    for (size_t j = i + 1; j < std::size(raises); ++j) {
      CTextSurfaceProperty laterRaised = base;
      raises[j](laterRaised);
      // Applying raises[i] again on each inner pass changes nothing, because every change assigns
      // a fixed value; the check shows that raising field i outweighs raising any later field j
      // alone.
      raises[i](raised);
      EXPECT_TRUE(laterRaised < raised) << i << " over " << j;
    }
  }
  EXPECT_TRUE(base == CTextSurfaceProperty(base));
}

// A NaN weight or edge width is built as 0, so looks keep a strict order
// and the cache finds each look under one key.
TEST(TextProperty, NaNWeightsAndEdgesAreBuiltAsZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CTextSurfaceProperty weightless;
  weightless.Construct(0, 16, 1, 2, 3, nan, nan, 4, 5, 6);
  EXPECT_EQ(weightless.weight, 0.0f);
  EXPECT_EQ(weightless.edgeWidth, 0.0f);
  CTextSurfaceProperty zero;
  zero.Construct(0, 16, 1, 2, 3, 0.0f, 0.0f, 4, 5, 6);
  CTextSurfaceProperty heavy;
  heavy.Construct(0, 16, 1, 2, 3, 1.0f, nan, 4, 5, 6);
  EXPECT_TRUE(weightless == zero);
  EXPECT_TRUE(zero < heavy);
  EXPECT_FALSE(heavy < zero);
  // Weightless and zero compare equal, so they share one key: the map holds two entries, and zero
  // finds weightless's value.
  std::map<CTextSurfaceProperty, int> cache{{heavy, 1}, {weightless, 2}};
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.at(zero), 2);
  EXPECT_EQ(cache.at(heavy), 1);
}

// Types 1 to 3 pick mincho or an '@'-prefixed face, every other type below 256 (negatives
// included) gives the gothic face, and 256 and up name the external font; the UTF-8 literals are
// turned into Shift-JIS before comparing.
TEST(TextProperty, FaceNamesByFontType) {
  struct SCase {
    int32_t type;
    const char* face;
  } cases[] = {{0, "ＭＳ ゴシック"},  {1, "ＭＳ 明朝"},      {2, "@ＭＳ ゴシック"},
               {3, "@ＭＳ 明朝"},     {4, "ＭＳ ゴシック"},  {255, "ＭＳ ゴシック"},
               {-1, "ＭＳ ゴシック"}, {256, "外部フォント"}, {4000, "外部フォント"}};
  for (const SCase& c : cases)
    EXPECT_EQ(Look(c.type, 16).GetFaceName(), common::SJISFromUTF8Literal(c.face)) << c.type;
}

TEST(TextProperty, CellSizeAndMarginsCapWeightAndEdgeBySize) {
  struct SCase {
    int32_t size;
    float weight, edge;
    int32_t cell;
  } cases[] = {
      {16, 0, 0, 16},
      {15, 0, 0, 16},
      {16, 1.5f, 0, 20},
      {16, 0, 2.0f, 20},
      {16, 3.0f, 2.0f, 22},
      {4, 10, 0, 12},
      {4, 0, 10, 12},
      {16, -3, 0, 16},
      {16, NAN, NAN, 16},
      {16, 1e30f, 0, 48},
      {std::numeric_limits<int32_t>::max(), 0, 1e30f, std::numeric_limits<int32_t>::max()},
  };
  // Apart from size 15 still giving 16, the cell is the size plus twice the larger of the
  // rounded-up weight and edge, each capped at the size: weight 3 and edge 2 at size 16 give 16 +
  // 2 × 3 = 22, weight 10 at size 4 gives 4 + 2 × 4 = 12, and weight 1e30 at size 16 gives 48;
  // negative or NaN values add nothing, and the int32 maximum stays at the maximum.
  for (const SCase& c : cases)
    EXPECT_EQ(Look(0, c.size, c.weight, c.edge).GetCellSize(), c.cell) << c.size << " " << c.weight << " " << c.edge;

  // Characters cap the margins by the size, dash bars do not.
  const auto chars = textsurface::CharMargins(Look(0, 4, 6.2f, 2.5f));
  // Size 4 caps weight 6.2 to 4, edge 2.5 rounds up to 3, and the margin is the larger of the two,
  // 4.
  EXPECT_EQ(chars.weight, 4);
  EXPECT_EQ(chars.edge, 3);
  EXPECT_EQ(chars.margin, 4);
  const auto dash = textsurface::DashMargins(Look(0, 4, 6.2f, 2.5f));
  // Uncapped, weight 6.2 rounds up to 7, which also becomes the margin.
  EXPECT_EQ(dash.weight, 7);
  EXPECT_EQ(dash.margin, 7);
}

TEST(TextProperty, CellWidthsLookAtTheFirstByteOnly) {
  struct SCase {
    std::string text;
    int32_t size;
    int32_t width;
  } cases[] = {
      {"A", 16, 8},         {"A", 15, 8},       {"\x81\x40", 16, 16}, {"\x9F\xFC", 24, 24},
      {"\xE0\x40", 24, 24}, {"\xEF\xFC", 7, 7}, {"\xF0\x40", 16, 8},  {"\xA0", 16, 8},
      {"\x80", 16, 8},      {"", 16, 0},        {"\x82", 16, 16},     {"A\x82\xA0", 16, 8},
  };
  // Lead bytes 0x81–0x9F and 0xE0–0xEF give a full-size cell, and any other first byte gives half
  // the size rounded up (15 gives 8); a lone lead byte still counts as full width, and the height
  // is the size for any non-empty text.
  for (const SCase& c : cases) {
    EXPECT_EQ(textsurface::GetCellWidthByLeadByte(c.text, c.size), c.width) << c.text << " " << c.size;
    EXPECT_EQ(textsurface::GetCellHeight(c.text, c.size), c.text.empty() ? 0 : c.size);
  }
  // Half of 2147483647 rounded up is 1073741824, which is 1 << 30.
  EXPECT_EQ(textsurface::GetCellWidthByLeadByte("A", std::numeric_limits<int32_t>::max()), 1 << 30);
}

TEST(TextProperty, CharacterCodes) {
  EXPECT_EQ(textsurface::GetCharCode("A"), 0x41);
  EXPECT_EQ(textsurface::GetCharCode("\xDF"), 0xDF);
  // Two bytes give lead × 256 + trail; empty texts and texts of three bytes give 0.
  EXPECT_EQ(textsurface::GetCharCode("\x82\xA0"), 0x82A0);
  EXPECT_EQ(textsurface::GetCharCode(""), 0);
  EXPECT_EQ(textsurface::GetCharCode("abc"), 0);
}

}  // namespace
