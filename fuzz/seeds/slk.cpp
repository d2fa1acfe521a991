// Seeds for fuzz_slk: small shader archives from the test writer.
#include "fuzz/seeds/registry.h"
#include "tests/support/slkwriter.h"

TAZRE_FUZZ_SEEDS(slk) {
  using slkwriter::Entry;
  using slkwriter::SArchive;
  namespace slk = graphengine::slk;
  // Entries with no method argument take the writer's default; this seed mixes them with a stored
  // entry and uses keys 0, 513 and 0x01000007.
  Add("stored_and_packed",
      slkwriter::WriteEntries({Entry(0, "void main() {}", slk::kMethodStored), Entry(0x01000007, std::string(600, 'x')),
                               Entry(513, "layout(location = 1) in vec3 position;")}));
  // Both entries use key 5, with a different method for each.
  Add("same_key_twice", slkwriter::WriteEntries({Entry(5, "first"), Entry(5, "second", slk::kMethodStored)}));
  {
    SArchive archive =
        slkwriter::Archive({Entry(1, "program"), Entry(2, "program"), Entry(3, "program", slk::kMethodStored)});
    // Each entry of the built archive is then bent in one field: a size of 3, replaced stored
    // text, or an offset of 0x100.
    archive.entries[0].size = 3;
    archive.entries[1].stored = slkwriter::Text("not packed");
    archive.entries[2].offset = 0x100;
    Add("bent_entries", slkwriter::WriteArchive(archive));
  }
  {
    SArchive archive = slkwriter::Archive({Entry(1, "program")});
    // The table size is set to 0 while the archive still holds an entry.
    archive.tableSize = 0;
    Add("empty_table", slkwriter::WriteArchive(archive));
  }
}
