// The numeral sprite: its glyph list, which glyphs show, the three glyph
// sources, the setters' rules, the row layout (cut by the area, anchored as
// a whole), the save block of both versions, the dump and the EX form.
#include "parts/sprites/numeralsprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>

#include "base/debugoutput.h"
#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "graphics/sprites/sprite.h"
#include "media/cg/cgmanager.h"
#include "tests/parts/partstest.h"
#include "tests/parts/sprites/spritetestsupport.h"
#include "tests/parts/sprites/texttestsupport.h"
#include "tests/support/glyphboxes.h"

namespace spritestest {
namespace {

using partsengine::CNumeralSprite;
using partstest::ToSJIS;
using texttest::BoxText;
using texttest::ScreenBox;

class NumeralSprite : public CGTest {
protected:
  void SetUp() override {
    CGTest::SetUp();
    // "g0" .. "g11": glyph i is (i + 1) x 4, filled with Marker.
    for (int i = 0; i < 12; ++i)
      archive->Put("g" + std::to_string(i), imagewriters::WriteQNT(MakePicture(i + 1, 4, Marker), true, true));
    archive->Put("strip", imagewriters::WriteQNT(MakePicture(200, 30, Marker), true, true));
    archive->Put("row20", imagewriters::WriteQNT(MakePicture(20, 16, Marker), true, true));
  }

  // Text glyphs of size 20 from glyph boxes: 10 x 20 each (half width).
  static void UseText(CNumeralSprite& numeral) {
    textsurface::CTextSurfaceProperty look;
    look.fontSize = 20;
    numeral.SetTextProperty(look);
  }
  static std::vector<bool> Shown(const CNumeralSprite& numeral) {
    std::vector<bool> shown;
    for (const auto& glyph : numeral.GetGlyphs())
      shown.push_back(glyph->IsVisible());
    return shown;
  }

