/*
 * Serializes the three box records into a CFileImageMaker one field after another and returns its
 * bytes. All three begin with width, height, the font and the read-only byte, and all contain the
 * four box colours. WriteBoxFont and WriteBoxColours write those shared parts, so the three
 * layouts match wherever they coincide. Texts go through WriteCString, and flags are written as
 * single bytes exactly as stored.
 */
#include "tests/support/textboxrecordwriter.h"

#include "base/fileimage.h"

namespace textboxrecordwriter {

namespace {

void WriteBoxFont(fileimage::CFileImageMaker& out, const SFontRecord& font) {
  out.WriteInt32(font.type);
  out.WriteInt32(font.size);
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(font.colour[i]);
  out.WriteFloat(font.weight);
  out.WriteFloat(font.edge);
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(font.edgeColour[i]);
}

void WriteBoxColours(fileimage::CFileImageMaker& out, const SBoxColours& colours) {
  // Writes four colours of three channels each in array order, twelve ints in all.
  for (const auto& colour : colours.rgb) {
    for (int32_t channel : colour)
      out.WriteInt32(channel);
  }
}

}  // namespace

Bytes WriteTextBoxRecord(const STextBoxRecord& r) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(r.width);
  out.WriteInt32(r.height);
  WriteBoxFont(out, r.font);
  out.WriteU8(r.readOnly);
  out.WriteCString(r.text);
  out.WriteInt32(r.maxChars);
  WriteBoxColours(out, r.colours);
  out.WriteCString(r.cgName);
  out.WriteInt32(r.charSpacing);
  out.WriteU8(r.inputState);
  return out.GetBytes();
}

Bytes WriteMultiTextBoxRecord(const SMultiTextBoxRecord& r) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(r.width);
  out.WriteInt32(r.height);
  WriteBoxFont(out, r.font);
  out.WriteU8(r.readOnly);
  out.WriteCString(r.text);
  out.WriteInt32(r.maxChars);
  WriteBoxColours(out, r.colours);
  // The scroll positions and scrollbar flags sit between the colours and the CG name, whereas the
  // single-line box writes the name right after the colours.
  out.WriteInt32(r.scrollPos[0]);
  out.WriteInt32(r.scrollPos[1]);
  out.WriteU8(r.scrollbarShown[0]);
  out.WriteU8(r.scrollbarShown[1]);
  out.WriteCString(r.cgName);
  out.WriteInt32(r.charSpacing);
  out.WriteInt32(r.lineSpacing);
  for (int32_t padding : r.padding)
    out.WriteInt32(padding);
  return out.GetBytes();
}

Bytes WriteSpinBoxRecord(const SSpinBoxRecord& r) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(r.width);
  out.WriteInt32(r.height);
  WriteBoxFont(out, r.font);
  out.WriteU8(r.readOnly);
  // The five floats keep this order. The default maximum and minimum are the largest finite float
  // and its negative.
  for (float value : {r.value, r.defaultValue, r.maximum, r.minimum, r.increment})
    out.WriteFloat(value);
  out.WriteInt32(r.decimals);
  WriteBoxColours(out, r.colours);
  out.WriteCString(r.cgName);
  out.WriteInt32(r.charSpacing);
  return out.GetBytes();
}

}  // namespace textboxrecordwriter
