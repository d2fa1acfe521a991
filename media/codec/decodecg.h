// decodecg::CDecodeCG: the image decoder component object.  It detects the
// format and runs a fresh decoder object for every call with the surface
// factory it was given when it was made.
#pragma once

#include "base/interfaceptr.h"
#include "interfaces/idecodecg.h"
#include "interfaces/isurfacefactory.h"
#include "media/codec/cgdecoder.h"

namespace decodecg {

// The format code of an image file (ECGFormat).
int32_t DetectFormat(const uint8_t* data, int32_t size);

// A new decoder for the data's format (count 1), or null for no data, "PM"
// and unknown formats.
ICGDecoder* CreateDecoder(const uint8_t* data, int32_t size);

class CDecodeCG final : public common::SuicideRefCounter<IDecodeCG2> {
public:
  // factory is kept for the object's life (the component passes the global
  // surface factory as it is when the component is made).
  explicit CDecodeCG(common::CInterfacePtr<ISurfaceFactory> factory) : m_factory(std::move(factory)) {}

  ICGSurface* Decode(const uint8_t* data, int32_t size) override;
  int32_t GetFormat(const uint8_t* data, int32_t size) override { return DetectFormat(data, size); }
  bool GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) override;

private:
  const common::CInterfacePtr<ISurfaceFactory> m_factory;
};

}  // namespace decodecg
