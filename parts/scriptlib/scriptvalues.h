// Values the "PartsEngine" families pass in groups: colour triples and
// fonts.
//
// A font travels between script and engine as ten values in the script's
// order: type, size, red, green, blue, weight, edge red, edge green, edge
// blue, edge width.  The text property's Construct takes the edge width
// before the edge colour; MakeTextProperty keeps the two orders apart.
#pragma once

#include <cstdint>

#include "base/types.h"
#include "interfaces/textsurface.h"
#include "parts/scriptlib/scriptargs.h"

namespace partsengine {

// Three colour channels as a script passes them; the widget colours store
// them unclamped and compare all three.
struct SColorTriple {
  int32_t red = 0;
  int32_t green = 0;
  int32_t blue = 0;

  bool operator==(const SColorTriple&) const = default;
};

// The colour with each channel clamped to 0..255 and alpha 255.
common::SColor ClampedColor(int32_t red, int32_t green, int32_t blue);

// The text property of a font's ten values (colours clamped, alphas 255).
textsurface::CTextSurfaceProperty MakeTextProperty(int32_t type, int32_t size, int32_t red, int32_t green, int32_t blue,
                                                   float weight, int32_t edgeRed, int32_t edgeGreen, int32_t edgeBlue,
                                                   float edgeWidth);

// The ten references of a font getter, in the script's order.
struct SFontRefs {
  CRefInt type;
  CRefInt size;
  CRefInt red;
  CRefInt green;
  CRefInt blue;
  CRefFloat weight;
  CRefInt edgeRed;
  CRefInt edgeGreen;
  CRefInt edgeBlue;
  CRefFloat edgeWidth;

  bool AllExist() const;
  // Writes the ten values; a reference that names no variable is skipped.
  void Write(const textsurface::CTextSurfaceProperty& font) const;
  // Writes all ten only when every reference names a variable; false, and
  // nothing written, otherwise.
  bool WriteAllOrNothing(const textsurface::CTextSurfaceProperty& font) const;
};

}  // namespace partsengine
