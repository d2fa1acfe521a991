// Text segments over glyph boxes: characters, widths and cell heights, the
// reveal clock, packed pages, dash runs, ruby, the clip window, fades,
// highlight rectangles, and the decoration's binary and EX forms.
#include "parts/sprites/textline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/surfacepack.h"
#include "tests/parts/sprites/texttestsupport.h"
#include "tests/support/spriteblockwriter.h"

namespace texttest {
namespace {

using partsengine::CTextDecoration;
using partsengine::CTextLineSprite;

const std::string kTextLineDash = "\x81\x5C";  // ―
const std::string kFullA = "\x82\x60";  // Ａ
const std::string kMa = "\x83\x7D";     // マ: its trail byte is a closing brace

// A segment of the text in a decoration, started at the cursor.
std::unique_ptr<CTextLineSprite> Segment(const std::string& text, const CTextDecoration& decoration,
                                         int32_t charTime = 0, int32_t cursor = 0, bool dashJoin = true,
                                         const std::string& ruby = "",
                                         const CTextDecoration& rubyDecoration = Decoration(10)) {
  auto segment = std::make_unique<CTextLineSprite>();
  segment->SetDecoration(decoration);
  segment->SetRubyDecoration(rubyDecoration);
  segment->SetText(text, ruby, dashJoin, charTime, cursor);
  return segment;
}

TEST(TextCharacters, SplitsAtLeadBytesAndSkipsLineFeeds) {
  struct SCase {
    std::string text;
    std::vector<std::string> characters;
  };
  const SCase cases[] = {
      {"ab", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"\r\n", {"\r"}},
      {kFullA + "x" + kMa, {kFullA, "x", kMa}},
      {"\xF0\xFC", {"\xF0", "\xFC"}},  // not lead bytes
      {"a\xE0", {"a", "\xE0"}},       // a lead byte at the end stands alone
      {"\xEF\n", {"\xEF\n"}},          // a line feed as trail byte is taken along
      {"", {}},
  };
  for (const SCase& c : cases) {
    EXPECT_EQ(partsengine::SplitTextCharacters(c.text), c.characters) << c.text;
    EXPECT_EQ(partsengine::CountTextCharacters(c.text), static_cast<int32_t>(c.characters.size())) << c.text;
  }
}

class TextSegment : public TextTest {};

TEST_F(TextSegment, MeasuresRowsAndCellHeights) {
  // Three 8-wide glyphs (size 16, half width) with spacing 2.
  auto abc = Segment("abc", Decoration(16, 2));
  EXPECT_EQ(abc->GetWidth(), 8 + 8 + 8 + 2 * 2);
  EXPECT_EQ(abc->GetHeight(), 16);
  abc->DrawText(100, 50, abc->GetHeight(), StateAt(0, 0), 0, 0, common::CRect(), 0);
  EXPECT_EQ(BoxText(ScreenBox(*abc->GetGlyphs()[2])), "(120, 50)-(128, 66)");

  // Cell height: size + (size mod 2) + 2 x max(min(ceil(weight), size),
  // min(ceil(edge), size)).
  struct SCase {
    int32_t size;
    float weight, edge;
    int32_t cell;
  };
  const SCase cells[] = {{15, 2.5f, 0.0f, 22}, {16, 0.0f, 1.2f, 20}, {4, 9.0f, 0.0f, 12}, {16, 0.0f, 0.0f, 16}};
  for (const SCase& c : cells) {
    CTextDecoration decoration = Decoration(c.size);
    decoration.property.weight = c.weight;
    decoration.property.edgeWidth = c.edge;
    EXPECT_EQ(Segment("", decoration)->GetHeight(), c.cell) << c.size;
    EXPECT_EQ(Segment("\n", decoration)->GetHeight(), c.cell) << "a line break: " << c.size;
  }

  // The row is as high as its tallest glyph; glyphs stand on its bottom.
  boxes.heights["y"] = 30;
  auto tall = Segment("ay", Decoration(16));
  EXPECT_EQ(tall->GetHeight(), 30);
  tall->DrawText(0, 0, tall->GetHeight(), StateAt(0, 0), 0, 0, common::CRect(), 0);
  EXPECT_EQ(BoxText(ScreenBox(*tall->GetGlyphs()[0])), "(0, 14)-(8, 30)");
  EXPECT_EQ(BoxText(ScreenBox(*tall->GetGlyphs()[1])), "(8, 0)-(16, 30)");
}

TEST_F(TextSegment, SegmentsRevealOneAfterAnotherOnOneClock) {
  int32_t cursor = 0;
  CTextLineSprite first, lineBreak, second;
  first.SetText("abc", "", true, 50, cursor);
  EXPECT_EQ(cursor, 150);
  lineBreak.SetText("\n", "", true, 70, cursor);
  EXPECT_EQ(cursor, 150) << "a line break takes no time";
  EXPECT_TRUE(lineBreak.IsLineBreak());
  EXPECT_EQ(lineBreak.GetCharTime(), 0);
  EXPECT_EQ(lineBreak.GetStartTime(), 0);
  second.SetText("de", "xyz", true, 100, cursor);
  EXPECT_EQ(first.GetStartTime(), 0);
  EXPECT_EQ(first.GetEndTime(), 150);
  EXPECT_EQ(second.GetStartTime(), 150);
  EXPECT_EQ(second.GetEndTime(), 350) << "ruby takes no time";
  EXPECT_EQ(cursor, 350);

  // The same text from the same start builds nothing; from another start
  // it builds anew.
  int64_t fetched = boxes.textCalls;
  cursor = 150;
  second.SetText("de", "xyz", true, 100, cursor);
  EXPECT_EQ(boxes.textCalls, fetched) << "nothing built";
  EXPECT_EQ(cursor, 150) << "a skipped SetText leaves the cursor";
  cursor = 0;
  second.SetText("de", "xyz", true, 100, cursor);
  EXPECT_EQ(boxes.textCalls, fetched + 5) << "text and ruby built again";
  EXPECT_EQ(cursor, 200);

  // A decoration change rebuilds from the same start.
  second.SetDecoration(Decoration(20));
  EXPECT_EQ(second.GetStartTime(), 0);
  EXPECT_EQ(second.GetGlyphs()[0]->GetWidth(), 10);
}

TEST_F(TextSegment, GlyphsFadeInOverTwoHundredMilliseconds) {
  auto segment = Segment("abc", Decoration(16), 50, 100);
  struct SCase {
    int32_t elapsed;
    int32_t stateAlpha;
    int32_t alphas[3];
    int32_t charTimeAfter;
  };
  // trunc(trunc(fade x 255) x alpha / 255)
  const SCase cases[] = {
      {200, 255, {127, 63, 0}, 50},
      {300, 255, {255, 191, 127}, 50},
      {300, 128, {128, 95, 63}, 50},
      {0, 255, {0, 0, 0}, 50},
      {400, 255, {255, 255, 255}, 0},
      {0, 255, {255, 255, 255}, 0},  // once whole, always whole
  };
  for (const SCase& c : cases) {
    partsengine::SPartsDrawState state = StateAt(0, 0);
    state.alpha = c.stateAlpha;
    segment->DrawText(0, 0, segment->GetHeight(), state, 0, 0, common::CRect(), c.elapsed);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(AlphaOf(*segment->GetGlyphs()[size_t(i)]), c.alphas[i]) << c.elapsed << " glyph " << i;
    EXPECT_EQ(segment->GetCharTime(), c.charTimeAfter) << c.elapsed;
  }
  EXPECT_FLOAT_EQ(partsengine::GlyphFade(200, 150), 0.25f);
  EXPECT_EQ(partsengine::GlyphFade(0, int64_t{1} << 40), 0.0f) << "far starts stay finite";

  // A segment without glyphs has nothing to reveal.
  auto empty = Segment("", Decoration(16), 50);
  empty->DrawText(0, 0, 16, StateAt(0, 0), 0, 0, common::CRect(), 0);
  EXPECT_EQ(empty->GetCharTime(), 0);
}

TEST_F(TextSegment, DistinctCharactersArePackedOnceOntoAPage) {
  boxes.missing.insert("?");
  auto segment = Segment("ab?ab", Decoration(16, 1));
  const auto& glyphs = segment->GetGlyphs();
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_FALSE(glyphs[2]->HasSprite()) << "a character without surface: an empty holder";
  EXPECT_EQ(glyphs[2]->GetWidth(), 0);
  ISurface* page = glyphs[0]->GetTexture().Get();
  ASSERT_NE(page, nullptr);
  std::set<std::pair<int32_t, int32_t>> places;
  for (size_t i : {size_t(0), size_t(1), size_t(3), size_t(4)}) {
    EXPECT_EQ(glyphs[i]->GetTexture().Get(), page) << i;
    EXPECT_TRUE(glyphs[i]->HasArea());
    places.insert({glyphs[i]->GetArea().position.x, glyphs[i]->GetArea().position.y});
  }
  EXPECT_EQ(places.size(), 2u) << "a and b, each placed once";
  EXPECT_EQ(glyphs[0]->GetArea(), glyphs[3]->GetArea());
  // The page shows the character's own pixels at its area.
  const common::CRect& b = glyphs[1]->GetArea();
  const uint8_t* texel = page->GetPixelAddress(b.position.x + 3, b.position.y + 5);
  EXPECT_EQ((std::vector<int>{texel[0], texel[1], texel[2], texel[3]}), (std::vector<int>{'b', 3, 5, 255}));
  EXPECT_LT(page->GetWidth(), 64) << "the page is only as large as its glyphs";

  // The empty holder still advances by the spacing.
  segment->DrawText(0, 0, 16, StateAt(0, 0), 0, 0, common::CRect(), 0);
  EXPECT_EQ(ScreenBox(*glyphs[3]).left, 8 + 1 + 8 + 1 + 0 + 1);
  EXPECT_EQ(segment->GetWidth(), 8 * 4 + 4);

  // A glyph larger than a page: the segment gets no holders at all.
  boxes.widths["W"] = 3000;
  auto huge = Segment("aW", Decoration(16));
  EXPECT_TRUE(huge->GetGlyphs().empty());
  EXPECT_EQ(huge->GetHeight(), 16);
  EXPECT_EQ(huge->GetCharacterCount(), 2);
}

// A dash as wide as an int in a font as tall: the pieces' pixel count is
// more than a 64-bit count holds, and no piece is made so large.
TEST_F(TextSegment, AHugeDashRunMakesNoPiece) {
  boxes.widths[kTextLineDash] = INT32_MAX;
  auto segment = Segment(kTextLineDash + kTextLineDash + kTextLineDash, Decoration(INT32_MAX - 1), 0, 0, true);
  const auto& glyphs = segment->GetGlyphs();
  ASSERT_EQ(glyphs.size(), 3u);
  for (const auto& glyph : glyphs)
    EXPECT_TRUE(glyph->GetTexture().IsNull());
}

TEST_F(TextSegment, DashRunsBecomeOneBar) {
  const int32_t cell = Look(16).GetCellSize();
  struct SCase {
    const char* what;
    std::string text;
    bool join;
    // per holder: 'L', 'M', 'R' dash pieces, 'g' a packed glyph
    std::string kinds;
  };
  const SCase cases[] = {
      {"two", kTextLineDash + kTextLineDash, true, "LR"},
      {"three", kTextLineDash + kTextLineDash + kTextLineDash, true, "LMR"},
      {"five", kTextLineDash + kTextLineDash + kTextLineDash + kTextLineDash + kTextLineDash, true, "LMMMR"},
      {"single", "a" + kTextLineDash + "b", true, "ggg"},
      {"two runs", kTextLineDash + kTextLineDash + "a" + kTextLineDash + kTextLineDash + kTextLineDash, true, "LRgLMR"},
      {"joining off", kTextLineDash + kTextLineDash + kTextLineDash, false, "ggg"},
  };
  for (const SCase& c : cases) {
    boxes.dashCalls = 0;
    auto segment = Segment(c.text, Decoration(16), 0, 0, c.join);
    const auto& glyphs = segment->GetGlyphs();
    ASSERT_EQ(glyphs.size(), c.kinds.size()) << c.what;
    std::set<ISurface*> pieces;
    for (size_t i = 0; i < glyphs.size(); ++i) {
      const char kind = c.kinds[i];
      ASSERT_TRUE(glyphs[i]->HasSprite()) << c.what << " " << i;
      EXPECT_EQ(glyphs[i]->HasArea(), kind == 'g') << c.what << " " << i;
      if (kind == 'g')
        continue;
      pieces.insert(glyphs[i]->GetTexture().Get());
      EXPECT_EQ(glyphs[i]->GetWidth(), 16) << "the dash's width";
      EXPECT_EQ(glyphs[i]->GetHeight(), cell);
      // Each piece is its column of a bar two (three) pieces wide.
      const int expectedColumn = kind == 'L' ? 0 : 16;
      EXPECT_EQ(glyphs[i]->GetTexture()->GetPixelAddress(0, 0)[1], expectedColumn) << c.what << " " << i;
    }
    const std::set<char> kinds(c.kinds.begin(), c.kinds.end());
    const size_t pieceKinds = kinds.size() - kinds.count('g');
    EXPECT_EQ(pieces.size(), pieceKinds) << c.what << ": alike pieces share one surface";
    EXPECT_EQ(boxes.dashCalls, int64_t(pieceKinds)) << c.what;
  }

  // The bar is unbroken: each piece starts where the one before ends.
  auto bar = Segment(kTextLineDash + kTextLineDash + kTextLineDash, Decoration(16, 0));
  bar->DrawText(10, 0, cell, StateAt(0, 0), 0, 0, common::CRect(), 0);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(ScreenBox(*bar->GetGlyphs()[i]).left, 10 + 16 * float(i));

  // A dash that cannot be measured gives pieces of width 0: empty holders.
  boxes.measurable = false;
  auto unmeasured = Segment(kTextLineDash + kTextLineDash, Decoration(17));
  ASSERT_EQ(unmeasured->GetGlyphs().size(), 2u);
  EXPECT_FALSE(unmeasured->GetGlyphs()[0]->HasSprite());
  EXPECT_FALSE(unmeasured->GetGlyphs()[1]->HasSprite());
}

TEST_F(TextSegment, RubyIsCentredAboveAndRevealsOverTheSegment) {
  // Three 10-wide ruby glyphs over two 24-wide glyphs: 9 pixels in.
  CTextDecoration ruby = Decoration(20, 0, 4);
  auto segment = Segment(kFullA + kFullA, Decoration(24), 100, 0, true, "abc", ruby);
  ASSERT_EQ(segment->GetRubyGlyphs().size(), 3u);
  segment->DrawText(50, 40, 24, StateAt(0, 0), 0, 0, common::CRect(), 100);
  segment->DrawRuby(50, 40, StateAt(0, 0), 0, 0, common::CRect(), 100);
  // Its bottom stands the ruby's line spacing above the segment's top.
  EXPECT_EQ(BoxText(ScreenBox(*segment->GetRubyGlyphs()[0])), "(59, 16)-(69, 36)");
  EXPECT_EQ(ScreenBox(*segment->GetRubyGlyphs()[2]).left, 79);
  // The ruby spans the segment's 200 ms: 66.7 ms a character.
  EXPECT_EQ(AlphaOf(*segment->GetRubyGlyphs()[0]), 127);
  EXPECT_EQ(AlphaOf(*segment->GetRubyGlyphs()[1]), 42);
  EXPECT_EQ(AlphaOf(*segment->GetRubyGlyphs()[2]), 0);

  // A ruby longer than its text overhangs both sides.
  auto wide = Segment("a", Decoration(16), 0, 0, true, "abcd", Decoration(20));
  wide->DrawRuby(100, 40, StateAt(0, 0), 0, 0, common::CRect(), 0);
  EXPECT_EQ(ScreenBox(*wide->GetRubyGlyphs()[0]).left, 100 + (8 - 40) / 2);
  EXPECT_EQ(AlphaOf(*wide->GetRubyGlyphs()[3]), 255);
}

TEST(TextClip, TheWindowCropsAndMovesGlyphs) {
  struct SCase {
    const char* what;
    float gx, gy;
    int32_t gw, gh;
    common::CRect clip;
    bool visible;
    float drawX, drawY;
    common::CRect crop;
  };
  const common::CRect window(0, 100, 500, 100);
  const SCase cases[] = {
      {"cut at the top", 10, 90, 8, 24, window, true, 10, 0, {0, 10, 18, 14}},
      {"inside", 10, 120, 8, 24, window, true, 10, 20, {}},
      {"above", 10, 60, 8, 24, window, false, 0, 0, {}},
      {"ends on the top edge", 10, 76, 8, 24, window, false, 0, 0, {}},
      {"below", 10, 200, 8, 24, window, false, 0, 0, {}},
      {"right of it", 500, 120, 8, 24, window, false, 0, 0, {}},
      // The crop may reach past the glyph's own edge (the holder cuts it
      // at its image): its height is the smaller of what lies below the
      // window's top and above its bottom.
      {"cut at the left", -3, 120, 8, 24, window, true, 0, 20, {3, 0, 5, 44}},
      {"wider than the window", -5, 120, 600, 24, window, true, 0, 20, {5, 0, 500, 44}},
      {"taller than the window", 10, 50, 8, 300, window, true, 10, 0, {0, 50, 18, 100}},
      {"no window: whole and unmoved", 10, 90, 8, 24, {0, 100, 0, 100}, true, 10, 90, {0, 100, 0, 100}},
  };
  for (const SCase& c : cases) {
    const partsengine::SGlyphClip got = partsengine::ClipGlyphToArea(c.gx, c.gy, c.gw, c.gh, 0, 0, c.clip);
    EXPECT_EQ(got.visible, c.visible) << c.what;
    if (!c.visible)
      continue;
    EXPECT_EQ(got.drawX, c.drawX) << c.what;
    EXPECT_EQ(got.drawY, c.drawY) << c.what;
    EXPECT_EQ(got.crop, c.crop) << c.what;
  }
  // The window's corner lies at the block offsets.
  const partsengine::SGlyphClip moved = partsengine::ClipGlyphToArea(10, 120, 8, 24, -30, -40, window);
  EXPECT_EQ(moved.drawX, 10 - (0 + 30));
  EXPECT_EQ(moved.drawY, 120 - (100 + 40));
}

TEST_F(TextSegment, ClippedGlyphsShowTheirRowsAndHiddenOnesNeitherDrawNorHit) {
  boxes.heights["a"] = 24;
  auto segment = Segment("aa", Decoration(16));
  const common::CRect window(0, 100, 500, 100);
  // At (10, 90): glyph rows 10 to 23 at the window's top.
  segment->DrawText(10, 90, 24, StateAt(0, 0), 0, 0, window, 0);
  const auto& glyph = *segment->GetGlyphs()[0];
  EXPECT_EQ(BoxText(ScreenBox(glyph)), "(10, 0)-(18, 14)");
  EXPECT_EQ(glyph.GetSprite()->texels[1] - float(glyph.GetArea().position.y), 10.0f);
  EXPECT_TRUE(glyph.GetSprite()->visible);
  EXPECT_TRUE(segment->HitTest(12, 5, false));

  segment->DrawText(10, 40, 24, StateAt(0, 0), 0, 0, window, 0);
  EXPECT_FALSE(glyph.GetSprite()->visible);
  EXPECT_FALSE(glyph.IsVisible());
  EXPECT_FALSE(segment->HitTest(12, 50, false)) << "a glyph outside the window is not hit";
}

TEST_F(TextSegment, HighlightRectanglesLieUnderTheirGlyphs) {
  auto segment = Segment("abcd", Decoration(16, 2), 100);
  segment->AddHighlightElement(partsengine::MakeHighlight(1, 2, 200, 0, 0));
  segment->AddHighlightElement(partsengine::MakeHighlight(2, 1, 0, 0, 200));  // glyph 2 takes the first
  segment->DrawText(30, 20, 16, StateAt(0, 0), 0, 0, common::CRect(), 150);
  const auto& rects = segment->GetHighlightRects();
  ASSERT_EQ(rects.size(), 2u);
  // Glyph and spacing wide, the segment's height, from its top.
  EXPECT_EQ(BoxText(ScreenBox(*rects[0])), "(40, 20)-(50, 36)");
  EXPECT_EQ(BoxText(ScreenBox(*rects[1])), "(50, 20)-(60, 36)");
  EXPECT_EQ(rects[1]->GetTexture()->GetPixelAddress(0, 0)[0], 200) << "red: the first element that covers it";
  EXPECT_EQ(AlphaOf(*rects[0]), AlphaOf(*segment->GetGlyphs()[1])) << "the glyph's fade";

  // Drawn before the glyphs; collected after them.
  partsengine::EngineSpriteList list;
  segment->CollectEngineSprites(list);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[4], rects[0]->GetSprite());

