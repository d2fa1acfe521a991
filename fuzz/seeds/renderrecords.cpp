// Seeds for fuzz_renderrecords: a leading 0 picks the render options reader,
// a 1 the depth-of-field reader; default and changed records, and render
// options whose pair counts lie or carry the top bit.
#include "fuzz/seeds/registry.h"
#include "tests/support/renderrecordswriter.h"

TAZRE_FUZZ_SEEDS(renderrecords) {
  using renderrecordswriter::Bytes;
  using renderrecordswriter::SDofSettingsRecord;
  using renderrecordswriter::SRenderOptionsRecord;
  auto options = [&](const char* label, const SRenderOptionsRecord& record) {
    Bytes bytes{0};
    renderrecordswriter::AppendRenderOptions(bytes, record);
    Add(label, bytes);
  };
  auto dof = [&](const char* label, const SDofSettingsRecord& record) {
    Bytes bytes{1};
    renderrecordswriter::AppendDofSettings(bytes, record);
    Add(label, bytes);
  };
  options("options_default", SRenderOptionsRecord{});
  SRenderOptionsRecord changed;
  changed.pairs = {{0, 1}, {2, 1}, {7, 7}};
  changed.ints[6] = 1;
  changed.ints[7] = 1;
  options("options_changed", changed);
  SRenderOptionsRecord wrapping;
  wrapping.count = 0x20000000u;
  options("options_wrapping_count", wrapping);
  SRenderOptionsRecord topBit;
  topBit.pairs.clear();
  topBit.count = 0x80000000u;
  options("options_top_bit", topBit);
  dof("dof_default", SDofSettingsRecord{});
  SDofSettingsRecord on;
  on.flag = 1;
  on.values[0] = 10.0f;
  on.values[1] = 5.0f;
  on.values[2] = 500.0f;
  dof("dof_on", on);
}
