// The scene's shadow settings record on arbitrary bytes: a record that reads
// writes back to the bytes it was read from, and the split and margin look-ups
// stay within what was read.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/fileimage.h"
#include "scene3d/render/shadowsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sealengine::CShadowSettings settings;
  fileimage::CFileImageAnalyser in(data, size);
  if (!settings.Read(in))
    return 0;
  const size_t used = size - in.GetRemaining();
  fileimage::CFileImageMaker out;
  settings.Write(out);
  if (out.GetSize() != used || std::memcmp(out.GetData(), data, used) != 0)
    __builtin_trap();
  for (size_t map = 0; map < 6; ++map) {
    volatile float sink = settings.MarginOf(map) + settings.SplitNearOf(map) + settings.SplitFarOf(map);
    (void)sink;
  }
  return 0;
}
