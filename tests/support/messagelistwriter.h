// Writes the saved form of one event message list for tests and fuzz seeds,
// at any parts data version: the second tag only from the version that
// carries it, the value kind as an int32 before the version that makes it a
// byte.  The version gates and kind codes are the reader's own constants;
// counts can be written wrong on purpose.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace messagelistwriter {

using Bytes = std::vector<uint8_t>;

struct SValue {
  // Written as it stands: the whole int32 before the byte-kind version,
  // its low byte from then on.  Kinds other than 1-4 have no body.
  int32_t kind = 1;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  uint8_t boolByte = 0;
  std::string text;
};

SValue Int(int32_t value);
SValue Float(float value);
SValue Bool(uint8_t byte);
SValue String(const std::string& text);
SValue OtherKind(int32_t kind);

struct SMessage {
  SMessage() = default;
  SMessage(int32_t number_, int32_t firstTag_, int32_t secondTag_, int32_t eventType_, std::vector<SValue> values_)
      : number(number_), firstTag(firstTag_), secondTag(secondTag_), eventType(eventType_), values(std::move(values_)) {}

  int32_t number = 0;
  int32_t firstTag = -1;
  int32_t secondTag = -1;  // left out before the second-tag version
  int32_t eventType = 0;
  std::vector<SValue> values;
  std::optional<int32_t> valueCount;  // written instead of values.size()
};

// count: written instead of messages.size().
Bytes WriteMessageList(const std::vector<SMessage>& messages, int32_t version,
                       std::optional<int32_t> count = std::nullopt);

}  // namespace messagelistwriter
