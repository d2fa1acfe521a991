// IGraph: software pixel operations between rectangles of 32-bit surfaces
// (copies, fills, blends, mirrors, stretches, area resampling, box blurs).
//
// Conventions shared by every operation:
//   - Pixels are 4 bytes: red, green, blue, alpha.  "Colour" means bytes 0 to
//     2, "alpha" byte 3.  Constant colours and alphas are 0..255.
//   - A rectangle operation walks h rows of w pixels: destination (dx + j,
//     dy + i) takes source (sx + j, sy + i).  A width or height below 1 does
//     nothing.
//   - Nothing is read or written outside either surface: rectangles are
//     clipped against both surfaces, keeping the pixel correspondence; the
//     scaling operations clip their destination and keep every sample inside
//     the source surface.  Surfaces that are not 32 bits deep are left alone.
//   - Where the fast path is on and the destination carries no alpha, a few
//     operations take a fast form whose results differ in documented bits
//     (CopyColour and FillColour write the alpha byte too, AlphaBlend rounds
//     differently and clears alpha).  SetFastPath(false) pins the general form.
//
// Operations keep no state between calls: several threads may use one object
// at once as long as they write different surfaces.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "base/interfaceid.h"

class ISurface;

class IGraph : public IInterface {
public:
  // On only when asked for and the processor has SSE and SSE2.
  virtual void SetFastPath(bool enable) = 0;

  // ---- copies ----------------------------------------------------------------
  // Colour bytes; destination alpha kept (fast form: whole pixels).
  virtual void CopyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) = 0;
  // Alpha byte only.  CopyAlphaChannel does the same.
  virtual void CopyAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                         int32_t h) = 0;

  // ---- blends (colour bytes; alpha kept unless said) --------------------------
  // dst = a * src + (255 - a) * dst, each product / 255 rounded down.
  virtual void BlendConstant(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                             int32_t h, int32_t a) = 0;
  // dst = min(dst + src, 255).
  virtual void AddColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                         int32_t h) = 0;
  // dst += (src - dst) * source alpha / 256 (fast form: alpha / 2 * d / 128,
  // destination alpha becomes 0).
  virtual void AlphaBlend(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) = 0;
  // Paints the colour (c0, c1, c2) through the source's alpha.
  virtual void TintThroughAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h, int32_t c0, int32_t c1, int32_t c2) = 0;
  // AlphaBlend's general form, then dst alpha = max(dst alpha, src alpha).
  virtual void AlphaBlendKeepMaxAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                      int32_t w, int32_t h) = 0;
  // dst = dst * src / 255.
  virtual void MultiplyColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                              int32_t h) = 0;

  // ---- fills ------------------------------------------------------------------
  // Colour bytes; alpha kept (fast form: alpha 255).
  virtual void FillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                          int32_t c2) = 0;
  virtual void FillAlpha(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t a) = 0;
  // dst = a * c + (255 - a) * dst on the colour bytes.
  virtual void BlendFillColour(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1,
                               int32_t c2, int32_t a) = 0;

  // ---- scaling ----------------------------------------------------------------
  // Nearest neighbour, source area (sx, sy, sw, sh) in source pixels onto
  // (dx, dy, w, h); colour bytes only.
  virtual void StretchColour(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx,
                             float sy, float sw, float sh) = 0;
  // Exact box-filtered average of (sx, sy, sw, sh) onto (dx, dy, dw, dh):
  // colour bytes / all four bytes.
  virtual void ResampleAreaColour(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src,
                                  int32_t sx, int32_t sy, int32_t sw, int32_t sh) = 0;
  virtual void ResampleAreaPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh, ISurface* src,
                                  int32_t sx, int32_t sy, int32_t sw, int32_t sh) = 0;

  // ---- mirrors (colour bytes / alpha byte) --------------------------------------
  // Left-right: dst (dx + j) takes src (sx + w - 1 - j).
  virtual void MirrorColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                            int32_t h) = 0;
  // Top-bottom: dst (dy + i) takes src (sy + h - 1 - i).
  virtual void FlipColour(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) = 0;
  virtual void MirrorAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                           int32_t h) = 0;
  virtual void FlipAlpha(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                         int32_t h) = 0;

  // ---- box blurs (colour bytes) --------------------------------------------------
  // Radius r along rows / columns; positions beyond a line's ends count as
  // its end pixels.
  virtual void BlurColourHorizontal(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                    int32_t w, int32_t h, int32_t r) = 0;
  virtual void BlurColourVertical(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy,
                                  int32_t w, int32_t h, int32_t r) = 0;

  // ---- whole pixels ---------------------------------------------------------------
  virtual void CopyPixels(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                          int32_t h) = 0;
  virtual void CopyAlphaChannel(ISurface* dst, int32_t dx, int32_t dy, ISurface* src, int32_t sx, int32_t sy, int32_t w,
                                int32_t h) = 0;
  virtual void FillPixels(ISurface* dst, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c0, int32_t c1, int32_t c2,
                          int32_t c3) = 0;
  // Nearest neighbour on all four bytes; an exact whole-number enlargement of
  // the whole source replicates each pixel into a block.
  virtual void StretchPixels(ISurface* dst, int32_t dx, int32_t dy, int32_t w, int32_t h, ISurface* src, float sx,
                             float sy, float sw, float sh) = 0;
  // Bilinear on all four bytes; positions and sizes are truncated, the
  // source start's fraction shifts the samples in 1/256 steps, and samples
  // are clamped to the source rectangle.
  virtual void StretchPixelsBilinear(ISurface* dst, float dx, float dy, float dw, float dh, ISurface* src, float sx,
                                     float sy, float sw, float sh) = 0;

protected:
  ~IGraph() = default;
};

TAZRE_INTERFACE_ID(IGraph, "{A3D3E0BE-2B8F-417F-B817-EA5C075DB470}");
