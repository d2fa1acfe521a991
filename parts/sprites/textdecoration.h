// How a run of text looks: a text property (font type, size, colour,
// weight, edge width and colour) plus the extra pixels after each character
// and below each line; and a highlighted range of characters.
//
// Binary form of a decoration, twelve 32-bit little-endian values (48
// bytes): font type, font size, font colour blue, green, red, weight (float
// bits), edge width (float bits), edge colour blue, green, red, character
// spacing, line spacing.  Alphas are not stored: both are 255 after reading.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/textsurface.h"

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace partsengine {

class CTextDecoration {
public:
  // The default property (gothic, 16, white; no weight or edge; black edge
  // colour) and no spacing.
  CTextDecoration() = default;

  bool Save(fileimage::CFileImageMaker& writer) const;
  // All twelve values or nothing: a read past the end fails and leaves the
  // decoration as it was.  Colours are clamped to 0..255.
  bool Load(fileimage::CFileImageAnalyser& reader);
  // Eight "key = value" lines, each after the prefix.
  bool Dump(const std::string& prefix, std::string& out) const;
  // Overwrites every field; a missing key (or tree) gives 0, a missing
  // colour element 0; colours clamped, alphas 255.
  bool ReadEX(const common::CEXTreeReader& tree);

  bool operator==(const CTextDecoration& other) const {
    return property == other.property && charSpacing == other.charSpacing && lineSpacing == other.lineSpacing;
  }
  bool operator!=(const CTextDecoration& other) const { return !(*this == other); }

  textsurface::CTextSurfaceProperty property;
  // After every character of a segment but its last ("字間隔", "tracking").
  int32_t charSpacing = 0;
  // Below a line, from the line break that ends it ("行間隔", "leading"); in
  // a ruby decoration the gap between the ruby and its text.
  int32_t lineSpacing = 0;
};

// Characters start .. end (= start + count - 1) in a colour.  Indices count
// characters as SplitTextCharacters splits them, line breaks excluded.
struct CTextHighlightModel {
  int32_t start = 0;
  int32_t count = 0;
  int32_t end = -1;
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;
};

// The element of a range: end = start + count - 1, wrapping as 32-bit
// arithmetic does.
CTextHighlightModel MakeHighlight(int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue);

}  // namespace partsengine
