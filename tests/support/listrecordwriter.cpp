/*
 * Serialises list-box and combo-box records field by field. Ints are written as four bytes, low
 * byte first. Floats go through the same path as their raw bits. Strings are their bytes followed
 * by a zero byte, with no length prefix. Shared font and item helpers give both records the same
 * layout for those parts.
 */
#include "tests/support/listrecordwriter.h"

#include <cstring>

namespace listrecordwriter {

namespace {

void PutListInt(Bytes& out, int32_t value) {
  // Shifting the unsigned bits gives low-first order on any host, so -1 becomes FF FF FF FF.
  const uint32_t bits = uint32_t(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(uint8_t(bits >> shift));
}

void PutListFloat(Bytes& out, float value) {
  int32_t bits = 0;
  // The float's bits are copied unchanged, so 1.0f is written as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof bits);
  PutListInt(out, bits);
}

void PutListText(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

void PutListFont(Bytes& out, const SListFont& font) {
  PutListInt(out, font.type);
  PutListInt(out, font.size);
  // Colour index 2 goes out first, so the order in the file is B, G, R.
  for (int i = 2; i >= 0; --i)
    PutListInt(out, font.colour[i]);
  PutListFloat(out, font.weight);
  PutListFloat(out, font.edge);
  for (int i = 2; i >= 0; --i)
    PutListInt(out, font.edgeColour[i]);
}

void PutListItems(Bytes& out, int32_t count, const std::vector<std::string>& items) {
  // A count of -1 writes the real item count; any other value is written as given. For example,
  // items {"a","b"} with count 5 claim five items but carry two.
  PutListInt(out, count == -1 ? int32_t(items.size()) : count);
  for (const std::string& item : items)
    PutListText(out, item);
}

}  // namespace

Bytes WriteListBoxRecord(const SListBoxRecord& r) {
  Bytes out;
  for (int32_t value : {r.width, r.rowHeight, r.height, r.marginX, r.marginY})
    PutListInt(out, value);
  PutListText(out, r.cgName);
  PutListInt(out, r.scrollPos);
  PutListFont(out, r.font);
  PutListItems(out, r.count, r.items);
  PutListInt(out, r.selection);
  PutListInt(out, r.charSpacing);
  return out;
}

Bytes WriteComboBoxRecord(const SComboBoxRecord& r) {
  Bytes out;
  for (int32_t value : {r.width, r.height, r.marginX, r.marginY})
    PutListInt(out, value);
  PutListText(out, r.cgName);
  PutListText(out, r.text);
  PutListFont(out, r.font);
  for (int32_t value : {r.charSpacing, r.listRowHeight, r.listHeight, r.listMarginX, r.listMarginY, r.listScrollPos})
    PutListInt(out, value);
  PutListFont(out, r.listFont);
  PutListItems(out, r.count, r.items);
  PutListInt(out, r.selection);
  PutListInt(out, r.listCharSpacing);
  return out;
}

}  // namespace listrecordwriter