  glyphboxes::CGlyphBoxes boxes;
  glyphboxes::CUseGlyphBoxes useBoxes{boxes};
};

TEST_F(NumeralSprite, GlyphListsAndWhichGlyphsShow) {
  struct SCase {
    int32_t value;
    int32_t digits;
    bool separators;
    bool padding;
    std::vector<int32_t> glyphs;
    std::vector<bool> shown;
  };
  const SCase cases[] = {
      {0, 0, false, false, {0}, {true}},
      {42, 5, false, false, {0, 0, 0, 4, 2}, {false, false, false, true, true}},
      {42, 5, false, true, {0, 0, 0, 4, 2}, {true, true, true, true, true}},
      {-42, 5, false, false, {10, 0, 0, 0, 4, 2}, {true, true, true, true, true, true}},
      {1000000, 0, true, false, {1, 11, 0, 0, 0, 11, 0, 0, 0}, std::vector<bool>(9, true)},
      {1234, 8, true, false, {0, 0, 11, 0, 0, 1, 11, 2, 3, 4},
       {false, false, false, false, false, true, true, true, true, true}},
      {0, 3, false, false, {0, 0, 0}, {false, false, true}},
      {INT_MIN, 0, false, true, {10, 2, 1, 4, 7, 4, 8, 3, 6, 4, 8}, std::vector<bool>(11, true)},
  };
  for (const SCase& c : cases) {
    CNumeralSprite numeral;
    UseText(numeral);
    numeral.SetSeparators(c.separators);
    numeral.SetZeroPadding(c.padding);
    numeral.SetDigitCount(c.digits);
    numeral.SetValue(c.value);
    EXPECT_EQ(numeral.BuildGlyphList(), c.glyphs) << c.value;
    EXPECT_EQ(Shown(numeral), c.shown) << c.value;
  }

  // 42 in five unpadded digits: the row is five glyphs wide and 4 and 2
  // sit at its right; the hidden zeros are not drawn.
  CNumeralSprite numeral;
  UseText(numeral);
  numeral.SetZeroPadding(false);
  numeral.SetDigitCount(5);
  numeral.SetValue(42);
  EXPECT_EQ(numeral.GetWidth(), 50);
  EXPECT_EQ(numeral.GetHeight(), 20);
  partsengine::SPartsDrawState state = StateAt(0, 0);
  numeral.ApplyDrawState(state);
  EXPECT_EQ(BoxText(ScreenBox(*numeral.GetGlyphs()[3])), "(30, 0)-(40, 20)");
  EXPECT_FALSE(numeral.GetGlyphs()[0]->GetSprite()->visible);
  EXPECT_TRUE(numeral.HitTest(45, 5, StateAt(0, 0), false));
}

TEST_F(NumeralSprite, GlyphsComeFromNamedCGsCutCGsOrText) {
  // Type 0: each glyph loads the name formatted with its index, the minus
  // sign 10 and the separator 11.
  CNumeralSprite named;
  named.SetCGName("g%d");
  named.SetSeparators(true);
  named.SetValue(-1000);
  std::vector<int32_t> widths;
  for (const auto& glyph : named.GetGlyphs())
    widths.push_back(glyph->GetWidth());
  EXPECT_EQ(widths, (std::vector<int32_t>{11, 2, 12, 1, 1, 1}));
  EXPECT_EQ(named.GetRowHeight(), 4);
  // A name naming no CG leaves empty glyphs.
  named.SetCGName("none%d");
  EXPECT_EQ(named.GetGlyphs().size(), 6u);
  EXPECT_EQ(named.GetRowWidth(), 0);

  // Type 1: glyph 2 cut from x 22, 10 wide, the image's full height.
  CNumeralSprite cut;
  cut.SetCGNameWithWidths("strip", {10, 12, 10, 10, 10, 10, 10, 10, 10, 10, 8, 8});
  cut.SetValue(2);
  const partsengine::CSpriteSurface& glyph = *cut.GetGlyphs()[0];
  EXPECT_EQ(glyph.GetWidth(), 10);
  EXPECT_EQ(glyph.GetHeight(), 30);
  EXPECT_EQ(PixelOf(glyph.GetTexture().Get(), 0, 5), Marker(22, 5));
  cut.SetCGNameWithWidths("strip", std::vector<int32_t>(14, 7));
  EXPECT_EQ(cut.GetWidths(), std::vector<int32_t>(12, 7));
  cut.SetCGNameWithWidths("strip", {1, 2, 3});
  EXPECT_EQ(cut.GetWidths(), (std::vector<int32_t>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  cut.SetValue(5);
  EXPECT_EQ(cut.GetRowWidth(), 0) << "a glyph of width 0 is empty";

  // Type 2: half- and full-width texts.
  CNumeralSprite text;
  UseText(text);
  text.SetValue(-7);
  EXPECT_EQ(text.GetRowWidth(), 20);
  text.SetFullWidth(true);
  EXPECT_EQ(text.GetRowWidth(), 40);
  const std::string expected[] = {"\x81\x7C", "\x82\x56"};
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(text.GetGlyphs()[i]->GetTexture()->GetPixelAddress(0, 0)[0], uint8_t(expected[i].back()));
}

// Widths come from scripts, saves and EX data.  A glyph of a negative width,
// or one that reaches out of the CG, is cut to the CG as the list comes in,
// with one debug line each; a list inside the CG stays as given.  Every
// glyph is then cut from within the 20 x 16 CG.
TEST_F(NumeralSprite, AWidthListIsCutToItsCGWithALineForEachGlyphOutside) {
  constexpr int32_t kHuge = 2686975, kFarLeft = -16777216;
  struct SCase {
    const char* what;
    const char* name;
    std::vector<int32_t> given;
    std::vector<int32_t> kept;      // the first widths kept, the rest 0
    std::vector<int32_t> reported;  // the glyph numbers of the lines
  };
  const SCase cases[] = {
      {"inside", "row20", {3, 4, 5, 2}, {3, 4, 5, 2}, {}},
      {"up to the edge", "row20", {10, 10, 0}, {10, 10}, {}},
      {"none", "row20", {}, {}, {}},
      {"one past the edge", "row20", {10, 11, 1}, {10, 10}, {1, 2}},
      {"huge", "row20", {kHuge, 5}, {20}, {0, 1}},
      {"far left, then huge", "row20", {kFarLeft, kHuge, 4}, {0, 20}, {0, 1, 2}},
      {"negative in the middle", "row20", {5, -3, 4}, {5, 0, 4}, {1}},
      {"every width extreme", "row20", {INT_MIN, INT_MAX, INT_MIN, INT_MAX}, {0, 20}, {0, 1, 2, 3}},
      {"no such CG: negatives only", "none", {-5, kHuge}, {0, kHuge}, {0}},
  };
  for (const SCase& c : cases) {
    std::vector<int32_t> kept = c.kept;
    kept.resize(12, 0);
    CNumeralSprite numeral;
    numeral.SetSeparators(true);
    numeral.SetValue(-1234567890);  // every glyph: the digits, the minus sign and the separator
    CDebugOutputCapture capture;
    numeral.SetCGNameWithWidths(c.name, c.given);
    EXPECT_EQ(numeral.GetWidths(), kept) << c.what;
    const std::vector<std::string> lines = capture.Lines();
    ASSERT_EQ(lines.size(), c.reported.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_NE(lines[i].find(ToSJIS("番号：") + std::to_string(c.reported[i]) + " "), std::string::npos)
          << c.what << ": " << lines[i];

    const std::vector<int32_t> entries = numeral.BuildGlyphList();
    ASSERT_EQ(numeral.GetGlyphs().size(), entries.size()) << c.what;
    int32_t row = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const partsengine::CSpriteSurface& glyph = *numeral.GetGlyphs()[i];
      const size_t index = static_cast<size_t>(entries[i]);
      const int32_t width = std::string(c.name) == "row20" ? kept[index] : 0;
      EXPECT_EQ(glyph.GetWidth(), width) << c.what << ", glyph " << index;
      if (width > 0 && glyph.GetTexture().IsNotNull()) {
        int32_t x = 0;
        for (size_t k = 0; k < index; ++k)
          x += kept[k];
        EXPECT_EQ(PixelOf(glyph.GetTexture().Get(), 0, 0), Marker(x, 0)) << c.what << ", glyph " << index;
      }
      row += glyph.GetWidth();
    }
    EXPECT_EQ(numeral.GetRowWidth(), row) << c.what;
  }

  // The same list again changes nothing and says nothing more.
  CNumeralSprite numeral;
  numeral.SetValue(1);
  numeral.SetCGNameWithWidths("row20", {kFarLeft, kHuge});
  const partsengine::CSpriteSurface* holder = numeral.GetGlyphs()[0].get();
  CDebugOutputCapture capture;
  numeral.SetCGNameWithWidths("row20", {kFarLeft, kHuge});
  EXPECT_TRUE(capture.Lines().empty());
  EXPECT_EQ(numeral.GetGlyphs()[0].get(), holder) << "no rebuild";
  EXPECT_EQ(numeral.GetWidths()[1], 20);
}

// A save block or EX data with such widths loads cut to the CG; the block
// saved from it loads back unchanged and without a line.
TEST_F(NumeralSprite, WidthsOutsideTheCGLoadCutFromSavesAndEX) {
  const std::vector<int32_t> kept = {0, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  CNumeralSprite sane;
  sane.SetCGNameWithWidths("row20", {1, 2, 3});
  fileimage::CFileImageMaker saved;
  sane.Save(saved);
  // "row20\0", the display type byte and the count come before the widths.
  Bytes block = saved.GetBytes();
  const int32_t bad[3] = {-16777216, 2686975, 4};
  for (size_t i = 0; i < 3; ++i)
    for (size_t b = 0; b < 4; ++b)
      block[6 + 1 + 4 + 4 * i + b] = static_cast<uint8_t>(static_cast<uint32_t>(bad[i]) >> (8 * b));
  CNumeralSprite loaded;
  {
    CDebugOutputCapture capture;
    fileimage::CFileImageAnalyser reader(block.data(), block.size());
    ASSERT_TRUE(loaded.Load(45, reader, false));
    EXPECT_EQ(loaded.GetWidths(), kept);
    EXPECT_EQ(capture.Lines().size(), 3u);
  }
  fileimage::CFileImageMaker again;
  loaded.Save(again);
  CNumeralSprite reloaded;
  CDebugOutputCapture capture;
  fileimage::CFileImageAnalyser reader(again.GetData(), again.GetSize());
  ASSERT_TRUE(reloaded.Load(45, reader, false));
  EXPECT_EQ(reloaded.GetWidths(), kept);
  EXPECT_TRUE(capture.Lines().empty());

  const auto tree = partstest::ReadEXText(
      ToSJIS("N\r\n*\tＣＧ名 = \"row20\"\r\n*\t表示タイプ = 1\r\n*\t幅リスト = [-16777216, 2686975, 4]\r\n"));
  ASSERT_TRUE(tree.IsNotNull());
  CNumeralSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("N")), false));
  EXPECT_EQ(read.GetWidths(), kept);
  EXPECT_EQ(capture.Lines().size(), 3u);
}

TEST_F(NumeralSprite, SettersRebuildOnChangeAndSetValueAlways) {
  CNumeralSprite numeral;
  UseText(numeral);
  numeral.SetValue(5);
  struct SCase {
    const char* what;
    std::function<void(CNumeralSprite&)> change;
    bool rebuilt;
  };
  const SCase cases[] = {
      {"the same value", [](CNumeralSprite& n) { n.SetValue(5); }, true},
      {"the same look", [](CNumeralSprite& n) { UseText(n); }, false},
      {"display type 3", [](CNumeralSprite& n) { n.SetDisplayType(3); }, false},
      {"the same type", [](CNumeralSprite& n) { n.SetDisplayType(2); }, false},
      {"the same flags", [](CNumeralSprite& n) { n.SetSeparators(false), n.SetZeroPadding(true), n.SetFullWidth(false); },
       false},
      {"spacing", [](CNumeralSprite& n) { n.SetSpacing(1); }, true},
      {"digit count", [](CNumeralSprite& n) { n.SetDigitCount(5); }, true},
      {"an area", [](CNumeralSprite& n) { n.SetSurfaceArea(0, 0, 5, 5); }, false},
  };
  for (const SCase& c : cases) {
    const int64_t before = boxes.textCalls;
    c.change(numeral);
    EXPECT_EQ(boxes.textCalls != before, c.rebuilt) << c.what;
  }
  EXPECT_EQ(numeral.GetDisplayType(), 2);
  // Below 1 stores 0.
  numeral.SetDigitCount(-3);
  EXPECT_EQ(numeral.GetDigitCount(), 0);
  EXPECT_EQ(numeral.GetGlyphs().size(), 1u);
  // A huge digit count builds a bounded row.
  numeral.SetDigitCount(INT_MAX);
  EXPECT_EQ(numeral.GetGlyphs().size(), size_t(CNumeralSprite::kMaxBuiltDigits));
}

// SetValue keeps the holders of glyphs it shows again: the row must come out
// as a numeral given only the last value builds it, whatever came before.
TEST_F(NumeralSprite, ValuesInTurnShowWhatTheLastValueAloneShows) {
  struct SSetup {
    const char* what;
    std::function<void(CNumeralSprite&)> set;
  };
  const SSetup setups[] = {
      {"CGs", [](CNumeralSprite& n) { n.SetCGName("g%d"); }},
      {"CGs, padded with separators",
       [](CNumeralSprite& n) { n.SetCGName("g%d"), n.SetDigitCount(8), n.SetSeparators(true); }},
      {"text", [](CNumeralSprite& n) { UseText(n); }},
      {"text, no padding", [](CNumeralSprite& n) { UseText(n), n.SetDigitCount(6), n.SetZeroPadding(false); }},
  };
  const int32_t values[] = {1234567890, 907, -907, 0, 111111, INT_MIN, 42, 42, 1000000};
  auto records = [](const CNumeralSprite& n) {
    std::vector<const chipmunk::CSprite*> out;
    for (const auto& glyph : n.GetGlyphs())
      out.push_back(glyph->GetSprite().get());
    std::sort(out.begin(), out.end());  // holders of one glyph are alike
    return out;
  };
  for (const SSetup& setup : setups) {
    CNumeralSprite numeral;
    setup.set(numeral);
    for (int32_t value : values) {
      const std::vector<const chipmunk::CSprite*> before = records(numeral);
      numeral.SetValue(value);
      CNumeralSprite fresh;
      setup.set(fresh);
      fresh.SetValue(value);
      const std::string what = std::string(setup.what) + ", " + std::to_string(value);
      ASSERT_EQ(numeral.GetGlyphs().size(), fresh.GetGlyphs().size()) << what;
      EXPECT_EQ(numeral.GetRowWidth(), fresh.GetRowWidth()) << what;
      EXPECT_EQ(numeral.GetRowHeight(), fresh.GetRowHeight()) << what;
      EXPECT_EQ(Shown(numeral), Shown(fresh)) << what;
      for (size_t i = 0; i < fresh.GetGlyphs().size(); ++i) {
        const auto& glyph = *numeral.GetGlyphs()[i];
        EXPECT_EQ(glyph.GetTexture().Get(), fresh.GetGlyphs()[i]->GetTexture().Get()) << what << ", glyph " << i;
        EXPECT_EQ(glyph.GetWidth(), fresh.GetGlyphs()[i]->GetWidth()) << what << ", glyph " << i;
        EXPECT_EQ(glyph.GetSprite()->visible, fresh.GetGlyphs()[i]->GetSprite()->visible) << what << ", glyph " << i;
      }
      if (value == 42 && before.size() == numeral.GetGlyphs().size())
        EXPECT_EQ(records(numeral), before) << what << ": the same value keeps every holder";
    }
  }

  // A new CG name starts afresh: no holder of the old glyphs is shown.
  CNumeralSprite numeral;
  numeral.SetCGName("g%d");
  numeral.SetValue(12);
  numeral.SetValue(21);
  std::vector<std::shared_ptr<chipmunk::CSprite>> old;  // held: no new record takes an old address
  for (const auto& glyph : numeral.GetGlyphs())
    old.push_back(glyph->GetSprite());
  numeral.SetCGName("g%d ");
  EXPECT_EQ(numeral.GetRowWidth(), 0) << "no such CGs";
  numeral.SetCGName("g%d");
  ASSERT_EQ(numeral.GetGlyphs().size(), 2u);
  for (const auto& glyph : numeral.GetGlyphs())
    EXPECT_EQ(std::count(old.begin(), old.end(), glyph->GetSprite()), 0);
}

// Named glyphs always show what a load of their name answers now: a new
// value may keep the CGs it found, but only while the CG cache still holds
// them, and a new name or a new manager finds its CGs afresh.
TEST_F(NumeralSprite, NamedGlyphsShowWhatTheirNamesLoadNow) {
  CNumeralSprite numeral;
  auto expectLoads = [&](const std::string& what, const std::vector<std::string>& names) {
    ASSERT_EQ(numeral.GetGlyphs().size(), names.size()) << what;
    for (size_t i = 0; i < names.size(); ++i) {
      const common::CInterfacePtr<ISurface> loaded = cgmanager::LoadCGSurface(names[i]);
      ASSERT_TRUE(loaded.IsNotNull()) << what;
      EXPECT_EQ(numeral.GetGlyphs()[i]->GetSprite()->surface.Get(), loaded.Get()) << what << ", glyph " << i;
      EXPECT_EQ(numeral.GetGlyphs()[i]->GetWidth(), loaded->GetWidth()) << what << ", glyph " << i;
    }
  };
  auto surfaceOf = [&](size_t i) { return numeral.GetGlyphs().at(i)->GetSprite()->surface.Get(); };

  numeral.SetCGName("g%d");
  numeral.SetValue(10);
  expectLoads("first value", {"g1", "g0"});
  const ISurface* one = surfaceOf(0);
  numeral.SetValue(11);
  expectLoads("a new value", {"g1", "g1"});
  EXPECT_EQ(surfaceOf(1), one) << "the cached CG is shown again";

  // A cache that holds the strip alone: loading it evicts every glyph CG.
  const uint64_t stripSize = cgmanager::CCGCache::SizeOf(*cgmanager::LoadCGSurface("strip").Get());
  cgmanager::GetCGManager()->SetCacheBudget(stripSize);
  ASSERT_TRUE(cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr));
  numeral.SetValue(10);
  expectLoads("a new manager", {"g1", "g0"});
  EXPECT_NE(surfaceOf(0), one);
  one = surfaceOf(0);
  ASSERT_TRUE(cgmanager::LoadCGSurface("strip").IsNotNull());
  numeral.SetValue(10);
  expectLoads("evicted", {"g1", "g0"});
  EXPECT_NE(surfaceOf(0), one) << "decoded anew";

