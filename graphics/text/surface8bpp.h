// CSurface8bpp: an 8-bit coverage raster at four times the target
// resolution, used as the glyph bitmap and as the thickening and outline
// masks of the text rasterisers.
//
// Invariants:
//   - the buffer holds pitch × height + kSpareBytes bytes; pitch is the width
//     rounded up to 16; the data starts at the buffer's first 8-byte boundary;
//   - the used area (usedWidth × usedHeight, top-left) lies inside the
//     buffer and is what the last Prepare cleared; bytes outside it are stale
//     and never read;
//   - the raster only grows: a Prepare that fits keeps the buffer;
//   - no buffer exceeds kMaxRasterBytes, so a huge size fails instead of
//     exhausting memory.
//
// Not for concurrent use: the rasterisers hold their rasters as members and
// are serialised by their owners' locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ISurface;

namespace textsurface {

class CSurface8bpp {
public:
  static constexpr int32_t kSpareBytes = 40;
  static constexpr int64_t kMaxRasterBytes = int64_t{1} << 28;

  // The glyph bitmap: a used area of exactly width × height supersampled
  // pixels, cleared.  0 × 0 is allowed (nothing used); negative sizes and
  // sizes beyond the limit fail.
  bool PrepareRaw(int32_t width, int32_t height);
  // A mask for a w × h cell with margin m: used ((w + 2m) × 4) × ((h + 2m) ×
  // 4), cleared; the margin is kept.  A non-positive side fails.
  bool Prepare(int32_t width, int32_t height, int32_t margin);

  // ORs into this mask, for every set pixel (x, y) of the source's used area
  // that lies inside this mask's area less 8u on each axis (u = ceil(radius)),
  // a disk of radius 4 × radius supersampled pixels whose bounding square has
  // its top-left corner at (x, y): the source shape moved by 4u and grown by
  // the disk.  Any non-zero coverage counts as set.  A radius of 0 or less
  // does nothing.
  void Dilate(const CSurface8bpp& source, float radius);

  uint8_t* Row(int32_t y) { return m_data + static_cast<ptrdiff_t>(y) * m_pitch; }
  const uint8_t* Row(int32_t y) const { return m_data + static_cast<ptrdiff_t>(y) * m_pitch; }
  uint8_t* GetData() { return m_data; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }
  int32_t GetPitch() const { return m_pitch; }
  int32_t GetUsedWidth() const { return m_usedWidth; }
  int32_t GetUsedHeight() const { return m_usedHeight; }
  int32_t GetMargin() const { return m_margin; }
  // The disk kernel of the last dilation: side × side bytes of 0 or 255.
  const std::vector<uint8_t>& GetKernel() const { return m_kernel; }
  int32_t GetKernelSide() const { return m_kernelSide; }

private:
  // Grows the buffer to exactly width × height when it is narrower or lower.
  bool Reserve(int32_t width, int32_t height);
  void ClearUsed();
  // Builds the disk for the radius unless the last one was for it.
  void MakeDiskKernel(float radius, int32_t u);

  std::vector<uint8_t> m_buffer;
  uint8_t* m_data = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_pitch = 0;
  int32_t m_usedWidth = 0;
  int32_t m_usedHeight = 0;
  int32_t m_margin = 0;
  std::vector<uint8_t> m_kernel;
  // For each kernel row, the first and one-past-last set column (equal when
  // the row is empty): the disk is convex, so one span a row.
  std::vector<std::pair<int32_t, int32_t>> m_kernelSpans;
  int32_t m_kernelSide = 0;
  float m_kernelRadius = -1.0f;
};

// Sets the alpha byte of every pixel (x, y) of the 32-bit target to the sum
// of the 16 mask bytes at columns 4x..4x+3, rows 4y..4y+3, shifted right by 4;
// colour bytes are untouched.  Pixels whose block is not wholly inside the
// mask's used area get alpha 0.
void DownsampleToAlpha(ISurface* target, const CSurface8bpp& source);

}  // namespace textsurface
