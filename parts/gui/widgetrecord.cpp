#include "parts/gui/widgetrecord.h"

#include "base/fileimage.h"
#include "base/types.h"

namespace partsengine {

bool WidgetTextPropertyDiffers(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b) {
  return a.fontType != b.fontType || a.fontSize != b.fontSize || a.color.r != b.color.r || a.color.g != b.color.g ||
         a.color.b != b.color.b || a.weight != b.weight || a.edgeWidth != b.edgeWidth ||
         a.edgeColor.r != b.edgeColor.r || a.edgeColor.g != b.edgeColor.g || a.edgeColor.b != b.edgeColor.b;
}

bool ReadWidgetBGR(fileimage::CFileImageAnalyser& reader, common::SColor& colour) {
  int32_t b = 0, g = 0, r = 0;
  if (!reader.ReadInt32(b) || !reader.ReadInt32(g) || !reader.ReadInt32(r))
    return false;
  colour.Set(r, g, b, 255);
  return true;
}

void WriteWidgetBGR(fileimage::CFileImageMaker& writer, const common::SColor& colour) {
  writer.WriteInt32(colour.b);
  writer.WriteInt32(colour.g);
  writer.WriteInt32(colour.r);
}

}  // namespace partsengine
