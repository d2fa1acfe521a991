/*
 * Implements the supersampled coverage raster. Reserve owns the aligned buffer. PrepareRaw and
 * Prepare fix and zero the used area. Dilate ORs a cached disk kernel into this raster for each
 * run of set pixels of another raster. DownsampleToAlpha box-filters 4 × 4 blocks into the alpha
 * bytes of a 32-bit surface. Dilate never clears, so the mask must be prepared first.
 */
#include "graphics/text/surface8bpp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/text/textmetrics.h"
#include "interfaces/isurface.h"

namespace textsurface {

namespace {

// Rounds up to a multiple of 16: 33 gives 48, 16 stays 16, 0 gives 0.
int64_t PitchFor(int64_t width) { return (width + 15) & ~int64_t{15}; }

}  // namespace

bool CSurface8bpp::Reserve(int32_t width, int32_t height) {
  // A buffer that covers both sides is kept; otherwise one of exactly the requested size replaces
  // it and the old contents are lost.
  if (m_data && m_width >= width && m_height >= height)
    return true;
  const int64_t pitch = PitchFor(width);
  const int64_t bytes = pitch * height + kSpareBytes;
  if (bytes > kMaxRasterBytes)
    return false;
  // Eight extra bytes let the start move to an 8-byte boundary without losing usable bytes; assign
  // also zeroes everything.
  m_buffer.assign(static_cast<size_t>(bytes) + 8, 0);
  const auto address = reinterpret_cast<uintptr_t>(m_buffer.data());
  // An address that is 5 mod 8 moves by 3; an aligned one moves by 0.
  m_data = m_buffer.data() + ((8 - (address & 7)) & 7);
  m_width = width;
  m_height = height;
  m_pitch = static_cast<int32_t>(pitch);
  return true;
}

void CSurface8bpp::ClearUsed() {
  if (m_usedWidth <= 0)
    return;
  for (int32_t y = 0; y < m_usedHeight; ++y)
    std::memset(Row(y), 0, static_cast<size_t>(m_usedWidth));
}

bool CSurface8bpp::PrepareRaw(int32_t width, int32_t height) {
  if (width < 0 || height < 0)
    return false;
  // An empty area needs no buffer: no row of it is ever touched.
  if (width > 0 && height > 0 && !Reserve(width, height))
    return false;
  m_usedWidth = width;
  m_usedHeight = height;
  ClearUsed();
  return true;
}

bool CSurface8bpp::Prepare(int32_t width, int32_t height, int32_t margin) {
  // Computed in 64 bits so no size or margin can wrap: 10 × 20 with margin 2 needs 56 × 96
  // supersampled pixels.
  const int64_t needWidth = (int64_t{width} + 2 * int64_t{margin}) * kSuperSample;
  const int64_t needHeight = (int64_t{height} + 2 * int64_t{margin}) * kSuperSample;
  if (needWidth <= 0 || needHeight <= 0 || needWidth * needHeight > kMaxRasterBytes)
    return false;
  if (!Reserve(static_cast<int32_t>(needWidth), static_cast<int32_t>(needHeight)))
    return false;
  m_usedWidth = static_cast<int32_t>(needWidth);
  m_usedHeight = static_cast<int32_t>(needHeight);
  m_margin = margin;
  ClearUsed();
  return true;
}

void CSurface8bpp::MakeDiskKernel(float radius, int32_t u) {
  // A side of 8u + 1 with its centre at 4u holds the whole disk; radius 1 gives side 9, centre 4,
  // reach 4.
  const int32_t side = 2 * u * kSuperSample + 1;
  if (m_kernelSide == side && m_kernelRadius == radius)
    return;
  const int32_t centre = u * kSuperSample;
  const float reach = static_cast<float>(kSuperSample) * radius;
  m_kernel.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
  m_kernelSpans.assign(static_cast<size_t>(side), {0, 0});
  for (int32_t i = 0; i < side; ++i) {
    int32_t first = side, last = -1;
    for (int32_t j = 0; j < side; ++j) {
      const float di = static_cast<float>(i - centre);
      const float dj = static_cast<float>(j - centre);
      // The boundary counts: with reach 4, row 0 keeps only column 4 (span {4, 5}), while row 4
      // spans {0, 9}.
      if (reach >= std::sqrt(di * di + dj * dj)) {
        m_kernel[static_cast<size_t>(i) * static_cast<size_t>(side) + static_cast<size_t>(j)] = 255;
        first = std::min(first, j);
        last = std::max(last, j);
      }
    }
    // Empty rows keep {0, 0}, as the top and bottom rows do for radius 0.5.
    if (last >= first)
      m_kernelSpans[static_cast<size_t>(i)] = {first, last + 1};
  }
  m_kernelSide = side;
  m_kernelRadius = radius;
}

void CSurface8bpp::Dilate(const CSurface8bpp& source, float radius) {
  if (!(radius > 0.0f) || !m_data)
    return;
  const int32_t u = CeilToInt(radius);
  MakeDiskKernel(radius, u);
  const int32_t reach = 2 * u * kSuperSample;
  // Keeps the last kernel column, at offset 8u, inside this mask's used area: used width 56 with
  // radius 2 scans 40 columns.
  const int32_t width = std::min(source.m_usedWidth, m_usedWidth - reach);
  const int32_t height = std::min(source.m_usedHeight, m_usedHeight - reach);
  // Runs of set source pixels in a row: each kernel row then covers one span
  // from the run's first pixel's span start to its last pixel's span end.
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = source.Row(y);
    for (int32_t x = 0; x < width;) {
      if (src[x] == 0) {
        ++x;
        continue;
      }
      const int32_t runStart = x;
      while (x < width && src[x] != 0)
        ++x;
      const int32_t runEnd = x;  // one past the last set pixel
      for (int32_t i = 0; i < m_kernelSide; ++i) {
        const auto [first, last] = m_kernelSpans[static_cast<size_t>(i)];
        if (last <= first)
          continue;
        uint8_t* dst = Row(y + i);
        // Fills from the run's first pixel plus the span start to its last pixel plus the span
        // end: a run over columns 3-5 with span {4, 5} sets columns 7-9.
        std::memset(dst + runStart + first, 255, static_cast<size_t>(runEnd - 1 - runStart + last - first));
      }
    }
  }
}

