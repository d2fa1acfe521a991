// CTextSurfaceProperty and the width rules.
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/sjis.h"
#include "graphics/text/textmetrics.h"
#include "interfaces/textsurface.h"

namespace textsurface {

namespace {

// Bounds ceilings so the int32 cast is always defined, infinities included.
constexpr float kMaxCeil = 1048576.0f;  // 2^20

int32_t CappedByFontSize(int32_t margin, int32_t size) { return std::min(margin, size); }

}  // namespace

// ---- the property ------------------------------------------------------------------

void CTextSurfaceProperty::ConstructDefault() {
  fontType = kFontTypeGothic;
  fontSize = 16;
  color.Set(255, 255, 255, 255);
  weight = 0.0f;
  edgeWidth = 0.0f;
  edgeColor.Set(0, 0, 0, 255);
}

void CTextSurfaceProperty::Construct(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                                     float weightPixels, float edgePixels, int32_t edgeRed, int32_t edgeGreen,
                                     int32_t edgeBlue) {
  fontType = type;
  fontSize = size;
  color.SetRGB(red, green, blue);
  // A NaN would break the strict order the text cache's keys need (NaN is
  // neither less, greater nor equal): it is built as 0, which is also what
  // the rasteriser makes of it.
  weight = std::isnan(weightPixels) ? 0.0f : weightPixels;
  edgeWidth = std::isnan(edgePixels) ? 0.0f : edgePixels;
  edgeColor.SetRGB(edgeRed, edgeGreen, edgeBlue);
}

// Orders lexicographically by type, size, colour, weight, edge width, then edge colour; the float
// comparisons give a strict order only while no field is NaN.
bool CTextSurfaceProperty::operator<(const CTextSurfaceProperty& other) const {
  if (fontType != other.fontType)
    return fontType < other.fontType;
  if (fontSize != other.fontSize)
    return fontSize < other.fontSize;
  if (color.NotEqual(other.color))
    return color.Less(other.color);
  if (weight != other.weight)
    return weight < other.weight;
  if (edgeWidth != other.edgeWidth)
    return edgeWidth < other.edgeWidth;
  return edgeColor.Less(other.edgeColor);
}

std::string CTextSurfaceProperty::GetFaceName() const {
  // Every type from kFontTypeExternal up shares one face name; unknown lower types fall to the
  // gothic default.
  if (fontType >= kFontTypeExternal)
    return SJIS("外部フォント");
  switch (fontType) {
    case kFontTypeMincho:
      return SJIS("ＭＳ 明朝");
    case kFontTypeVerticalGothic:
      return SJIS("@ＭＳ ゴシック");
    case kFontTypeVerticalMincho:
      return SJIS("@ＭＳ 明朝");
    default:
      return SJIS("ＭＳ ゴシック");
  }
}

int32_t CTextSurfaceProperty::GetCellSize() const {
  const SMargins m = CharMargins(*this);
  // The size rounded up to even plus both margins: size 15, weight 1.5 and edge 3 give cw 2, ce 3,
  // M 3, so 15 + 1 + 6 = 22.
  return SaturateToInt32(int64_t{fontSize} + (fontSize & 1) + 2 * int64_t{m.margin});
}

// ---- rules ---------------------------------------------------------------------------

int32_t CeilToInt(float value) {
  if (std::isnan(value))
    return 0;
  // Clamps before the ceiling: 2.1 gives 3, -0.5 gives 0, 1e30 gives 2^20.
  return static_cast<int32_t>(std::ceil(std::clamp(value, -kMaxCeil, kMaxCeil)));
}

int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

SMargins CharMargins(const CTextSurfaceProperty& property) {
  SMargins m;
  // Size 16 with weight 40 caps the thickening margin at 16.
  m.weight = CappedByFontSize(CeilToInt(property.weight), property.fontSize);
  m.edge = CappedByFontSize(CeilToInt(property.edgeWidth), property.fontSize);
  m.margin = std::max(m.weight, m.edge);
  return m;
}

SMargins DashMargins(const CTextSurfaceProperty& property) {
  SMargins m;
  // Uncapped, so a dash can carry margins wider than its font size.
  m.weight = CeilToInt(property.weight);
  m.edge = CeilToInt(property.edgeWidth);
  m.margin = std::max(m.weight, m.edge);
  return m;
}

// The same lead ranges that GlyphIndexOfCode accepts.
bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

int32_t GetCellWidthByLeadByte(const std::string& text, int32_t size) {
  if (text.empty())
    return 0;
  if (IsLeadByte(static_cast<uint8_t>(text[0])))
    return size;
  // 64 bits keep size + 1 from wrapping at INT32_MAX; sizes 15 and 16 both give 8.
  return static_cast<int32_t>((int64_t{size} + 1) / 2);
}

int32_t GetCellHeight(const std::string& text, int32_t size) { return text.empty() ? 0 : size; }

int32_t GetCharCode(const std::string& text) {
  if (text.size() == 1)
    return static_cast<uint8_t>(text[0]);
  if (text.size() == 2)
    return static_cast<uint8_t>(text[0]) * 256 + static_cast<uint8_t>(text[1]);
  // 0 also stands for "no code", which DrawExternalGlyph rejects.
  return 0;
}

}  // namespace textsurface
