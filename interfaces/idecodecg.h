// IDecodeCG / IDecodeCG2: the image decoder.  It recognises an image file
// held in memory by its leading (for TGA trailing) bytes and decodes it into
// a new 32-bit surface: red, green, blue, alpha, rows top to bottom.
//
// The input is only read.  Calls keep no state in the decoder: any thread
// may decode at any time.  Failures are a null surface, -1 or false.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

class ICGSurface;

// Format codes answered by GetFormat.
enum ECGFormat : int32_t {
  kCGFormatUnknown = -1,  // also: fewer than 3 bytes, or no data
  kCGFormatPM = 0,        // recognised, never decoded
  kCGFormatBMP = 1,
  kCGFormatQNT = 2,
  kCGFormatJPEG = 3,
  kCGFormatAJP = 4,
  kCGFormatPNG = 5,
  kCGFormatTGA = 6,
};

class IDecodeCG : public IInterface {
public:
  // A new surface carrying the caller's reference, or null.
  virtual ICGSurface* Decode(const uint8_t* data, int32_t size) = 0;
  virtual int32_t GetFormat(const uint8_t* data, int32_t size) = 0;

protected:
  ~IDecodeCG() = default;
};

class IDecodeCG2 : public IDecodeCG {
public:
  // The image's size from its header, without decoding; width and height are
  // 0 when the answer is false.  JPEG files always answer false.
  virtual bool GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) = 0;

protected:
  ~IDecodeCG2() = default;
};

TAZRE_INTERFACE_ID(IDecodeCG, "{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}");
TAZRE_INTERFACE_ID(IDecodeCG2, "{B69DA3CA-91BD-42F2-95FD-775D66B5CBAF}");