  // Other pictures under the same names, then another name.
  archive->Put("g1", imagewriters::WriteQNT(MakePicture(9, 5, Marker), true, true));
  ASSERT_TRUE(cgmanager::GetCGManager()->Init(archive.Get(), false, nullptr));
  numeral.SetValue(10);
  expectLoads("a changed archive", {"g1", "g0"});
  EXPECT_EQ(numeral.GetRowWidth(), 9 + 1);
  for (int i = 0; i < 12; ++i)
    archive->Put("h" + std::to_string(i), imagewriters::WriteQNT(MakePicture(20 - i, 6, Marker), true, true));
  numeral.SetCGName("h%d");
  expectLoads("another name", {"h1", "h0"});
  numeral.SetValue(-3);
  expectLoads("another value", {"h10", "h3"});
}

TEST_F(NumeralSprite, TheRowIsCutByTheAreaAndAnchoredWhole) {
  // Ten 10-wide glyphs 2 apart: glyph k at 12 k.
  CNumeralSprite numeral;
  UseText(numeral);
  numeral.SetSpacing(2);
  numeral.SetValue(1234567890);
  EXPECT_EQ(numeral.GetRowWidth(), 118);
  numeral.SetSurfaceArea(0, 0, 50, 0);
  EXPECT_EQ(numeral.GetWidth(), 50);
  partsengine::SPartsDrawState state = StateAt(0, 0);
  numeral.ApplyDrawState(state);
  const auto& glyphs = numeral.GetGlyphs();
  EXPECT_EQ(BoxText(ScreenBox(*glyphs[3])), "(36, 0)-(46, 20)");
  EXPECT_EQ(BoxText(ScreenBox(*glyphs[4])), "(48, 0)-(50, 20)") << "the glyph over x = 50 is cut";
  EXPECT_TRUE(glyphs[4]->GetSprite()->visible);
  for (size_t k = 5; k < glyphs.size(); ++k)
    EXPECT_FALSE(glyphs[k]->GetSprite()->visible) << k;

  // Origin mode 9: the row's bottom-right corner at the parts position.
  numeral.SetSurfaceArea(0, 0, 0, 0);
  state = StateAt(200, 100);
  state.originMode = 9;
  numeral.ApplyDrawState(state);
  EXPECT_EQ(BoxText(ScreenBox(*glyphs[0])), "(82, 80)-(92, 100)");
  EXPECT_EQ(BoxText(ScreenBox(*glyphs[9])), "(190, 80)-(200, 100)");
}

TEST_F(NumeralSprite, SaveBlockDumpAndEX) {
  CNumeralSprite numeral;
  numeral.SetCGNameWithWidths("strip", {10, 12, 10});
  numeral.SetValue(-1234);
  numeral.SetSeparators(true);
  numeral.SetSpacing(3);
  numeral.SetDigitCount(6);
  numeral.SetZeroPadding(false);
  numeral.SetSurfaceArea(1, 2, 3, 4);
  fileimage::CFileImageMaker saved;
  numeral.Save(saved);
  const Bytes bytes = saved.GetBytes();

  // Version 38 wrote the display type as four bytes.
  Bytes old(bytes.begin(), bytes.begin() + 7);
  old.insert(old.end(), {0, 0, 0});
  old.insert(old.end(), bytes.begin() + 7, bytes.end());
  for (const auto& [version, block] : {std::pair{45, bytes}, std::pair{38, old}}) {
    CNumeralSprite loaded;
    fileimage::CFileImageAnalyser reader(block.data(), block.size());
    ASSERT_TRUE(loaded.Load(version, reader, false)) << version;
    EXPECT_TRUE(reader.IsAtEnd()) << version;
    fileimage::CFileImageMaker again;
    loaded.Save(again);
    EXPECT_EQ(again.GetBytes(), bytes) << version;
    EXPECT_EQ(loaded.BuildGlyphList(), numeral.BuildGlyphList()) << version;
  }
  // Display type 3 fails; a width count the data cannot back fails at the
  // end of the data; short blocks fail.
  Bytes three = bytes;
  three[6] = 3;
  Bytes claimed = bytes;
  claimed[7] = claimed[8] = claimed[9] = 0xFF, claimed[10] = 0x7F;
  for (const Bytes& bad : {three, claimed, Bytes(bytes.begin(), bytes.end() - 1)}) {
    CNumeralSprite loaded;
    fileimage::CFileImageAnalyser reader(bad.data(), bad.size());
    EXPECT_FALSE(loaded.Load(45, reader, false));
  }

  std::string dump = "N\r\n";
  ASSERT_TRUE(numeral.Dump("*\t", dump));
  EXPECT_EQ(dump, ToSJIS("N\r\n*\tＣＧ名 = \"strip\"\r\n*\t表示タイプ = 1\r\n"
                         "*\t幅リスト = [10, 12, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, ]\r\n"
                         "*\t数値 = -1234\r\n*\tコンマ表示 = 1\r\n*\t字間隔 = 3\r\n*\tフォントタイプ = 0\r\n"
                         "*\tフォントサイズ = 16\r\n*\tフォント色 = [255, 255, 255]\r\n*\tフォント太さ = 0.000000\r\n"
                         "*\tフォント縁取り = 0.000000\r\n*\tフォント縁取り色 = [0, 0, 0]\r\n*\t全角 = 0\r\n"
                         "*\t桁数 = 6\r\n*\tゼロパディング = 0\r\n*\tサーフェイスエリア = [1, 2, 3, 4]\r\n"));
  const auto tree = partstest::ReadEXText(dump);
  ASSERT_TRUE(tree.IsNotNull());
  CNumeralSprite read;
  ASSERT_TRUE(read.ReadEX(45, common::CEXTreeReader(tree->GetNode("N")), false));
  fileimage::CFileImageMaker readBytes;
  read.Save(readBytes);
  EXPECT_EQ(readBytes.GetBytes(), bytes);

  // Without "ゼロパディング" padding is off; type 2 without a size has 0.
  const auto sparse = partstest::ReadEXText(ToSJIS("N\r\n*\t表示タイプ = 2\r\n*\t数値 = 7\r\n"));
  ASSERT_TRUE(sparse.IsNotNull());
  CNumeralSprite bare;
  ASSERT_TRUE(bare.ReadEX(45, common::CEXTreeReader(sparse->GetNode("N")), false));
  EXPECT_FALSE(bare.GetZeroPadding());
  EXPECT_EQ(bare.GetDisplayType(), 2);
  EXPECT_EQ(bare.GetTextProperty().fontSize, 0);
  EXPECT_EQ(bare.GetValue(), 7);
}

}  // namespace
}  // namespace spritestest
