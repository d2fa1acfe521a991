/*
 * Serializes widget test records into the byte layouts the parts readers expect. Each function
 * fills one CFileImageMaker in field order and returns its bytes. The data version decides which
 * fields appear. From kWidgetOverrideNamesVersion on, the check box adds two override names after
 * each of its CG and flat names, and the scroll bar writes five names per set instead of one. From
 * kButtonBytePositionVersion on, the check box's text position shrinks to one byte. The radio
 * button box writes its count without checking it against the list, so a test can make the two
 * disagree.
 */
#include "tests/support/widgetrecordwriter.h"

#include "base/fileimage.h"
#include "parts/gui/button.h"
#include "parts/gui/checkbox.h"

namespace widgetrecordwriter {

namespace {

// Walks the indices from 2 down to 0, so an R, G, B array lands in the file as B, G, R.
void WriteRecordBGR(fileimage::CFileImageMaker& out, const int32_t (&rgb)[3]) {
  for (int i = 2; i >= 0; --i)
    out.WriteInt32(rgb[i]);
}

}  // namespace

Bytes WriteCheckBoxRecord(int32_t version, const SCheckBoxRecord& r) {
  const bool overrides = version >= partsengine::kWidgetOverrideNamesVersion;
  fileimage::CFileImageMaker out;
  out.WriteInt32(r.width);
  out.WriteInt32(r.height);
  out.WriteU8(r.enabled);
  out.WriteU8(r.checked);
  for (int32_t c : r.colour)
    out.WriteInt32(c);
  out.WriteInt32(r.fontType);
  out.WriteInt32(r.fontSize);
  WriteRecordBGR(out, r.fontColour);
  out.WriteFloat(r.weight);
  out.WriteFloat(r.edge);
  WriteRecordBGR(out, r.edgeColour);
  out.WriteCString(r.cgName);
  if (overrides) {
    out.WriteCString(r.overrideCGName);
    out.WriteCString(r.overrideCheckedCGName);
  }
  out.WriteCString(r.flatName);
  if (overrides) {
    out.WriteCString(r.overrideFlatName);
    out.WriteCString(r.overrideCheckedFlatName);
  }
  out.WriteCString(r.text);
  // The newer layout keeps only the low byte, so a position of 260 is written as 4.
  if (version >= partsengine::kButtonBytePositionVersion)
    out.WriteU8(uint8_t(r.textPosition & 0xFF));
  else
    out.WriteInt32(r.textPosition);
  out.WriteU8(r.buttonMode);
  out.WriteInt32(r.charSpacing);
  out.WriteInt32(r.lineSpacing);
  return out.GetBytes();
}

Bytes WriteScrollbarRecord(int32_t version, const SScrollbarRecord& r) {
  const bool overrides = version >= partsengine::kWidgetOverrideNamesVersion;
  fileimage::CFileImageMaker out;
  for (int32_t value : {r.length, r.width, r.prevSize, r.nextSize, r.total, r.display, r.position})
    out.WriteInt32(value);
  out.WriteFloat(r.rate);
  out.WriteInt32(r.step);
  for (const std::string* names : {r.cgNames, r.flatNames}) {
    // Before the override version, only element 0 of each array is written, which is the plain
    // name; the four override slots are left out.
    for (int i = 0; i < (overrides ? 5 : 1); ++i)
      out.WriteCString(names[i]);
  }
  out.WriteInt32(r.totalLink);
  out.WriteInt32(r.displayLink);
  return out.GetBytes();
}

Bytes WriteRadioButtonBoxRecord(int32_t count, const std::vector<int32_t>& numbers) {
  fileimage::CFileImageMaker out;
  out.WriteInt32(count);
  for (int32_t number : numbers)
    out.WriteInt32(number);
  return out.GetBytes();
}

}  // namespace widgetrecordwriter
