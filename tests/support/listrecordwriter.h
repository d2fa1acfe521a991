// Writes the records of the list box and the combo box in the parts data
// (what follows the parts model of a type-5 or type-6 parts) for tests and
// fuzz seeds, field by field and independent of the widgets' own Save.  The
// item count is written as given, so a record may claim more items than it
// holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace listrecordwriter {

using Bytes = std::vector<uint8_t>;

struct SListFont {
  int32_t type = 0;
  int32_t size = 16;
  int32_t colour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeColour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
};

struct SListBoxRecord {
  int32_t width = 200;
  int32_t rowHeight = 16;
  int32_t height = 150;
  int32_t marginX = 8;
  int32_t marginY = 2;
  std::string cgName;
  int32_t scrollPos = 0;
  SListFont font;
  int32_t count = -1;  // -1: the number of items
  std::vector<std::string> items;
  int32_t selection = -1;
  int32_t charSpacing = 0;
};

struct SComboBoxRecord {
  int32_t width = 200;
  int32_t height = 16;
  int32_t marginX = 8;
  int32_t marginY = 2;
  std::string cgName;
  std::string text;
  SListFont font;
  int32_t charSpacing = 0;
  int32_t listRowHeight = 16;
  int32_t listHeight = 150;
  int32_t listMarginX = 8;
  int32_t listMarginY = 2;
  int32_t listScrollPos = 0;
  SListFont listFont;
  int32_t count = -1;  // -1: the number of items
  std::vector<std::string> items;
  int32_t selection = -1;
  int32_t listCharSpacing = 0;
};

Bytes WriteListBoxRecord(const SListBoxRecord& record);
Bytes WriteComboBoxRecord(const SComboBoxRecord& record);

}  // namespace listrecordwriter
