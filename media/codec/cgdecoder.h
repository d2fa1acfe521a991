// The per-format decoders behind the image decoder component.
//
// A decoder object lives for one call: it may keep header values between
// parsing and pixel conversion, nothing beyond.  Every decoder checks each
// size, offset and length it reads against the data before it reads or
// allocates, and caps images at kMaxImagePixels; any failure answers null or
// false with nothing partly built left behind.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/icgsurface.h"
#include "interfaces/isurfacefactory.h"

namespace decodecg {

// Largest image any decoder makes: 8192 x 8192 pixels, far above the
// engine's 1280 x 720 view and every CG it shows.
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;
// zlib cannot expand data more than this (a 258-byte match in 2 bits), so a
// plane larger than this times its stream cannot come from it.
inline constexpr int64_t kMaxInflateRatio = 1032;

// Width and height at least 1 and together no more than kMaxImagePixels.
bool ImageSizeAllowed(int64_t width, int64_t height);

class ICGDecoder : public IInterface {
public:
  // A new CG surface (caller's reference) or null.
  virtual ICGSurface* Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) = 0;
  virtual bool GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) = 0;

protected:
  ~ICGDecoder() = default;
};

#define TAZRE_CG_DECODER(Name)                                                                 \
  class Name final : public common::SuicideRefCounter<ICGDecoder> {                            \
  public:                                                                                      \
    ICGSurface* Decode(const uint8_t* data, int32_t size, ISurfaceFactory* factory) override;  \
    bool GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) override; \
  }
TAZRE_CG_DECODER(CDecodeBMP);
TAZRE_CG_DECODER(CDecodeQNT);
TAZRE_CG_DECODER(CDecodeJPEG);
TAZRE_CG_DECODER(CDecodeAJP);
TAZRE_CG_DECODER(CDecodePNG);
TAZRE_CG_DECODER(CDecodeTGA);
#undef TAZRE_CG_DECODER

// ---- little helpers shared by the decoders -------------------------------------
inline uint32_t ReadU32LE(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline int32_t ReadI32LE(const uint8_t* p) { return static_cast<int32_t>(ReadU32LE(p)); }
inline uint16_t ReadU16LE(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t ReadU32BE(const uint8_t* p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

}  // namespace decodecg
