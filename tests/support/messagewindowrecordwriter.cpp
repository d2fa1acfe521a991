/*
 * Lays out one message window record as a flat byte image in a fixed field order: an active byte,
 * colour and image names, the mark animation settings and position, the text and its area, then
 * font, edge and speed settings, the already-read byte and the message number. Only the text
 * position changes width with the version.
 */
#include "tests/support/messagewindowrecordwriter.h"

#include "base/fileimage.h"
#include "parts/gui/messagewindow.h"

namespace messagewindowrecordwriter {

Bytes WriteMessageWindowRecord(int32_t version, const SMessageWindowRecord& r) {
  fileimage::CFileImageMaker out;
  // active and alreadyRead go out through WriteU8 rather than WriteBool, so tests can place byte
  // values other than 0 and 1 in the image.
  out.WriteU8(r.active);
  for (int32_t c : r.inactiveColour)
    out.WriteInt32(c);
  out.WriteCString(r.cgName);
  out.WriteCString(r.flatName);
  out.WriteCString(r.markCGName);
  out.WriteCString(r.markFlatName);
  out.WriteInt32(r.markLoopStart);
  out.WriteInt32(r.markLoopCount);
  out.WriteInt32(r.markLoopTime);
  for (int32_t v : r.markPos)
    out.WriteInt32(v);
  out.WriteCString(r.text);
  for (int32_t v : r.textArea)
    out.WriteInt32(v);
  // From the byte-position version the position is cut to its low byte, so 257 is written as 1;
  // before it the full int32 goes out.
  if (version >= partsengine::kMessageWindowBytePositionVersion)
    out.WriteU8(uint8_t(r.textPosition & 0xFF));
  else
    out.WriteInt32(r.textPosition);
  out.WriteInt32(r.fontType);
  out.WriteInt32(r.fontSize);
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(r.fontColour[i]);
  out.WriteFloat(r.weight);
  out.WriteFloat(r.edge);
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(r.edgeColour[i]);
  out.WriteInt32(r.charSpeed);
  out.WriteInt32(r.charSpacing);
  out.WriteInt32(r.lineSpacing);
  out.WriteU8(r.alreadyRead);
  out.WriteInt32(r.messageNumber);
  return out.GetBytes();
}

}  // namespace messagewindowrecordwriter
