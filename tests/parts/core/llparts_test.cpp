// The low-level parts: which state shows, sprite kinds by type code, slots
// outside the four, the save block's slot count by version, and the text
// dump read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/fileimage.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"
#include "parts/core/llparts.h"
#include "parts/core/partsnumber.h"
#include "parts/sprites/rectangledetectionsprite.h"
#include "tests/parts/partstest.h"
#include "tests/support/llpartsblockwriter.h"
#include "tests/support/spriteblockwriter.h"

namespace {

using namespace partsengine;
using llpartsblockwriter::SSlot;

// Each test gets a fresh parts numbered 1 with no collaborators, adopting the reference that new
// hands back.
common::CInterfacePtr<CLLParts> NewLLParts() {
  return common::AdoptInterface(new CLLParts(1, nullptr, nullptr, nullptr, nullptr));
}

// A rectangle detection sprite always holds a sprite: a filled state.
void Fill(CLLParts& parts, int32_t state) { parts.SetSpriteType(kSpriteTypeRectangleDetection, state); }

// With fallback on, an empty state 2 shows 1, and an empty state 3 shows 2 if state 2 is filled,
// else 1; e.g. state 3 requested with only state 2 filled gives 2. With fallback off, the
// requested state stands in every case.
TEST(LLParts, ResolveStateForEveryFillAndFallback) {
  for (bool fallback : {true, false})
    for (bool filled2 : {false, true})
      for (bool filled3 : {false, true}) {
        auto parts = NewLLParts();
        parts->SetFallback(fallback);
        if (filled2)
          Fill(*parts.Get(), 2);
        if (filled3)
          Fill(*parts.Get(), 3);
        for (int32_t requested : {1, 2, 3}) {
          int32_t expected = requested;
          if (fallback && requested == 2 && !filled2)
            expected = 1;
          if (fallback && requested == 3 && !filled3)
            expected = filled2 ? 2 : 1;
          EXPECT_EQ(parts->ResolveState(requested), expected)
              << "fallback " << fallback << " filled " << filled2 << filled3 << " requested " << requested;
        }
      }
  // Neither the normal sprite's emptiness nor a state past the slots
  // resolves anywhere else.
  auto parts = NewLLParts();
  EXPECT_EQ(parts->ResolveState(1), 1);
  // States outside 1..3, such as 7 and −1, resolve to 1.
  EXPECT_EQ(parts->ResolveState(7), 1);
  EXPECT_EQ(parts->ResolveState(-1), 1);
}

TEST(LLParts, TypeCodesMakeTheirKindsAndAKeptTypeKeepsItsSettings) {
  auto parts = NewLLParts();
  // Codes that are not sprite kinds (widget 0, low-level 16, 29 past the count, negatives) make a
  // CG sprite, just as 17, the CG code itself, does.
  for (int32_t code : {0, 16, 29, -1, 17, INT32_MIN}) {
    parts->SetSpriteType(code, 1);
    EXPECT_EQ(parts->GetSpriteType(1), kSpriteTypeCG) << code;
  }
  for (int32_t code = kSpriteTypeLoopCG; code <= kSpriteTypeMovie; ++code) {
    parts->SetSpriteType(code, 2);
    EXPECT_EQ(parts->GetSpriteType(2), code);
  }
  parts->SetSpriteType(kSpriteTypeRectangleDetection, 3);
  auto* detection = static_cast<CRectangleDetectionSprite*>(parts->GetSlot(3).Get());
  detection->SetRectSize(5, 6);
  // Setting the same type again keeps the same object and its 5×6 size; a different type replaces
  // it, so the width reads 0.
  parts->SetSpriteType(kSpriteTypeRectangleDetection, 3);
  EXPECT_EQ(parts->GetSlot(3).Get(), detection);
  EXPECT_EQ(parts->GetSpriteWidth(3), 5);
  parts->SetSpriteType(kSpriteTypeCG, 3);
  EXPECT_EQ(parts->GetSpriteWidth(3), 0);
  // No slot outside 0..3.
  parts->SetSpriteType(kSpriteTypeText, 4);
  // Slot 4 takes nothing and reports type −1; GetSprite outside the slots gives an empty pointer.
  EXPECT_EQ(parts->GetSpriteType(4), -1);
  EXPECT_FALSE(parts->GetSprite(kSpriteTypeText, -2));
}

TEST(LLParts, ASavedBlockHoldsFourSlots) {
  auto parts = NewLLParts();
  Fill(*parts.Get(), 1);
  static_cast<CRectangleDetectionSprite*>(parts->GetSlot(1).Get())->SetRectSize(3, 4);
  fileimage::CFileImageMaker writer;
  // Only slot 1 is filled, yet all four slots are written: the empty ones as CG blocks (code 17)
  // with no name, and slot 1 as a rectangle detection block (23) whose corners span its 3×4 size.
  ASSERT_TRUE(parts->Save(writer));
  const int32_t none[4] = {0, 0, 0, 0};
  const float corners[8] = {0, 0, 3, 0, 0, 4, 3, 4};
  const auto cg = spriteblockwriter::WriteCGSpriteBlock("", 0, none, kPartsDataVersion);
  const std::vector<SSlot> slots = {
      {17, cg}, {23, spriteblockwriter::WriteRectangleDetectionBlock(1, corners, none)}, {17, cg}, {17, cg}};
  // The 1 matches the fallback flag of a new parts; the load test below writes 0 and reads the
  // fallback back as false.
  EXPECT_EQ(writer.GetBytes(), llpartsblockwriter::WriteLLPartsBlock(kPartsDataVersion, 1, slots));
}

TEST(LLParts, TheSlotCountIsAnIntBeforeVersion39AndABoundAlways) {
  const int32_t none[4] = {0, 0, 0, 0};
  const float corners[8] = {0, 0, 8, 0, 0, 9, 8, 9};
  auto detection = [&](int32_t version) {
    (void)version;
    return SSlot{23, spriteblockwriter::WriteRectangleDetectionBlock(1, corners, none)};
  };
  auto cg = [&](int32_t version) { return SSlot{17, spriteblockwriter::WriteCGSpriteBlock("", 0, none, version)}; };
  struct SCase {
    int32_t version;
    std::vector<SSlot> slots;
    int32_t claimed;
    bool loads;
  };
  // Two slots load at versions 38 and 39, and no slots load at 45. Five slots is over the four, −1
  // is no count, and a claim of 3 over two written slots runs short, so all three of these fail.
  const SCase cases[] = {
      {38, {cg(38), detection(38)}, 2, true},
      {39, {cg(39), detection(39)}, 2, true},
      {45, {}, 0, true},
      {45, {cg(45), detection(45), cg(45), cg(45), cg(45)}, 5, false},
      {38, {cg(38), detection(38)}, -1, false},
      {45, {cg(45), detection(45)}, 3, false},  // short
  };
  for (const SCase& c : cases) {
    auto parts = NewLLParts();
    // The claimed count is written apart from the slots actually written, so it can disagree with
    // them.
    const auto bytes = llpartsblockwriter::WriteLLPartsBlock(c.version, 0, c.slots, c.claimed);
    fileimage::CFileImageAnalyser reader(bytes.data(), bytes.size());
    EXPECT_EQ(parts->Load(c.version, reader), c.loads) << c.version << " count " << c.claimed;
    EXPECT_FALSE(parts->GetFallback());
    if (c.loads) {
      // A load that succeeds consumes the block to its last byte; slot 1's detection corners give
      // a width of 8.
      EXPECT_TRUE(reader.IsAtEnd());
      if (!c.slots.empty())
        EXPECT_EQ(parts->GetSpriteWidth(1), 8) << c.version;
    }
  }
}

TEST(LLParts, TheTextDumpReadsBackAndOldNumbersCount) {
  auto parts = NewLLParts();
  Fill(*parts.Get(), 2);
  // The dump is appended under a node header P, so the reader can find it by name.
  std::string text = "P\r\n";
  ASSERT_TRUE(parts->Dump(kDumpNestUnit, text));
  auto reader = partstest::ReadEXText(text);
  ASSERT_TRUE(reader.IsNotNull()) << text;
  auto read = NewLLParts();
  // Cleared first, so the read shows that the dump brings the fallback back.
  read->SetFallback(false);
  ASSERT_TRUE(read->ReadEX(kPartsDataVersion, 4, common::CEXTreeReader(reader->GetNode("P"))));
  EXPECT_TRUE(read->GetFallback());
  EXPECT_EQ(read->GetSpriteType(1), kSpriteTypeCG);
  EXPECT_EQ(read->GetSpriteType(2), kSpriteTypeRectangleDetection);

  // Version 3 numbers: 11 is today's 17, 17 today's 23.
  auto old = partstest::ReadEXText(partstest::ToSJIS(
      "P\r\n*\t通常状態\r\n*\t*\tパーツタイプ = 11\r\n*\tオンカーソル状態\r\n*\t*\tパーツタイプ = 17\r\n"));
  ASSERT_TRUE(old.IsNotNull());
  ASSERT_TRUE(read->ReadEX(kPartsDataVersion, 3, common::CEXTreeReader(old->GetNode("P"))));
  EXPECT_EQ(read->GetSpriteType(1), kSpriteTypeCG);
  EXPECT_EQ(read->GetSpriteType(2), kSpriteTypeRectangleDetection);
  // State 3, absent from the old text, reads as a CG.
  EXPECT_EQ(read->GetSpriteType(3), kSpriteTypeCG);
}

}  // namespace
