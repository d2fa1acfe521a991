// Writes the records of the check box, the scroll bar and the radio button
// box in the parts data (what follows the parts model of a type-1, 2/3 or 9
// parts) for tests and fuzz seeds, field by field and independent of the
// widgets' own Save, at any data version: the version gates are the readers'
// own constants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace widgetrecordwriter {

using Bytes = std::vector<uint8_t>;

struct SCheckBoxRecord {
  int32_t width = 16;
  int32_t height = 16;
  uint8_t enabled = 1;  // the bytes as written
  uint8_t checked = 0;
  int32_t colour[3] = {200, 200, 200};  // R, G, B
  int32_t fontType = 0;
  int32_t fontSize = 16;
  int32_t fontColour[3] = {255, 255, 255};  // R, G, B (written B, G, R)
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeColour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
  std::string cgName;
  std::string overrideCGName;  // these four only from the override version on
  std::string overrideCheckedCGName;
  std::string flatName;
  std::string overrideFlatName;
  std::string overrideCheckedFlatName;
  std::string text;
  int32_t textPosition = 4;  // one byte from the byte version on, else int32
  uint8_t buttonMode = 0;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
};

struct SScrollbarRecord {
  int32_t length = 256;
  int32_t width = 24;
  int32_t prevSize = 24;
  int32_t nextSize = 24;
  int32_t total = 100;
  int32_t display = 1;
  int32_t position = 0;
  float rate = 0.0f;
  int32_t step = 1;
  // CG name, then the previous, next, bar and background overrides; the
  // same for the flats.  The overrides only from the override version on.
  std::string cgNames[5];
  std::string flatNames[5];
  int32_t totalLink = 0;
  int32_t displayLink = 0;
};

Bytes WriteCheckBoxRecord(int32_t version, const SCheckBoxRecord& record);
Bytes WriteScrollbarRecord(int32_t version, const SScrollbarRecord& record);
// The count as given, then the numbers.
Bytes WriteRadioButtonBoxRecord(int32_t count, const std::vector<int32_t>& numbers);

}  // namespace widgetrecordwriter
