// Writes the scene's shadow settings record for tests, fuzz seeds and the
// scene state record that embeds it, field by field and independent of the
// settings' own Write.  The defaults are the reader's constants; a vector's
// written count may be given apart from its values to make records that lie
// about their length.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace shadowsettingswriter {

using Bytes = std::vector<uint8_t>;

struct SShadowSettingsRecord {
  SShadowSettingsRecord();

  int32_t on = 0;
  int32_t fitMode = 0;
  float lightDirection[3] = {0.0f, -1.0f, 0.0f};
  float bias;
  int32_t sizeLevel;
  std::vector<float> margins;
  std::vector<float> splits;
  // Written in place of the vectors' sizes when set.
  std::optional<uint32_t> marginCount;
  std::optional<uint32_t> splitCount;
  float density;
  float minimumRadius;
};

Bytes WriteShadowSettings(const SShadowSettingsRecord& record);
// Appends the record to bytes already written (a record that embeds it).
void AppendShadowSettings(Bytes& out, const SShadowSettingsRecord& record);

}  // namespace shadowsettingswriter
