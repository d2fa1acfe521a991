// What the widget models share in their records: the comparison of text
// looks, a text look in a record and in a dump, and the setter that marks a
// model changed.
#pragma once

#include <cstdint>
#include <string>

#include "interfaces/textsurface.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace common {
class CEXTreeReader;
}  // namespace common

namespace partsengine {

class CDumpWriter;

// Whether two text looks differ in any drawn field (the alphas are not
// compared: a widget's text is always opaque).
bool WidgetTextPropertyDiffers(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b);

// A text look in a record: type and size (int32), colour (three int32,
// blue first), weight and edge width (floats), edge colour (blue first);
// the colours read back with alpha 255.
void WriteWidgetFont(fileimage::CFileImageMaker& writer, const textsurface::CTextSurfaceProperty& property);
bool ReadWidgetFont(fileimage::CFileImageAnalyser& reader, textsurface::CTextSurfaceProperty& property);
// The same in a dump: "フォントタイプ" to "フォント縁取り色", each key after
// the prefix.
void DumpWidgetFont(CDumpWriter& writer, const textsurface::CTextSurfaceProperty& property,
                    const std::string& prefix = std::string());
// The same read from EX data: an absent key reads as the size default, the
// colour default for each text colour element, or 0.
void ReadWidgetFontEX(const common::CEXTreeReader& tree, textsurface::CTextSurfaceProperty& property,
                      int32_t sizeDefault, int32_t colourDefault, const std::string& prefix = std::string());

// A byte field of a record (such as a text position): a byte from data
// version `byteVersion` on, before it an int32 of which the low byte counts.
bool ReadWidgetByteField(fileimage::CFileImageAnalyser& reader, int32_t version, int32_t byteVersion,
                            uint8_t& position);

// The keys of the text fields several widget models keep.
const std::string& WidgetTextKey();
const std::string& WidgetTextPositionKey();
const std::string& WidgetReadOnlyKey();
const std::string& WidgetMaxCharsKey();

// Stores the value and marks the model changed, only when it differs.
template <class T>
void SetWidgetField(T& field, const T& value, bool& changed) {
  if (field == value)
    return;
  field = value;
  changed = true;
}

}  // namespace partsengine
