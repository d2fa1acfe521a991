// Fuzzes the reading of "Volume.sav": the input is the file in the save
// folder.  Whatever is read keeps every volume within 0 to 100, and what the
// manager then saves reads back to the same volumes and mutes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/globals/globals.h"
#include "sound/soundvolume.h"
#include "tests/support/notices.h"
#include "tests/support/tempfolder.h"
#include "vm/save/savedata.h"

namespace {

struct SFixture {
  testsupport::CTempSaveFolder folder;
  testsupport::CNoticeCapture notices;  // console mode: messages wait for nobody
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static SFixture fixture;
  fixture.notices.Clear();
  fixture.folder.Put(globals::VolumeSettingsFileName(), std::vector<uint8_t>(data, data + size));

  kiwi::CSoundVolumeManager volumes(nullptr);
  volumes.InitDefaults();
  volumes.Load();
  volumes.SetGroupCount(kiwi::kMaxGroups);
  for (int32_t group = 0; group < kiwi::kMaxGroups; ++group) {
    const int32_t volume = volumes.GetGroupVolume(group);
    if (volume < 0 || volume > 100)
      __builtin_trap();
  }
  if (!volumes.Save())
    __builtin_trap();
  std::vector<uint8_t> saved;
  if (!savedata::ReadSaveFile(globals::VolumeSettingsFileName(), saved) || saved.size() != 2 + 3 * kiwi::kMaxGroups)
    __builtin_trap();
  int32_t records = 0;
  const bool parsed = kiwi::ReadVolumeFile(saved.data(), saved.size(), [&](int32_t group, int32_t volume, bool mute) {
    ++records;
    if (volume != volumes.GetGroupVolume(group) || mute != volumes.GetGroupMute(group))
      __builtin_trap();
  });
  if (!parsed || records != kiwi::kMaxGroups)
    __builtin_trap();
  return 0;
}
