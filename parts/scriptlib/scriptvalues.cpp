/*
 * Turns script values into engine colours and text properties, and writes a font back to a
 * script's ten references. MakeTextProperty reorders the arguments for Construct, and
 * WriteAllOrNothing runs AllExist before Write so a getter fills every variable or none.
 */
#include "parts/scriptlib/scriptvalues.h"

namespace partsengine {

common::SColor ClampedColor(int32_t red, int32_t green, int32_t blue) {
  common::SColor color;
  color.SetRGB(red, green, blue);
  return color;
}

textsurface::CTextSurfaceProperty MakeTextProperty(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                                                   float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue,
                                                   float edgeWidth) {
  textsurface::CTextSurfaceProperty font;
  font.Construct(type, size, red, green, blue, weight, edgeWidth, edgeRed, edgeGreen, edgeBlue);
  return font;
}

bool SFontRefs::AllExist() const {
  return type.Exists() && size.Exists() && red.Exists() && green.Exists() && blue.Exists() && weight.Exists() &&
         edgeRed.Exists() && edgeGreen.Exists() && edgeBlue.Exists() && edgeWidth.Exists();
}

void SFontRefs::Write(const textsurface::CTextSurfaceProperty& font) const {
  // Each field goes to the reference at the same script position, with edge width last.
  type.Set(font.fontType);
  size.Set(font.fontSize);
  red.Set(font.color.r);
  green.Set(font.color.g);
  blue.Set(font.color.b);
  weight.Set(font.weight);
  edgeRed.Set(font.edgeColor.r);
  edgeGreen.Set(font.edgeColor.g);
  edgeBlue.Set(font.edgeColor.b);
  edgeWidth.Set(font.edgeWidth);
}

bool SFontRefs::WriteAllOrNothing(const textsurface::CTextSurfaceProperty& font) const {
  // The check must come first: Write alone would skip a missing reference and still fill the other
  // nine.
  if (!AllExist())
    return false;
  Write(font);
  return true;
}

}  // namespace partsengine
