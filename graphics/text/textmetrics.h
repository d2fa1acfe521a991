// The width rules and margins of character surfaces, shared by the
// rasterisers and the measurements.
//
// All drawing happens at kSuperSample times the target resolution: a cell
// of w × h target pixels is drawn into a (4w) × (4h) coverage raster and
// box-filtered down.  Sizes come from scripts and game files, so every rule
// here computes in 64 bits and never overflows; ceilings of weights and edge
// widths are taken on a bounded range (NaN counts as 0).
#pragma once

#include <cstdint>
#include <string>

namespace textsurface {

class CTextSurfaceProperty;

inline constexpr int32_t kSuperSample = 4;
// Downsampling sums a 4 × 4 block: shifting right by 4 divides by 16.
inline constexpr int32_t kDownsampleShift = 4;
// The largest font size drawn; larger sizes fail the character (their
// widths are still measured).
inline constexpr int32_t kMaxDrawnFontSize = 1024;

// ceil(value) within ±2^20; NaN gives 0.
int32_t CeilToInt(float value);
// A 64-bit result brought into the int32 range.
int32_t SaturateToInt32(int64_t value);

// Thickening margin cw, edge margin ce and the surface margin M = max(cw, ce).
struct SMargins {
  int32_t weight = 0;
  int32_t edge = 0;
  int32_t margin = 0;
};
// Characters: cw = min(ceil(weight), size), ce = min(ceil(edge), size).
SMargins CharMargins(const CTextSurfaceProperty& property);
// Dash bars: the same without the cap by the size.
SMargins DashMargins(const CTextSurfaceProperty& property);

bool IsLeadByte(uint8_t byte);
// The cell width rule: size for a text starting with a lead byte, (size + 1) / 2
// for any other non-empty text, 0 for an empty text.
int32_t GetCellWidthByLeadByte(const std::string& text, int32_t size);
// size, or 0 for an empty text.
int32_t GetCellHeight(const std::string& text, int32_t size);
// The byte of a one-byte text, first byte × 256 + second byte of a two-byte
// text, 0 for every other length.
int32_t GetCharCode(const std::string& text);

}  // namespace textsurface
