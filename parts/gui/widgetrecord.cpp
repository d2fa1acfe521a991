#include "parts/gui/widgetrecord.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/types.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

bool WidgetTextPropertyDiffers(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b) {
  return a.fontType != b.fontType || a.fontSize != b.fontSize || a.color.r != b.color.r || a.color.g != b.color.g ||
         a.color.b != b.color.b || a.weight != b.weight || a.edgeWidth != b.edgeWidth ||
         a.edgeColor.r != b.edgeColor.r || a.edgeColor.g != b.edgeColor.g || a.edgeColor.b != b.edgeColor.b;
}

namespace {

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

}  // namespace

void WriteWidgetFont(fileimage::CFileImageMaker& writer, const textsurface::CTextSurfaceProperty& property) {
  writer.WriteInt32(property.fontType);
  writer.WriteInt32(property.fontSize);
  WriteWidgetBGR(writer, property.color);
  writer.WriteFloat(property.weight);
  writer.WriteFloat(property.edgeWidth);
  WriteWidgetBGR(writer, property.edgeColor);
}

bool ReadWidgetFont(fileimage::CFileImageAnalyser& reader, textsurface::CTextSurfaceProperty& property) {
  if (!reader.ReadInt32(property.fontType) || !reader.ReadInt32(property.fontSize) ||
      !ReadWidgetBGR(reader, property.color) || !reader.ReadFloat(property.weight) ||
      !reader.ReadFloat(property.edgeWidth) || !ReadWidgetBGR(reader, property.edgeColor))
    return false;
  property.weight = FiniteDumpFloat(property.weight);
  property.edgeWidth = FiniteDumpFloat(property.edgeWidth);
  return true;
}

void DumpWidgetFont(CDumpWriter& writer, const textsurface::CTextSurfaceProperty& p) {
  writer.WriteInt(SJIS("フォントタイプ"), p.fontType);
  writer.WriteInt(SJIS("フォントサイズ"), p.fontSize);
  writer.WriteInts(SJIS("フォント色"), {p.color.r, p.color.g, p.color.b});
  writer.WriteFloat(SJIS("フォント太さ"), p.weight);
  writer.WriteFloat(SJIS("フォント縁取り"), p.edgeWidth);
  writer.WriteInts(SJIS("フォント縁取り色"), {p.edgeColor.r, p.edgeColor.g, p.edgeColor.b});
}

}  // namespace partsengine
