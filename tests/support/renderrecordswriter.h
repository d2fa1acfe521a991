// Writes the scene's render options and depth-of-field records for tests,
// fuzz seeds and the scene state record that embeds them, field by field and
// independent of the records' own Write.  The defaults are the readers'
// constants; the pair count and the flag byte may be given apart from the
// values to make records that lie.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace renderrecordswriter {

using Bytes = std::vector<uint8_t>;

struct SRenderOptionsRecord {
  SRenderOptionsRecord();

  // Written in the order given (the system writes ascending keys).
  std::vector<std::pair<int32_t, int32_t>> pairs;
  // Written in place of pairs.size() when set.
  std::optional<uint32_t> count;
  int32_t ints[8] = {};
};

struct SDofSettingsRecord {
  uint8_t flag = 0;
  float values[3] = {0.0f, 0.0f, 0.0f};
};

Bytes WriteRenderOptions(const SRenderOptionsRecord& record);
void AppendRenderOptions(Bytes& out, const SRenderOptionsRecord& record);
Bytes WriteDofSettings(const SDofSettingsRecord& record);
void AppendDofSettings(Bytes& out, const SDofSettingsRecord& record);

}  // namespace renderrecordswriter
