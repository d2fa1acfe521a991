// Seeds for fuzz_shadowsettings: the default record, a record with other
// values and vectors of other lengths, and records whose counts lie.
#include "fuzz/seeds/registry.h"
#include "tests/support/shadowsettingswriter.h"

TAZRE_FUZZ_SEEDS(shadowsettings) {
  using shadowsettingswriter::SShadowSettingsRecord;
  using shadowsettingswriter::WriteShadowSettings;
  Add("default", WriteShadowSettings(SShadowSettingsRecord{}));
  SShadowSettingsRecord changed;
  changed.on = 1;
  changed.fitMode = 1;
  changed.lightDirection[0] = 0.5f;
  changed.sizeLevel = 5;
  changed.margins = {2.0f};
  changed.splits = {0.0f, 0.5f};
  Add("changed", WriteShadowSettings(changed));
  SShadowSettingsRecord empty;
  empty.margins.clear();
  empty.splits.clear();
  Add("empty_vectors", WriteShadowSettings(empty));
  SShadowSettingsRecord lying;
  lying.splitCount = 0x40000000u;
  Add("huge_count", WriteShadowSettings(lying));
}
