// Seeds for fuzz_afa2 and fuzz_afa3: archives written by the test writer,
// with plain, nested, Shift-JIS, repeated and empty entries.
#include "fuzz/seeds/registry.h"
#include "tests/support/afawriter.h"

namespace {

void AddArchives(int version, const fuzzseeds::AddSeed& add) {
  using afawriter::CAFAWriter;
  add("empty", CAFAWriter(version).Build());
  add("one", CAFAWriter(version).Add("ev001.qnt", "pixels").Build());
  add("several", CAFAWriter(version)
                     .Add("bg\\room.png", "room")
                     .Add("BG/Hall.ajp", "hall")
                     .Add("\x95\x5C.qnt", "hyo")
                     .Add("se\\click.wav", "")
                     .Add("bg\\ROOM.qnt", "again")
                     .SetFlag(false)
                     .Build());
  add("claims more", CAFAWriter(version).Add("a", "1").SetClaimedEntryCount(3).Build());
}

}  // namespace

TAZRE_FUZZ_SEEDS(afa2) { AddArchives(2, Add); }

TAZRE_FUZZ_SEEDS(afa3) { AddArchives(3, Add); }
