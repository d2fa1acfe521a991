// What the widget models share in their records: the comparison of text
// looks, colours stored blue first, and the setter that marks a model
// changed.
#pragma once

#include <cstdint>

#include "interfaces/textsurface.h"

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
}  // namespace fileimage

namespace common {
struct SColor;
}  // namespace common

namespace partsengine {

// Whether two text looks differ in any drawn field (the alphas are not
// compared: a widget's text is always opaque).
bool WidgetTextPropertyDiffers(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b);

// A colour as three int32 in the order blue, green, red; read with alpha 255.
bool ReadWidgetBGR(fileimage::CFileImageAnalyser& reader, common::SColor& colour);
void WriteWidgetBGR(fileimage::CFileImageMaker& writer, const common::SColor& colour);

// Stores the value and marks the model changed, only when it differs.
template <class T>
void SetWidgetField(T& field, const T& value, bool& changed) {
  if (field == value)
    return;
  field = value;
  changed = true;
}

}  // namespace partsengine
