// Text surfaces: every character the engine shows becomes its own small
// 32-bit surface (bytes red, green, blue, alpha; straight alpha), drawn in a
// look given by a CTextSurfaceProperty.  Text sprites, numerals and the
// text-writing construction steps ask for them here, on the main thread and
// on the construction worker alike.
//
// Font types:
//   0, and every value below 256 other than 1 to 3   "ＭＳ ゴシック"
//   1                                                "ＭＳ 明朝"
//   2, 3                                             "@ＭＳ ゴシック", "@ＭＳ 明朝":
//                                                    the vertical-writing forms
//   256 and above                                    font number (type - 256) of
//                                                    the game's font pack
//
// Widths follow the engine's own rules and never consult a font, so text
// lays out the same on every machine:
//   - a text whose first byte is a Shift-JIS lead byte (0x81-0x9F, 0xE0-0xEF)
//     is full width: size pixels; any other non-empty text is half width:
//     (size + 1) / 2; an empty text is 0 wide and 0 high;
//   - the surface grows by a margin M on each side, M = max(min(ceil(weight),
//     size), min(ceil(edge width), size));
//   - font-pack characters take the pack's own glyph widths instead.
#pragma once

#include <cstdint>
#include <string>

#include "base/interfaceptr.h"
#include "base/types.h"
#include "interfaces/isurface.h"

namespace textsurface {

inline constexpr int32_t kFontTypeGothic = 0;
inline constexpr int32_t kFontTypeMincho = 1;
inline constexpr int32_t kFontTypeVerticalGothic = 2;
inline constexpr int32_t kFontTypeVerticalMincho = 3;
inline constexpr int32_t kFontTypeExternal = 256;

// How one character looks.  Ordered field by field (font type, size, colour
// R G B A, weight, edge width, edge colour R G B A); the alphas take part in
// the order but never in drawing.
class CTextSurfaceProperty {
public:
  // The defaults of ConstructDefault.
  CTextSurfaceProperty() = default;
  CTextSurfaceProperty(const CTextSurfaceProperty&) = default;
  CTextSurfaceProperty& operator=(const CTextSurfaceProperty&) = default;
  virtual ~CTextSurfaceProperty() = default;

  // Type 0, size 16, white, no weight, no edge, black edge colour; alphas 255.
  void ConstructDefault();
  // Colours clamped to 0..255; both alphas 255.
  void Construct(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue, float weightPixels,
                 float edgePixels, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue);
  void CopyConstruct(const CTextSurfaceProperty& other) { *this = other; }

  bool operator<(const CTextSurfaceProperty& other) const;
  bool operator>(const CTextSurfaceProperty& other) const { return other < *this; }
  bool operator==(const CTextSurfaceProperty& other) const { return !(*this < other) && !(other < *this); }

  // The face of the font type (Shift-JIS).
  std::string GetFaceName() const;
  // The side of a square that holds any character of this look:
  // size + (size AND 1) + 2 × max(min(ceil(weight), size), min(ceil(edge), size)).
  int32_t GetCellSize() const;
  bool IsExternalFont() const { return fontType >= kFontTypeExternal; }

  int32_t fontType = kFontTypeGothic;
  int32_t fontSize = 16;  // the em height in pixels
  common::SColor color{255, 255, 255, 255};
  float weight = 0.0f;     // thickening radius in pixels
  float edgeWidth = 0.0f;  // outline radius in pixels
  common::SColor edgeColor{0, 0, 0, 255};
};

// The text service.  Each answers empty (or false) while the text-surface
// component does not exist.

// One character (a one- or two-byte Shift-JIS text) as a surface, from the
// cache or freshly drawn; empty on failure.  The pointer holds its own
// reference: the surface outlives its eviction from the cache.
common::CInterfacePtr<ISurface> MakeTextSurface(const CTextSurfaceProperty& property, const std::string& text);
// The width a character's surface has, margins included.  False where the
// width is only a fallback (a font-pack type without the pack or the glyph);
// the width is written in every case.
bool GetCharWidth(const CTextSurfaceProperty& property, const std::string& text, int32_t& width);
// A width × height surface showing a horizontal dash bar in the look (the
// text layout draws runs of "―" with it); empty on failure.
common::CInterfacePtr<ISurface> CreateDashTextSurface(int32_t width, int32_t height,
                                                      const CTextSurfaceProperty& property);

}  // namespace textsurface
