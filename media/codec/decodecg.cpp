// Format detection and the decoder component object.
#include "media/codec/decodecg.h"

#include <cstring>

namespace decodecg {

// Both sides must be at least 1 and their product at most kMaxImagePixels. The 64-bit parameters
// keep the product of two int32_t sizes from overflowing.
bool ImageSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width * height <= kMaxImagePixels;
}

// The tests run in order and the first match wins. Any data that begins "PM" or "BM" is taken for
// those formats before the longer signatures are tried.
int32_t DetectFormat(const uint8_t* data, int32_t size) {
  if (!data || size < 3)
    return kCGFormatUnknown;
  if (data[0] == 'P' && data[1] == 'M')
    return kCGFormatPM;
  if (data[0] == 'B' && data[1] == 'M')
    return kCGFormatBMP;
  if (std::memcmp(data, "QNT", 3) == 0)
    return kCGFormatQNT;
  if (std::memcmp(data, "AJP", 3) == 0)
    return kCGFormatAJP;
  // JFIF: start of image, APP0, then "JFIF\0" after the segment length.
  static const uint8_t kJfif[] = {0xFF, 0xD8, 0xFF, 0xE0};
  // Bytes FF D8 FF E0 and two length bytes are followed by "JFIF" and its terminating zero at
  // offsets 6 to 10, which is why 11 bytes are needed. The 5-byte compare includes that zero.
  if (size >= 11 && std::memcmp(data, kJfif, 4) == 0 && std::memcmp(data + 6, "JFIF", 5) == 0)
    return kCGFormatJPEG;
  static const uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (size >= 8 && std::memcmp(data, kPng, 8) == 0)
    return kCGFormatPNG;
  // TGA version 2: an 18-byte footer ending in "TRUEVISION-XFILE." and a
  // zero byte; the text must end exactly at that zero.
  if (size >= 18 && data[size - 1] == 0) {
    const char* text = reinterpret_cast<const char*>(data + size - 18);
    const size_t length = strnlen(text, 18);
    if ((length == 16 && std::memcmp(text, "TRUEVISION-TARGA", 16) == 0) ||
        (length == 17 && std::memcmp(text, "TRUEVISION-XFILE.", 17) == 0))
      return kCGFormatTGA;
  }
  return kCGFormatUnknown;
}

// "PM" data reaches the default case and gets null, just as unknown data does.
ICGDecoder* CreateDecoder(const uint8_t* data, int32_t size) {
  if (!data || size <= 0)
    return nullptr;
  switch (DetectFormat(data, size)) {
    case kCGFormatBMP:
      return new CDecodeBMP;
    case kCGFormatQNT:
      return new CDecodeQNT;
    case kCGFormatJPEG:
      return new CDecodeJPEG;
    case kCGFormatAJP:
      return new CDecodeAJP;
    case kCGFormatPNG:
      return new CDecodePNG;
    case kCGFormatTGA:
      return new CDecodeTGA;
    default:
      return nullptr;
  }
}

// The decoder object lives only for this call and its reference is released on return. Only the
// surface it produced goes back to the caller.
ICGSurface* CDecodeCG::Decode(const uint8_t* data, int32_t size) {
  auto decoder = common::AdoptInterface(CreateDecoder(data, size));
  if (decoder.IsNull())
    return nullptr;
  return decoder->Decode(data, size, m_factory.Get());
}

// Both outputs are zeroed first, so a caller whose data has no decoder sees 0 by 0.
bool CDecodeCG::GetSize(const uint8_t* data, int32_t size, int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  auto decoder = common::AdoptInterface(CreateDecoder(data, size));
  return decoder.IsNotNull() && decoder->GetSize(data, size, width, height);
}

}  // namespace decodecg
