// Writes a button's record of the parts data (what follows the parts model
// of a type-0 parts) for tests and fuzz seeds, field by field and
// independent of the button's own Save, at any data version: the version
// gate is the reader's own constant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace buttonrecordwriter {

using Bytes = std::vector<uint8_t>;

struct SButtonRecord {
  int32_t width = 200;
  int32_t height = 30;
  uint8_t enabled = 1;                  // the byte as written
  int32_t colour[3] = {200, 200, 200};  // R, G, B
  int32_t fontType = 0;
  int32_t fontSize = 16;
  int32_t fontColour[3] = {255, 255, 255};  // R, G, B (written B, G, R)
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeColour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
  std::string cgName;
  std::string flatName;
  std::string text;
  int32_t textPosition = 5;  // one byte from the byte version on, else int32
  int32_t charSpacing = 0;
  int32_t lineSpacing = 0;
};

Bytes WriteButtonRecord(int32_t version, const SButtonRecord& record);

}  // namespace buttonrecordwriter
