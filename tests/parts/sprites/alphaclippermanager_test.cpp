// The alpha-clipper registry: use counts, entries that stay, and its block.
#include "parts/sprites/alphaclippermanager.h"

#include <gtest/gtest.h>

#include <map>

#include "base/fileimage.h"
#include "tests/support/spriteblockwriter.h"

namespace partsengine {
namespace {

// Reads the registry back through its own Save block, which holds an int32 count followed by that
// many (number, uses) int32 pairs. The final IsAtEnd check fails the caller's test if Save writes
// anything after the last pair.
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

// AddClipper ignores 0 and -3, so only 5 appears, with two uses.
TEST(AlphaClipperManager, CountsUsesAndKeepsEntries) {
  CAlphaClipperManager registry;
  registry.AddClipper(5);
  registry.AddClipper(5);
  registry.AddClipper(0);
  registry.AddClipper(-3);
  EXPECT_EQ(Entries(registry), (std::map<int32_t, int32_t>{{5, 2}}));
  registry.ReleaseClipper(5);
  // One release of 5 lowers its count from 2 to 1.
  EXPECT_EQ(registry.GetUseCount(5), 1);
  // A parts changes its clipper from 5 to 7.
  registry.ReleaseClipper(5);
  registry.AddClipper(7);
  registry.ReleaseClipper(9);  // never registered
  registry.ReleaseClipper(0);
  // Releasing 9, which was never added, and releasing 0 leave the map unchanged, while 5 drops to
  // zero uses and stays listed.
  EXPECT_EQ(Entries(registry), (std::map<int32_t, int32_t>{{5, 0}, {7, 1}}));
  EXPECT_TRUE(registry.HasEntry(5)) << "a count of 0 keeps its entry";
  EXPECT_FALSE(registry.HasEntry(9));
  registry.ReleaseClipper(5);
  // The count has no floor at zero, so a release at zero gives -1.
  EXPECT_EQ(registry.GetUseCount(5), -1);
}

TEST(AlphaClipperManager, LoadReadsWhatIsThere) {
  struct SCase {
    const char* what;
    spriteblockwriter::Bytes block;
    bool loads;
    std::map<int32_t, int32_t> entries;
    size_t consumed;
  };
  using spriteblockwriter::WriteAlphaClipperBlock;
  // The consumed sizes are 4 bytes for the count plus 8 per pair read. "two entries" gives 4 + 16
  // = 20, and the duplicate case reads all three pairs, 4 + 24 = 28, even though its second 5 is
  // dropped. "overclaimed" reads the count and one pair, 12, before it fails, and a 2-byte block
  // cannot hold a count, so it reads nothing.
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
    // No expected map contains 99, even for the failing loads, so Load drops what the registry
    // held before it reads.
    registry.AddClipper(99);
    fileimage::CFileImageAnalyser reader(c.block.data(), c.block.size());
    EXPECT_EQ(registry.Load(reader), c.loads) << c.what;
    EXPECT_EQ(Entries(registry), c.entries) << c.what;
    // The bytes consumed are the block size less what the reader still holds.
    EXPECT_EQ(c.block.size() - reader.GetRemaining(), c.consumed) << c.what;
  }
}

}  // namespace
}  // namespace partsengine
