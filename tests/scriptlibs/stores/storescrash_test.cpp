// A process killed while it writes the per-game stores leaves every store
// file whole and loadable: the previous generation or the new one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>

#include <string>

#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/stores/passregister.h"
#include "tests/support/buildpaths.h"
#include "tests/support/gameprocess.h"
#include "tests/support/storecrash.h"
#include "tests/support/tempfolder.h"

namespace {

using namespace storecrash;

// The generation a whole store file holds; 0 when it is not whole.
int32_t GenerationOf(const commonsystemdata::PropertyMap& properties) {
  // A whole property file holds exactly kProperties entries; any other count gives 0.
  if (properties.size() != size_t(kProperties))
    return 0;
  // The generation is read back from property 0 by integer division by 7919, then every key must
  // hold Value(generation, i); a single mismatch or missing key gives 0.
  const int32_t generation = properties.at(PropertyKey(0)).intValue / 7919;
  for (int32_t i = 0; i < kProperties; ++i) {
    const auto entry = properties.find(PropertyKey(i));
    if (entry == properties.end() || entry->second.intValue != Value(generation, i))
      return 0;
  }
  return generation;
}

// The register must hold exactly kNumbers numbers and no texts; only the first and last numbers
// are checked against the generation.
int32_t GenerationOf(const passregister::SRegisterSets& sets) {
  if (sets.numbers.size() != size_t(kNumbers) || !sets.texts.empty())
    return 0;
  const int32_t generation = *sets.numbers.begin() / 7919;
  return *sets.numbers.rbegin() == Value(generation, kNumbers - 1) ? generation : 0;
}

// A record named "generation" whose two values agree names the generation; with generation 3,
// messages marked by generations 1, 2 and 3 must all read as read.
int32_t GenerationOf(const msgskip::CMsgSkip& skip) {
  const auto record = skip.Records().find("generation");
  if (record == skip.Records().end() || record->second.first != record->second.second)
    return 0;
  const int32_t generation = record->second.first;
  // Each generation keeps the flags it loaded and marks one more.
  for (int32_t g = 1; g <= generation; ++g)
    if (!skip.IsRead(MarkedMessage(g)))
      return 0;
  return generation;
}

// Reads ints in order: the first gives the generation, the next kValues - 1 must each match Value,
// and one more successful read means the file is too long, which gives 0.
int32_t GenerationOf(vsfile::CVSFile& values) {
  int32_t first = 0;
  if (!values.ReadInt(first))
    return 0;
  const int32_t generation = first / 7919;
  for (int32_t i = 1; i < kValues; ++i) {
    int32_t value = 0;
    if (!values.ReadInt(value) || value != Value(generation, i))
      return 0;
  }
  int32_t extra = 0;
  return values.ReadInt(extra) ? 0 : generation;
}

// Four rounds wait for generation 1, 2, 1, 2 and then sleep 0, 15, 30 and 45 ms before SIGKILL so
// the kill lands at different points; each of the four stores must still read and hold at least
// the generation waited for.
TEST(InterruptedStores, KillingTheWriterLeavesEveryStoreWhole) {
  testsupport::CTempSaveFolder folder;
  const std::string helper = std::string(TAZRE_HELPER_DIR) + "/tazre_helper_stores_crash";
  for (int round = 0; round < 4; ++round) {
    testsupport::CGameProcess::SOptions options;
    options.arguments = {folder.HostPath()};
    testsupport::CGameProcess child(helper, options);
    ASSERT_TRUE(child.Started());
    // Generations count from 1: wait for the first or the second whole one.
    const int32_t last = 1 + round % 2;
    ASSERT_TRUE(child.WaitForOutput("saved " + std::to_string(last) + "\n")) << "the helper did not save";
    // Somewhere inside the next generation's four writes.
    usleep(useconds_t(15000 * round));
    child.Signal(SIGKILL);
    // The test expects Wait to answer the negated signal number for a child killed by a signal.
    EXPECT_EQ(child.Wait(), -SIGKILL);

    std::vector<uint8_t> file = folder.Get("CommonSystemData.sav");
    commonsystemdata::PropertyMap properties;
    ASSERT_TRUE(commonsystemdata::ReadPropertyFile(file.data(), file.size(), properties)) << round;
    EXPECT_GE(GenerationOf(properties), last) << round;

    file = folder.Get(kRegisterFile);
    passregister::SRegisterSets sets;
    ASSERT_TRUE(passregister::ReadRegisterFile(file.data(), file.size(), sets)) << round;
    EXPECT_GE(GenerationOf(sets), last) << round;

    msgskip::CMsgSkip skip;
    ASSERT_TRUE(skip.Init(kMessages, "unused_"));
    file = folder.Get("MsgSkip.msk");
    ASSERT_TRUE(skip.LoadFromBytes(file.data(), file.size())) << round;
    EXPECT_GE(GenerationOf(skip), last) << round;

    vsfile::CVSFile values;
    ASSERT_TRUE(values.OpenRead(kValueFile)) << round;
    EXPECT_GE(GenerationOf(values), last) << round;
  }
}

}  // namespace
