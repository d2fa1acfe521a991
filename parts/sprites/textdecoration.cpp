/*
 * Converts a text decoration between its binary file image (Save and Load), a dump of key = value
 * lines (Dump) and an EX tree (ReadEX), and builds highlight ranges. Dump and ReadEX name their
 * entries through the same key helpers, so a dumped key is the one read back. The binary form
 * stores colours blue, green, red, the other forms red, green, blue; property.Construct always
 * receives red, green, blue.
 */
#include "parts/sprites/textdecoration.h"

#include "base/fileimage.h"
#include "base/sjis.h"
#include "exdata/exreaderwrappers.h"
#include "parts/core/dumpwriter.h"

namespace partsengine {

namespace {

const std::string& FontTypeKey() { return SJIS("フォントタイプ"); }
const std::string& FontSizeKey() { return SJIS("フォントサイズ"); }
const std::string& FontColorKey() { return SJIS("フォント色"); }
const std::string& FontWeightKey() { return SJIS("フォント太さ"); }
const std::string& FontEdgeKey() { return SJIS("フォント縁取り"); }
const std::string& FontEdgeColorKey() { return SJIS("フォント縁取り色"); }
const std::string& CharSpacingKey() { return SJIS("字間隔"); }
const std::string& LineSpacingKey() { return SJIS("行間隔"); }

// Writes blue first; ReadColor reads the three back in the same order.
void WriteColor(fileimage::CFileImageMaker& writer, const common::SColor& color) {
  writer.WriteInt32(color.b);
  writer.WriteInt32(color.g);
  writer.WriteInt32(color.r);
}

// Blue, green, red.
bool ReadColor(fileimage::CFileImageAnalyser& reader, int32_t rgb[3]) {
  // The && chain stops at the first failed read, leaving later elements as the caller set them;
  // the first value read (blue) lands in rgb[2], so rgb ends up red, green, blue.
  return reader.ReadInt32(rgb[2]) && reader.ReadInt32(rgb[1]) && reader.ReadInt32(rgb[0]);
}

// The array [red, green, blue] at the key; a missing element is 0.
void ReadEXColor(const common::CEXTreeReader& tree, const std::string& key, int32_t rgb[3]) {
  const common::CEXArrayReader array(tree.GetArray(key));
  for (int i = 0; i < 3; ++i)
    rgb[i] = array.GetInt(i, 0);
}

}  // namespace

CTextHighlightModel MakeHighlight(int32_t start, int32_t count, int32_t red, int32_t green, int32_t blue) {
  CTextHighlightModel h;
  h.start = start;
  h.count = count;
  // The sum is taken unsigned so it wraps instead of overflowing: start 5, count 3 gives end 7;
  // count 0 gives end 4, a range no index satisfies; start INT32_MAX with count 2 gives INT32_MIN.
  h.end = static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(count) - 1u);
  h.red = red;
  h.green = green;
  h.blue = blue;
  return h;
}

bool CTextDecoration::Save(fileimage::CFileImageMaker& writer) const {
  writer.WriteInt32(property.fontType);
  writer.WriteInt32(property.fontSize);
  WriteColor(writer, property.color);
  writer.WriteFloat(property.weight);
  writer.WriteFloat(property.edgeWidth);
  WriteColor(writer, property.edgeColor);
  writer.WriteInt32(charSpacing);
  writer.WriteInt32(lineSpacing);
  return true;
}

bool CTextDecoration::Load(fileimage::CFileImageAnalyser& reader) {
  // Everything is read into locals first; the members are set only after the whole chain has
  // succeeded.
  int32_t type = 0, size = 0, color[3] = {}, edgeColor[3] = {}, chars = 0, lines = 0;
  float weight = 0.0f, edge = 0.0f;
  if (!reader.ReadInt32(type) || !reader.ReadInt32(size) || !ReadColor(reader, color) || !reader.ReadFloat(weight) ||
      !reader.ReadFloat(edge) || !ReadColor(reader, edgeColor) || !reader.ReadInt32(chars) ||
      !reader.ReadInt32(lines))
    return false;
  // color[0] is red because ReadColor stored the first-read blue at index 2.
  property.Construct(type, size, color[0], color[1], color[2], weight, edge, edgeColor[0], edgeColor[1],
                     edgeColor[2]);
  charSpacing = chars;
  lineSpacing = lines;
  return true;
}

bool CTextDecoration::Dump(const std::string& prefix, std::string& out) const {
  CDumpWriter writer(prefix, out);
  writer.WriteInt(FontTypeKey(), property.fontType);
  writer.WriteInt(FontSizeKey(), property.fontSize);
  writer.WriteInts(FontColorKey(), {property.color.r, property.color.g, property.color.b});
  writer.WriteFloat(FontWeightKey(), property.weight);
  writer.WriteFloat(FontEdgeKey(), property.edgeWidth);
  writer.WriteInts(FontEdgeColorKey(), {property.edgeColor.r, property.edgeColor.g, property.edgeColor.b});
  writer.WriteInt(CharSpacingKey(), charSpacing);
  writer.WriteInt(LineSpacingKey(), lineSpacing);
  return true;
}

bool CTextDecoration::ReadEX(const common::CEXTreeReader& tree) {
  int32_t color[3] = {};
  int32_t edgeColor[3] = {};
  ReadEXColor(tree, FontColorKey(), color);
  ReadEXColor(tree, FontEdgeColorKey(), edgeColor);
  // The EX colour arrays are already red, green, blue, so their elements pass in index order; a
  // missing key gives the type, size, weight and edge 0.
  property.Construct(tree.GetInt(FontTypeKey(), 0), tree.GetInt(FontSizeKey(), 0), color[0], color[1], color[2],
                     tree.GetFloat(FontWeightKey(), 0.0f), tree.GetFloat(FontEdgeKey(), 0.0f), edgeColor[0],
                     edgeColor[1], edgeColor[2]);
  charSpacing = tree.GetInt(CharSpacingKey(), 0);
  lineSpacing = tree.GetInt(LineSpacingKey(), 0);
  return true;
}

}  // namespace partsengine