void DownsampleToAlpha(ISurface* target, const CSurface8bpp& source) {
  if (!target || target->GetBitsPerPixel() != 32)
    return;
  const int32_t width = target->GetWidth();
  const int32_t height = target->GetHeight();
  const int32_t fullWidth = std::min(width, source.GetUsedWidth() / kSuperSample);
  const int32_t fullHeight = std::min(height, source.GetUsedHeight() / kSuperSample);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* pixel = target->GetPixelAddress(0, y);
    if (y >= fullHeight) {
      for (int32_t x = 0; x < width; ++x)
        pixel[x * 4 + 3] = 0;
      continue;
    }
    const uint8_t* rows[kSuperSample];
    for (int32_t k = 0; k < kSuperSample; ++k)
      rows[k] = source.Row(y * kSuperSample + k);
    for (int32_t x = 0; x < width; ++x) {
      int32_t sum = 0;
      if (x < fullWidth)
        for (int32_t k = 0; k < kSuperSample; ++k) {
          const uint8_t* s = rows[k] + x * kSuperSample;
          sum += s[0] + s[1] + s[2] + s[3];
        }
      // The sum is at most 16 × 255 = 4080, which shifts to 255; the alpha is the fourth byte of
      // each 4-byte pixel.
      pixel[x * 4 + 3] = static_cast<uint8_t>(sum >> kDownsampleShift);
    }
  }
}

}  // namespace textsurface
