/*
 * Reads and writes a widget's text look in two forms. The binary file image stores colours blue,
 * green, red as 32-bit integers. The keyed EX dump puts every key after an optional prefix and
 * writes colours as red, green, blue tuples. The file also holds shared key texts, a comparison of
 * two looks, and a reader for a field that older data stored as a 32-bit integer.
 */
#include "parts/gui/widgetrecord.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "base/types.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

// Compares ten fields: font type, font size, weight, edge width, and the red, green and blue of
// both colours. The alpha of the colours is not compared.
bool WidgetTextPropertyDiffers(const textsurface::CTextSurfaceProperty& a, const textsurface::CTextSurfaceProperty& b) {
  return a.fontType != b.fontType || a.fontSize != b.fontSize || a.color.r != b.color.r || a.color.g != b.color.g ||
         a.color.b != b.color.b || a.weight != b.weight || a.edgeWidth != b.edgeWidth ||
         a.edgeColor.r != b.edgeColor.r || a.edgeColor.g != b.edgeColor.g || a.edgeColor.b != b.edgeColor.b;
}

namespace {

bool ReadWidgetBGR(fileimage::CFileImageAnalyser& reader, common::SColor& colour) {
  int32_t b = 0, g = 0, r = 0;
  // On a failed read the colour keeps its value, since the parts go into locals first. A colour
  // that is read always gets alpha 255.
  if (!reader.ReadInt32(b) || !reader.ReadInt32(g) || !reader.ReadInt32(r))
    return false;
  colour.Set(r, g, b, 255);
  return true;
}

void WriteWidgetBGR(fileimage::CFileImageMaker& writer, const common::SColor& colour) {
  // Alpha is not written; ReadWidgetBGR sets it back to 255.
  writer.WriteInt32(colour.b);
  writer.WriteInt32(colour.g);
  writer.WriteInt32(colour.r);
}

}  // namespace

void WriteWidgetFont(fileimage::CFileImageMaker& writer, const textsurface::CTextSurfaceProperty& property) {
  // The field order here is the order ReadWidgetFont reads, so the two must change together.
  writer.WriteInt32(property.fontType);
  writer.WriteInt32(property.fontSize);
  WriteWidgetBGR(writer, property.color);
  writer.WriteFloat(property.weight);
  writer.WriteFloat(property.edgeWidth);
  WriteWidgetBGR(writer, property.edgeColor);
}

bool ReadWidgetFont(fileimage::CFileImageAnalyser& reader, textsurface::CTextSurfaceProperty& property) {
  // A failure returns false at once. Fields read before it stay overwritten, and the floats skip
  // FiniteDumpFloat.
  if (!reader.ReadInt32(property.fontType) || !reader.ReadInt32(property.fontSize) ||
      !ReadWidgetBGR(reader, property.color) || !reader.ReadFloat(property.weight) ||
      !reader.ReadFloat(property.edgeWidth) || !ReadWidgetBGR(reader, property.edgeColor))
    return false;
  property.weight = FiniteDumpFloat(property.weight);
  property.edgeWidth = FiniteDumpFloat(property.edgeWidth);
  return true;
}

const std::string& WidgetTextKey() { return SJIS("テキスト"); }
const std::string& WidgetTextPositionKey() { return SJIS("テキスト位置"); }
const std::string& WidgetReadOnlyKey() { return SJIS("読み取り専用"); }
const std::string& WidgetMaxCharsKey() { return SJIS("最大文字数"); }

bool ReadWidgetByteField(fileimage::CFileImageAnalyser& reader, int32_t version, int32_t byteVersion,
                            uint8_t& position) {
  // Data of version byteVersion or later store one byte. Older data store a 32-bit integer, and
  // only its low 8 bits are kept, so 261 becomes 5. When the read fails, the field keeps its
  // value.
  if (version >= byteVersion)
    return reader.ReadU8(position);
  int32_t wide = 0;
  if (!reader.ReadInt32(wide))
    return false;
  position = uint8_t(wide & 0xFF);
  return true;
}

namespace {

// The text-look keys, in dump order.
const std::string& FontTypeKey() { return SJIS("フォントタイプ"); }
const std::string& FontSizeKey() { return SJIS("フォントサイズ"); }
const std::string& FontColourKey() { return SJIS("フォント色"); }
const std::string& FontWeightKey() { return SJIS("フォント太さ"); }
const std::string& FontEdgeKey() { return SJIS("フォント縁取り"); }
const std::string& FontEdgeColourKey() { return SJIS("フォント縁取り色"); }

}  // namespace

void DumpWidgetFont(CDumpWriter& writer, const textsurface::CTextSurfaceProperty& p, const std::string& prefix) {
  writer.WriteInt(prefix + FontTypeKey(), p.fontType);
  writer.WriteInt(prefix + FontSizeKey(), p.fontSize);
  writer.WriteInts(prefix + FontColourKey(), {p.color.r, p.color.g, p.color.b});
  writer.WriteFloat(prefix + FontWeightKey(), p.weight);
  writer.WriteFloat(prefix + FontEdgeKey(), p.edgeWidth);
  writer.WriteInts(prefix + FontEdgeColourKey(), {p.edgeColor.r, p.edgeColor.g, p.edgeColor.b});
}

void ReadWidgetFontEX(const common::CEXTreeReader& tree, textsurface::CTextSurfaceProperty& property,
                      int32_t sizeDefault, int32_t colourDefault, const std::string& prefix) {
  // Each tuple element falls back on its own, so a colour tuple of two values takes colourDefault
  // for blue. An absent type, weight, edge width or edge colour element reads 0, and an absent
  // size reads sizeDefault.
  const common::CEXArrayReader colour(tree.GetArray(prefix + FontColourKey()));
  const common::CEXArrayReader edge(tree.GetArray(prefix + FontEdgeColourKey()));
  property.Construct(tree.GetInt(prefix + FontTypeKey(), 0), tree.GetInt(prefix + FontSizeKey(), sizeDefault),
                     colour.GetInt(0, colourDefault), colour.GetInt(1, colourDefault), colour.GetInt(2, colourDefault),
                     tree.GetFloat(prefix + FontWeightKey(), 0.0f), tree.GetFloat(prefix + FontEdgeKey(), 0.0f),
                     edge.GetInt(0, 0), edge.GetInt(1, 0), edge.GetInt(2, 0));
}

}  // namespace partsengine
