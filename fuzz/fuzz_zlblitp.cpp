// The 3D data's packed-file and light-parameter readers on arbitrary bytes:
// a "ZLB" file that unpacks holds exactly its header's unpacked size, never
// more than its stream can give; a LITP record that reads writes back to
// the same 172 bytes, and one that fails leaves the defaults.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "scene3d/resources/lightparam.h"
#include "scene3d/resources/resourcemanager.h"
#include "scene3d/resources/zlbfile.h"
#include "scene3d/resources/zlbformat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static IDecompressor* const decompressor = nutria::CreateZlibDecompressor().Detach();
  common::CInterfacePtr<IMemory> memory;
  if (sealengine::ReadZlbFile(data, size, decompressor, memory, sealengine::kMaxPolFileBytes)) {
    uint32_t unpacked = 0;
    int32_t packed = 0;
    std::memcpy(&unpacked, data + 8, 4);
    std::memcpy(&packed, data + 12, 4);
    const uint64_t expected = packed <= 0 ? 0 : unpacked;
    if (memory.IsNull() || static_cast<uint64_t>(memory->GetSize()) != expected ||
        expected > static_cast<uint64_t>(packed > 0 ? packed : 0) * sealengine::zlb::kMaxExpansion ||
        expected > sealengine::kMaxPolFileBytes)
      __builtin_trap();
  }

  sealengine::SLightParam param;
  param.values[0] = 12345.0f;
  fileimage::CFileImageAnalyser reader(data, size);
  if (param.Read(reader)) {
    fileimage::CFileImageMaker maker;
    param.Write(maker);
    if (maker.GetSize() != sealengine::litp::kRecordSize || std::memcmp(maker.GetData(), data, maker.GetSize()) != 0)
      __builtin_trap();
  } else {
    const sealengine::SLightParam defaults;
    if (std::memcmp(param.values, defaults.values, sizeof param.values) != 0)
      __builtin_trap();
  }
  return 0;
}
