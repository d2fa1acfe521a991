// Writes the records of the text box, the multi-line text box and the spin
// box in the parts data (what follows the parts model of a type-4, 7 or 11
// parts) for tests and fuzz seeds, field by field and independent of the
// widgets' own Save.  The one-byte flags are written as given, so a test can
// store values other than 0 and 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace textboxrecordwriter {

using Bytes = std::vector<uint8_t>;

// A text look as a record holds it.
struct SFontRecord {
  int32_t type = 0;
  int32_t size = 24;
  int32_t colour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeColour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
};

// Background, read-only background, frame and selection colours, R, G, B.
struct SBoxColours {
  int32_t rgb[4][3] = {{255, 255, 255}, {150, 150, 150}, {100, 100, 100}, {200, 200, 200}};
};

struct STextBoxRecord {
  int32_t width = 200;
  int32_t height = 30;
  SFontRecord font;
  uint8_t readOnly = 0;
  std::string text;
  int32_t maxChars = 2000;
  SBoxColours colours;
  std::string cgName;
  int32_t charSpacing = 0;
  uint8_t inputState = 1;
};

struct SMultiTextBoxRecord {
  int32_t width = 256;
  int32_t height = 256;
  SFontRecord font{0, 16};
  uint8_t readOnly = 0;
  std::string text;
  int32_t maxChars = 2000;
  SBoxColours colours;
  int32_t scrollPos[2] = {0, 0};       // vertical, horizontal
  uint8_t scrollbarShown[2] = {1, 1};  // vertical, horizontal
  std::string cgName;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
  int32_t padding[4] = {3, 3, 3, 3};  // top, bottom, left, right
};

struct SSpinBoxRecord {
  int32_t width = 200;
  int32_t height = 30;
  SFontRecord font{0, 16};
  uint8_t readOnly = 0;
  float value = 0.0f;
  float defaultValue = 0.0f;
  float maximum = 3.402823466e38f;
  float minimum = -3.402823466e38f;
  float increment = 1.0f;
  int32_t decimals = 0;
  SBoxColours colours;
  std::string cgName;
  int32_t charSpacing = 0;
};

Bytes WriteTextBoxRecord(const STextBoxRecord& record);
Bytes WriteMultiTextBoxRecord(const SMultiTextBoxRecord& record);
Bytes WriteSpinBoxRecord(const SSpinBoxRecord& record);

}  // namespace textboxrecordwriter
