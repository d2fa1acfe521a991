// The render options and depth-of-field records on arbitrary bytes: the
// first byte picks the reader; a record that reads writes back to what it
// was read from wherever the written form is the only one (pairs with keys
// strictly ascending, a flag byte of 0 or 1).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/fileimage.h"
#include "scene3d/render/dofsettings.h"
#include "scene3d/render/renderoptions.h"

namespace {

// The count without its top bit and the keys strictly ascending.
bool IsOnlyRenderOptionsForm(const uint8_t* data, const sealengine::CRenderOptions& options) {
  uint32_t count = 0;
  std::memcpy(&count, data, 4);
  if (count != options.values.size())
    return false;
  for (uint32_t i = 1; i < count; ++i) {
    int32_t before = 0;
    int32_t key = 0;
    std::memcpy(&before, data + 4 + (i - 1) * 8, 4);
    std::memcpy(&key, data + 4 + i * 8, 4);
    if (key <= before)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const bool dof = data[0] & 1;
  ++data;
  --size;
  fileimage::CFileImageAnalyser in(data, size);
  fileimage::CFileImageMaker out;
  if (dof) {
    sealengine::CDofSettings settings;
    if (!settings.Read(in))
      return 0;
    settings.Write(out);
    if (data[0] > 1)
      return 0;
  } else {
    sealengine::CRenderOptions options;
    if (!options.Read(in))
      return 0;
    volatile int32_t sink = options.Lighting() + options.EdgeOn() + options.DepthOfFieldOn();
    (void)sink;
    options.Write(out);
    if (!IsOnlyRenderOptionsForm(data, options))
      return 0;
  }
  const size_t used = size - in.GetRemaining();
  if (out.GetSize() != used || std::memcmp(out.GetData(), data, used) != 0)
    __builtin_trap();
  return 0;
}
