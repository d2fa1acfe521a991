// Writes a message window's record of the parts data (what follows the parts
// model of a type-10 parts) for tests and fuzz seeds, field by field and
// independent of the window's own Save, at any data version: the version
// gate is the reader's own constant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace messagewindowrecordwriter {

using Bytes = std::vector<uint8_t>;

struct SMessageWindowRecord {
  uint8_t active = 0;                          // the byte as written
  int32_t inactiveColour[3] = {255, 255, 255};  // R, G, B
  std::string cgName;
  std::string flatName;
  std::string markCGName;
  std::string markFlatName;
  int32_t markLoopStart = 0;
  int32_t markLoopCount = 0;
  int32_t markLoopTime = 0;
  int32_t markPos[3] = {0, 0, 0};
  std::string text;
  int32_t textArea[4] = {10, 15, 0, 0};
  int32_t textPosition = 1;  // one byte from the byte version on, else int32
  int32_t fontType = 0;
  int32_t fontSize = 26;
  int32_t fontColour[3] = {255, 255, 255};  // R, G, B (written B, G, R)
  float weight = 0.0f;
  float edge = 0.0f;
  int32_t edgeColour[3] = {0, 0, 0};  // R, G, B (written B, G, R)
  int32_t charSpeed = 23;
  int32_t charSpacing = 0;
  int32_t lineSpacing = 3;
  uint8_t alreadyRead = 0;  // the byte as written
  int32_t messageNumber = -1;
};

Bytes WriteMessageWindowRecord(int32_t version, const SMessageWindowRecord& record);

}  // namespace messagewindowrecordwriter
