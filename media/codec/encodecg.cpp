// The image encoders.
#include "media/codec/encodecg.h"

#include <climits>
#include <utility>

#include "base/imemory.h"
#include "media/codec/jpeg.h"
#include "media/codec/qnt.h"

namespace encodecg {
namespace {

// Empty output and output longer than int32_t can count both give null, because CreateMemory takes
// an int32_t length.
IMemory* ToMemory(const std::vector<uint8_t>& bytes) {
  if (bytes.empty() || bytes.size() > INT32_MAX)
    return nullptr;
  return common::CreateMemory(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

IEncodeCG* CreateEncodeCG(const common::SInterfaceId& id) {
  if (id == kEncodeQNTId)
    return new CEncodeQNT;
  if (id == kEncodeJPEGId)
    return new CEncodeJPEG;
  return nullptr;
}

// The pitch test is done in 64 bits, so a negative pitch or one shorter than width * 4 bytes fails
// before anything is copied.
bool CBMPInfo::Take(ISurface* surface) {
  if (!surface || surface->GetBitsPerPixel() != 32)
    return false;
  width = surface->GetWidth();
  height = surface->GetHeight();
  pitch = surface->GetPitch();
  const uint8_t* first = surface->GetPixelAddress(0, 0);
  if (!first || width < 1 || height < 1 || int64_t{pitch} < int64_t{width} * 4)
    return false;
  bitsPerPixel = 32;
  bytesPerPixel = 4;
  hasColour = surface->HasColour();
  hasAlpha = surface->HasAlpha();
  // The last row is copied only as far as its pixels go.
  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(height - 1) + static_cast<size_t>(width) * 4;
  pixels.assign(first, first + bytes);
  pixels.resize(static_cast<size_t>(pitch) * static_cast<size_t>(height), 0);
  // The exchange walks the whole buffer in 4-byte groups, row padding included. Bytes 0 and 2 of
  // each pixel trade places when the pitch is a multiple of 4.
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    std::swap(pixels[i], pixels[i + 2]);
  return true;
}

// The option is ignored; the byte-exchanged copy and the surface's flags are what qnt::Write
// encodes.
IMemory* CEncodeQNT::Encode(ISurface* surface, int32_t) {
  CBMPInfo snapshot;
  if (!snapshot.Take(surface))
    return nullptr;
  qnt::SSource source;
  source.pixels = snapshot.pixels.data();
  source.width = snapshot.width;
  source.height = snapshot.height;
  source.bitsPerPixel = snapshot.bitsPerPixel;
  source.pitch = snapshot.pitch;
  source.hasColour = snapshot.hasColour;
  source.hasAlpha = snapshot.hasAlpha;
  std::vector<uint8_t> file;
  return qnt::Write(source, file) ? ToMemory(file) : nullptr;
}

// The JPEG encoder reads the surface's own memory, with no copy and no byte exchange, and the
// option is ignored. The check that the pitch covers the width is left to jpegcodec::Encode.
IMemory* CEncodeJPEG::Encode(ISurface* surface, int32_t) {
  if (!surface || surface->GetBitsPerPixel() != 32 || surface->GetWidth() < 1 || surface->GetHeight() < 1)
    return nullptr;
  std::vector<uint8_t> file;
  if (!jpegcodec::Encode(surface->GetPixelAddress(0, 0), surface->GetPitch(), surface->GetWidth(), surface->GetHeight(),
                         jpegcodec::kQuality, file))
    return nullptr;
  return ToMemory(file);
}

}  // namespace encodecg
