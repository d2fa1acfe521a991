// The image encoders: QNT and JPEG files from 32-bit surfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "base/interfaceid.h"
#include "interfaces/iencodecg.h"
#include "interfaces/isurface.h"

namespace encodecg {

// A new encoder (count 1) for kEncodeQNTId or kEncodeJPEGId, null for any
// other identifier.
IEncodeCG* CreateEncodeCG(const common::SInterfaceId& id);

// The QNT encoder's snapshot of a surface: a copy of its rows with bytes 0
// and 2 of every pixel exchanged (blue, green, red, alpha), its geometry and
// its flags.
class CBMPInfo {
public:
  virtual ~CBMPInfo() = default;

  // False for a surface that is not 32 bits deep or has no pixels.
  bool Take(ISurface* surface);

  std::vector<uint8_t> pixels;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t pitch = 0;
  int32_t bytesPerPixel = 0;
  bool hasColour = false;
  bool hasAlpha = false;
};

class CEncodeQNT final : public common::SuicideRefCounter<IEncodeCG> {
public:
  IMemory* Encode(ISurface* surface, int32_t option) override;
};

class CEncodeJPEG final : public common::SuicideRefCounter<IEncodeCG> {
public:
  IMemory* Encode(ISurface* surface, int32_t option) override;
};

}  // namespace encodecg