  // Each pass keeps a rectangle of the same look and drops those no longer
  // covered.
  const chipmunk::CSprite* kept = rects[0]->GetSprite().get();
  segment->DrawText(30, 20, 16, StateAt(0, 0), 0, 0, common::CRect(), 1000);
  EXPECT_EQ(rects[0]->GetSprite().get(), kept);
  segment->ClearHighlightElements();
  segment->DrawText(30, 20, 16, StateAt(0, 0), 0, 0, common::CRect(), 1000);
  EXPECT_TRUE(segment->GetHighlightRects().empty());
}

TEST_F(TextSegment, RunawaySpacingAndSizeGiveHighlightsOfBoundedSize) {
  // A saved block can carry any spacing and font size; the rectangles under
  // highlighted glyphs stop at the side limit instead of taking gigabytes.
  auto segment = Segment("ab", Decoration(1 << 20, 1 << 30), 100);
  segment->AddHighlightElement(partsengine::MakeHighlight(0, 2, 10, 20, 30));
  segment->DrawText(0, 0, 16, StateAt(0, 0), 0, 0, common::CRect(), 150);
  const auto& rects = segment->GetHighlightRects();
  ASSERT_EQ(rects.size(), 2u);
  for (const auto& rect : rects) {
    EXPECT_EQ(rect->GetWidth(), partsengine::kMaxHighlightSide);
    EXPECT_EQ(rect->GetHeight(), partsengine::kMaxHighlightSide);
  }
}

TEST_F(TextSegment, HighlightsOfOneLookShareOneSurface) {
  // Forty glyphs under two highlights of bounded but large rectangles: one
  // surface for each look, not one of up to 16 MB for each glyph.
  auto segment = Segment(std::string(40, 'a'), Decoration(1 << 20, 1 << 30), 100);
  segment->AddHighlightElement(partsengine::MakeHighlight(0, 30, 10, 20, 30));
  segment->AddHighlightElement(partsengine::MakeHighlight(30, 10, 40, 50, 60));
  segment->DrawText(0, 0, 16, StateAt(0, 0), 0, 0, common::CRect(), 150);
  const auto& rects = segment->GetHighlightRects();
  ASSERT_EQ(rects.size(), 40u);
  std::set<ISurface*> surfaces;
  for (const auto& rect : rects)
    surfaces.insert(rect->GetTexture().Get());
  EXPECT_EQ(surfaces.size(), 2u);
  EXPECT_EQ(rects[0]->GetTexture()->GetPixelAddress(0, 0)[0], 10);
  EXPECT_EQ(rects[39]->GetTexture()->GetPixelAddress(5, 5)[0], 40);
  EXPECT_EQ(rects[39]->GetWidth(), partsengine::kMaxHighlightSide);
}

TEST_F(TextSegment, SuspendedSegmentsMakeSuspendedHolders) {
  CTextLineSprite segment;
  segment.SuspendTextures();
  int32_t cursor = 0;
  segment.SetText("ab", "c", true, 0, cursor);
  for (const auto* list : {&segment.GetGlyphs(), &segment.GetRubyGlyphs()})
    for (const auto& holder : *list) {
      EXPECT_TRUE(holder->IsTextureSuspended());
      EXPECT_TRUE(holder->GetSprite()->noTexture);
    }
  segment.ResumeTextures();
  EXPECT_FALSE(segment.GetGlyphs()[0]->GetSprite()->noTexture);
  segment.SetMipmap(true);
  EXPECT_TRUE(segment.GetRubyGlyphs()[0]->GetSprite()->mipmap);
}

TEST(TextDecoration, BinaryFormIsTwelveValuesBlueFirst) {
  spriteblockwriter::STextDecorationFields fields{300, 24, {1, 2, 300}, 1.5f, 2.5f, {-4, 5, 6}, -3, 7};
  const spriteblockwriter::Bytes bytes = spriteblockwriter::WriteTextDecoration(fields);
  ASSERT_EQ(bytes.size(), 48u);
  CTextDecoration decoration;
  fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
  ASSERT_TRUE(decoration.Load(reader));
  EXPECT_TRUE(reader.IsAtEnd());
  EXPECT_EQ(decoration.property.fontType, 300);
  EXPECT_EQ(decoration.property.fontSize, 24);
  EXPECT_EQ(decoration.property.color, (common::SColor{1, 2, 255, 255})) << "clamped, alpha 255";
  EXPECT_EQ(decoration.property.weight, 1.5f);
  EXPECT_EQ(decoration.property.edgeWidth, 2.5f);
  EXPECT_EQ(decoration.property.edgeColor, (common::SColor{0, 5, 6, 255}));
  EXPECT_EQ(decoration.charSpacing, -3);
  EXPECT_EQ(decoration.lineSpacing, 7);

  fileimage::CFileImageMaker saved;
  decoration.Save(saved);
  fields.rgb[2] = 255;
  fields.edgeRgb[0] = 0;
  EXPECT_EQ(saved.GetBytes(), spriteblockwriter::WriteTextDecoration(fields));

  // A short read changes nothing.
  for (size_t cut : {size_t(0), size_t(4), size_t(47)}) {
    CTextDecoration kept = Decoration(12, 1, 1);
    fileimage::CFileImageAnalyser shortReader(bytes.data(), cut);
    EXPECT_FALSE(kept.Load(shortReader)) << cut;
    EXPECT_TRUE(kept == Decoration(12, 1, 1)) << cut;
  }
}

TEST(TextDecoration, TheDumpReadsBackAndMissingKeysAreZero) {
  CTextDecoration decoration = Decoration(24, -2, 5);
  decoration.property.fontType = 1;
  decoration.property.color.SetRGB(10, 20, 30);
  decoration.property.weight = 1.5f;
  decoration.property.edgeWidth = 2.0f;
  decoration.property.edgeColor.SetRGB(40, 50, 60);
  std::string text = "D\r\n";
  decoration.Dump("*\t", text);
  EXPECT_EQ(text, ToSJIS("D\r\n*\tフォントタイプ = 1\r\n*\tフォントサイズ = 24\r\n*\tフォント色 = [10, 20, 30]\r\n"
                         "*\tフォント太さ = 1.500000\r\n*\tフォント縁取り = 2.000000\r\n"
                         "*\tフォント縁取り色 = [40, 50, 60]\r\n*\t字間隔 = -2\r\n*\t行間隔 = 5\r\n"));
  const auto reader = partstest::ReadEXText(text);
  ASSERT_TRUE(reader.IsNotNull());
  CTextDecoration read;
  read.ReadEX(common::CEXTreeReader(reader->GetNode("D")));
  EXPECT_TRUE(read == decoration);

  const auto partial = partstest::ReadEXText(ToSJIS("D\r\n*\tフォント色 = [300, -1]\r\n*\t字間隔 = 4\r\n"));
  ASSERT_TRUE(partial.IsNotNull());
  read.ReadEX(common::CEXTreeReader(partial->GetNode("D")));
  EXPECT_EQ(read.property.fontType, 0);
  EXPECT_EQ(read.property.fontSize, 0);
  EXPECT_EQ(read.property.color, (common::SColor{255, 0, 0, 255}));
  EXPECT_EQ(read.property.edgeColor, (common::SColor{0, 0, 0, 255}));
  EXPECT_EQ(read.property.weight, 0.0f);
  EXPECT_EQ(read.charSpacing, 4);
  EXPECT_EQ(read.lineSpacing, 0);
  read.ReadEX(common::CEXTreeReader(nullptr));
  EXPECT_EQ(read.charSpacing, 0) << "no tree: every field 0";
}

}  // namespace
}  // namespace texttest
