/*
 * Serializes an SButtonRecord into the byte order the parts reader expects. The version decides
 * only how wide the text position is written.
 */
#include "tests/support/buttonrecordwriter.h"

#include "base/fileimage.h"
#include "parts/gui/button.h"

namespace buttonrecordwriter {

Bytes WriteButtonRecord(int32_t version, const SButtonRecord& r) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(r.width);
  out.WriteInt32(r.height);
  out.WriteU8(r.enabled);
  for (int32_t c : r.colour)
    out.WriteInt32(c);
  out.WriteInt32(r.fontType);
  out.WriteInt32(r.fontSize);
  // The struct keeps colours as R, G, B, but they are written from index 2 down, so the bytes go
  // B, G, R.
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(r.fontColour[i]);
  out.WriteFloat(r.weight);
  out.WriteFloat(r.edge);
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(r.edgeColour[i]);
  out.WriteCString(r.cgName);
  out.WriteCString(r.flatName);
  out.WriteCString(r.text);
  // From kButtonBytePositionVersion on, only the low 8 bits are written (a position of 261 writes
  // 5). Older versions write the full int32.
  if (version >= partsengine::kButtonBytePositionVersion)
    out.WriteU8(r.textPosition & 0xFF);
  else
    out.WriteInt32(r.textPosition);
  out.WriteInt32(r.charSpacing);
  out.WriteInt32(r.lineSpacing);
  return out.GetBytes();
}

}  // namespace buttonrecordwriter
