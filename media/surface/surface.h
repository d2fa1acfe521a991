// The memory surface and the surface factory.
//
// CSurface invariants (fixed when it is made, never changed after):
//   - 32 bits a pixel; pitch = width * 4 rounded up to a multiple of 16;
//   - the buffer holds pitch * height + kSpareBytes bytes, all zero when made,
//     so row-wise loops may step 4, 8 or 16 bytes at a time past a row's end
//     (a surface made to be filled leaves its pixel bytes to its maker, who
//     writes every one before anybody else sees the surface);
//   - the pixel start is the first address of the buffer that is a multiple
//     of 8, so every row starts at a multiple of 8;
//   - at least one of the colour and alpha flags is set.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "interfaces/isurface.h"
#include "interfaces/isurfacefactory.h"

namespace surfacefactory {

// Bytes the buffer holds beyond the last row.
inline constexpr int32_t kSpareBytes = 40;
// The largest buffer a surface may have: every byte offset fits an int32 and
// no single picture of the engine comes near it.
inline constexpr int64_t kMaxSurfaceBytes = int64_t{1} << 30;

// Row stride of a 32-bit surface of the given width.
constexpr int64_t PitchForWidth(int64_t width) { return (width * 4 + 15) & ~int64_t{15}; }

class CSurface final : public common::SuicideRefCounter<ISurface> {
public:
  // Null for a size below 1 or a buffer above kMaxSurfaceBytes; the surface
  // carries the caller's one reference.
  static CSurface* Create(int32_t width, int32_t height, bool hasColour, bool hasAlpha);
  // The same without clearing the pixel bytes (width * 4 at the start of
  // each row) first; the rest of each row and the spare bytes are zero.
  static CSurface* CreateToFill(int32_t width, int32_t height, bool hasColour, bool hasAlpha);

  uint8_t* GetPixelAddress(int32_t x, int32_t y) override {
    return m_pixelStart + static_cast<ptrdiff_t>(x) * m_bytesPerPixel + static_cast<ptrdiff_t>(y) * m_pitch;
  }
  uint8_t* GetAuxPixelAddress(int32_t, int32_t) override { return nullptr; }
  int32_t GetWidth() override { return m_width; }
  int32_t GetHeight() override { return m_height; }
  int32_t GetBitsPerPixel() override { return m_bitsPerPixel; }
  int32_t GetPitch() override { return m_pitch; }
  int32_t GetAuxPitch() override { return 0; }
  bool HasColour() override { return m_hasColour; }
  bool HasAlpha() override { return m_hasAlpha; }

private:
  CSurface() = default;
  static CSurface* Make(int32_t width, int32_t height, bool hasColour, bool hasAlpha, bool clear);

  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_bitsPerPixel = 0;
  int32_t m_bytesPerPixel = 0;
  int32_t m_pitch = 0;
  bool m_hasColour = false;
  bool m_hasAlpha = false;
  struct SFreeBuffer {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, SFreeBuffer> m_buffer;
  uint8_t* m_pixelStart = nullptr;
};

// Holds nothing but its count: any thread may make surfaces at any time.
class CSurfaceFactory final : public common::SuicideRefCounter<ISurfaceFactory> {
public:
  ISurface* CreateSurface(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  ISurface* CreateColourSurface(int32_t width, int32_t height, int32_t bitsPerPixel) override;
  ISurface* CreateAlphaSurface(int32_t width, int32_t height) override;
};

// A surface whose every pixel byte the caller writes before anybody else
// reads it (a decoder's output): from a CSurfaceFactory it is made without
// clearing those bytes first, from any other factory it is the factory's
// usual one.  The flags choose as CreateSurface (both), CreateColourSurface
// and CreateAlphaSurface do; null as they give it, or for neither flag.
ISurface* CreateSurfaceToFill(ISurfaceFactory* factory, int32_t width, int32_t height, bool hasColour, bool hasAlpha);

}  // namespace surfacefactory
