// The alpha-clipper registry: use counts, entries that stay, and its block.
#include "parts/core/alphaclippermanager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "base/fileimage.h"
#include "tests/support/spriteblockwriter.h"

namespace partsengine {
namespace {

// Decodes what Save writes: an int32 count, then that many (number, uses) int32 pairs. It also
// checks that the reader ends exactly at the block's end, so a short block or trailing bytes fail
// the test. Because the result is a map keyed by number, a number saved twice would collapse into
// one entry here.
std::map<int32_t, int32_t> Entries(const CAlphaClipperManager& registry) {
  fileimage::CFileImageMaker saved;
  EXPECT_TRUE(registry.Save(saved));
  fileimage::CFileImageAnalyser reader(saved.GetData(), saved.GetSize());
  int32_t count = 0;
  EXPECT_TRUE(reader.ReadInt32(count));
  std::map<int32_t, int32_t> entries;
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0, uses = 0;
    EXPECT_TRUE(reader.ReadInt32(number) && reader.ReadInt32(uses));
    entries[number] = uses;
  }
  EXPECT_TRUE(reader.IsAtEnd());
  return entries;
}

TEST(AlphaClipperManager, CountsUsesAndKeepsEntries) {
  CAlphaClipperManager registry;
  registry.AddClipper(5);
  registry.AddClipper(5);
  // Numbers 0 and -3 get no entry, as the first check shows: only 5 is listed, with its two uses.
  registry.AddClipper(0);
  registry.AddClipper(-3);
  EXPECT_EQ(Entries(registry), (std::map<int32_t, int32_t>{{5, 2}}));
  registry.ReleaseClipper(5);
  EXPECT_EQ(registry.GetUseCount(5), 1);
  // A parts changes its clipper from 5 to 7.
  registry.ReleaseClipper(5);
  registry.AddClipper(7);
  // Releasing a number with no entry, here 9 and then 0, creates nothing and leaves the other
  // counts alone.
  registry.ReleaseClipper(9);  // never registered
  registry.ReleaseClipper(0);
  EXPECT_EQ(Entries(registry), (std::map<int32_t, int32_t>{{5, 0}, {7, 1}}));
  EXPECT_TRUE(registry.HasEntry(5)) << "a count of 0 keeps its entry";
  EXPECT_FALSE(registry.HasEntry(9));
  // A further release of 5, whose count is already 0, makes GetUseCount answer -1.
  registry.ReleaseClipper(5);
  EXPECT_EQ(registry.GetUseCount(5), -1);
}

// Each case's block is laid out as a 4-byte count followed by 8 bytes per pair. So "consumed" is 4
// + 8 × pairs read: two pairs give 20, three give 28, and the overclaimed block gives 12 because
// only one pair is there. A 2-byte block cannot hold a count, so nothing is read.
TEST(AlphaClipperManager, LoadReadsWhatIsThere) {
  struct SCase {
    const char* what;
    spriteblockwriter::Bytes block;
    bool loads;
    std::map<int32_t, int32_t> entries;
    size_t consumed;
  };
  using spriteblockwriter::WriteAlphaClipperBlock;
  const SCase cases[] = {
      {"two entries", WriteAlphaClipperBlock({{5, 2}, {7, 0}}), true, {{5, 2}, {7, 0}}, 20},
      {"empty", WriteAlphaClipperBlock({}), true, {}, 4},
      {"count -1 reads only the count", WriteAlphaClipperBlock({{5, 2}}, -1), true, {}, 4},
      {"the first pair of a number wins", WriteAlphaClipperBlock({{5, 2}, {5, 9}, {6, 1}}), true, {{5, 2}, {6, 1}},
       28},
      // A count far beyond the data fails at the first missing pair and keeps
      // what it read, without reserving for the count.
      {"overclaimed", WriteAlphaClipperBlock({{5, 2}}, 0x7FFFFFFF), false, {{5, 2}}, 12},
      {"no count", {1, 2}, false, {}, 0},
  };
  for (const SCase& c : cases) {
    CAlphaClipperManager registry;
    // Entry 99 is never expected afterwards, so Load drops earlier entries even when it fails, as
    // in the "overclaimed" and "no count" cases.
    registry.AddClipper(99);
    fileimage::CFileImageAnalyser reader(c.block.data(), c.block.size());
    EXPECT_EQ(registry.Load(reader), c.loads) << c.what;
    EXPECT_EQ(Entries(registry), c.entries) << c.what;
    // The bytes read are the block size minus what the reader has left.
    EXPECT_EQ(c.block.size() - reader.GetRemaining(), c.consumed) << c.what;
  }
}

TEST(AlphaClipperManager, TheBlockListsEntriesInNumberOrder) {
  // However the entries came (uses in any order, or a block loaded in
  // another order), the same registry saves the same bytes.
  std::vector<std::pair<int32_t, int32_t>> sorted;
  // Numbers are 37, 74 … 1480 with use counts cycling through 1, 2, 0 (number % 3), so some
  // entries carry zero uses.
  for (int32_t number = 1; number <= 40; ++number)
    sorted.emplace_back(number * 37, number % 3);
  // The list is reversed and then rotated by 13, so it is neither ascending nor descending.
  std::vector<std::pair<int32_t, int32_t>> shuffled(sorted.rbegin(), sorted.rend());
  std::rotate(shuffled.begin(), shuffled.begin() + 13, shuffled.end());
  const spriteblockwriter::Bytes expected = spriteblockwriter::WriteAlphaClipperBlock(sorted);
  for (const auto& block : {expected, spriteblockwriter::WriteAlphaClipperBlock(shuffled)}) {
    CAlphaClipperManager registry;
    fileimage::CFileImageAnalyser reader(block.data(), block.size());
    ASSERT_TRUE(registry.Load(reader));
    fileimage::CFileImageMaker saved;
    ASSERT_TRUE(registry.Save(saved));
    // Both the sorted and the shuffled block save exactly the sorted block.
    EXPECT_EQ(saved.GetBytes(), expected);
  }
  // Each number is added second + 1 times, because i runs from 0 to second inclusive. For example,
  // 37 (1 % 3 = 1) is added twice, so the expected counts below are each one higher than in
  // sorted.
  CAlphaClipperManager used;
  for (auto it = shuffled.begin(); it != shuffled.end(); ++it)
    for (int32_t i = 0; i <= it->second; ++i)
      used.AddClipper(it->first);
  fileimage::CFileImageMaker saved;
  ASSERT_TRUE(used.Save(saved));
  std::vector<std::pair<int32_t, int32_t>> counted = sorted;
  for (auto& entry : counted)
    ++entry.second;
  EXPECT_EQ(saved.GetBytes(), spriteblockwriter::WriteAlphaClipperBlock(counted));
}

}  // namespace
}  // namespace partsengine
