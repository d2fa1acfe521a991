// Seeds for fuzz_logwindowpos: sound records and the edges of their ranges.
#include "devtools/logwindow/windowpos.h"
#include "fuzz/seeds/registry.h"

// Writes four seeds: the default position, an ordinary placed window, one at the largest offsets
// and extents, and one with a byte after the record.
TAZRE_FUZZ_SEEDS(logwindowpos) {
  Add("default", crayfish::WriteWindowPos(crayfish::SWindowPos{}));
  Add("placed", crayfish::WriteWindowPos(crayfish::SWindowPos{-300, 200, 1024, 768}));
  Add("largest", crayfish::WriteWindowPos(crayfish::SWindowPos{crayfish::kMaxWindowOffset, -crayfish::kMaxWindowOffset,
                                                               crayfish::kMaxWindowExtent, crayfish::kMaxWindowExtent}));
  fuzzseeds::Bytes longer = crayfish::WriteWindowPos(crayfish::SWindowPos{1, 1, 1, 1});
  // One zero byte after a sound record, so the reader meets data beyond the record's end.
  longer.push_back(0);
  Add("longer", longer);
}
