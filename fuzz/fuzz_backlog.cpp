// The backlog's saved form, as a script's int array hands it back: any bytes
// load or fail without a crash; the list keeps its invariants (never empty,
// every entry with a line), and a list that loaded saves and loads again to
// the same form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "scriptlibs/stores/anteater.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  anteater::CLogList list;
  const bool loaded = list.LoadFromBytes(data, size);
  if (list.Entries().empty())
    std::abort();
  for (const anteater::SLogEntry& entry : list.Entries())
    if (entry.lines.empty() || entry.keys.size() != entry.values.size())
      std::abort();
  list.AddText("x", "fuzz");
  list.Commit();
  if (!loaded)
    return 0;
  const std::vector<uint8_t> saved = list.SaveToBytes();
  anteater::CLogList again;
  if (saved.size() % 4 != 0 || !again.LoadFromBytes(saved.data(), saved.size()) || again.SaveToBytes() != saved)
    std::abort();
  return 0;
}
