// The debug plug-ins' open-state file ("ShowQVSetting.sav") on arbitrary
// bytes: whatever list reads, written again, reads back the same.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "devtools/pluginhost/pluginsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<int32_t> open;
  if (!debugplugin::ReadOpenStateFile(data, size, open))
    return 0;
  if (open.size() > size / 4)
    __builtin_trap();
  const std::vector<uint8_t> written = debugplugin::WriteOpenStateFile(open);
  std::vector<int32_t> again;
  if (!debugplugin::ReadOpenStateFile(written.data(), written.size(), again) || again != open)
    __builtin_trap();
  return 0;
}
