// graph::CGraphImplement: the software renderer for 32-bit memory surfaces.
//
// Divisions by 255 are lookups in the multiplication table T (T[a][b] =
// floor(a * b / 255)) and saturating adds lookups in S (S[i] = min(i, 255)).
// Both tables are filled once at construction; the only other state is the
// fast-path flag, so the object may serve several threads at once.
//
// Every operation clips its rectangles against both surfaces first (see
// pixelspan.h); the kernels behind it never see a pixel outside a surface.
#pragma once

#include <cstdint>
#include <vector>

#include "interfaces/igraph.h"

namespace graph {

// A two-dimensional array: one contiguous block and a table of row pointers
// into it.  Row r starts width * r elements into the block.
template <class T>
class CArray2D {
public:
  CArray2D(int32_t width, int32_t height)
      : m_block(static_cast<size_t>(width) * static_cast<size_t>(height)),
        m_rows(static_cast<size_t>(height)),
        m_width(width),
        m_height(height) {
    for (int32_t r = 0; r < height; ++r)
      m_rows[static_cast<size_t>(r)] = m_block.data() + static_cast<size_t>(r) * static_cast<size_t>(width);
  }
  CArray2D(const CArray2D&) = delete;
  CArray2D& operator=(const CArray2D&) = delete;

  T* operator[](int32_t row) { return m_rows[static_cast<size_t>(row)]; }
  const T* operator[](int32_t row) const { return m_rows[static_cast<size_t>(row)]; }
  int32_t GetWidth() const { return m_width; }
  int32_t GetHeight() const { return m_height; }

private:
  std::vector<T> m_block;
  std::vector<T*> m_rows;
  int32_t m_width;
  int32_t m_height;
};

class CGraphImplement final : public common::SuicideRefCounter<IGraph> {
public:
  CGraphImplement();

  // The tables, for callers and tests that compose the same arithmetic.
  const CArray2D<uint8_t>& MultiplyTable() const { return m_multiply; }
  const uint8_t* SaturateTable() const { return m_saturate; }
  bool IsFastPath() const { return m_fastPath; }

  void SetFastPath(bool enable) override;
  void CopyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                  int32_t h) override;
  void CopyAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                 int32_t h) override;
  void BlendConstant(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
                     int32_t a) override;
  void AddColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                 int32_t h) override;
  void AlphaBlend(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                  int32_t h) override;
  void TintThroughAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                        int32_t h, int32_t c0, int32_t c1, int32_t c2) override;
  void AlphaBlendKeepMaxAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                              int32_t h) override;
  void MultiplyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                      int32_t h) override;
  void FillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                  int32_t c2) override;
  void FillAlpha(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a) override;
  void BlendFillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1, int32_t c2,
                       int32_t a) override;
  void StretchColour(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx, float sy,
                     float sw, float sh) override;
  void ResampleAreaColour(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src, int32_t sx,
                          int32_t sy, int32_t sw, int32_t sh) override;
  void ResampleAreaPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src, int32_t sx,
                          int32_t sy, int32_t sw, int32_t sh) override;
  void MirrorColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                    int32_t h) override;
  void FlipColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                  int32_t h) override;
  void MirrorAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                   int32_t h) override;
  void FlipAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                 int32_t h) override;
  void BlurColourHorizontal(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                            int32_t h, int32_t r) override;
  void BlurColourVertical(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h, int32_t r) override;
  void CopyPixels(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                  int32_t h) override;
  void CopyAlphaChannel(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                        int32_t h) override;
  void FillPixels(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1, int32_t c2,
                  int32_t c3) override;
  void StretchPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx, float sy,
                     float sw, float sh) override;
  void StretchPixelsBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx, float sy,
                             float sw, float sh) override;

private:
  // The fast forms apply only to a destination without alpha.
  bool UseFastForm(ISurface* dst) const;
  void Stretch(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx, float sy, float sw,
               float sh, bool wholePixels);
  void ResampleArea(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src, int32_t sx,
                    int32_t sy, int32_t sw, int32_t sh, int bytes);
  void Blur(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w, int32_t h,
            int32_t r, bool vertical);

  CArray2D<uint8_t> m_multiply{256, 256};
  uint8_t m_saturate[511];
  bool m_fastPath = false;
};

// Whether the processor offers what the fast forms need (SSE and SSE2).
bool ProcessorHasFastPath();

}  // namespace graph
