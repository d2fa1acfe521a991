// Writes the files of the per-game stores for tests and fuzz seeds, whole or
// damaged on purpose: "PSR" pass registers, "CommonSystemData.sav",
// "MsgSkip.msk", value files ("VSF") and the backlog's saved form.  Tags and
// versions are the readers' own constants; everything else is laid out here,
// byte by byte, independent of the code under test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace storewriter {

using Bytes = std::vector<uint8_t>;

// Little-endian fields one after another.
class CRecord {
public:
  CRecord& Int(int32_t value);
  CRecord& Float(float value);
  CRecord& Byte(uint8_t value);
  // The bytes and one zero byte.
  CRecord& Text(const std::string& text);
  // The bytes only.
  CRecord& Raw(const std::string& bytes);
  CRecord& Raw(const Bytes& bytes);
  const Bytes& Get() const { return m_bytes; }

private:
  Bytes m_bytes;
};

// A compressed store container; a claimed size of -1 is the real one.
struct SContainer {
  std::string tag;
  int32_t version = 0;
  Bytes body;
  int64_t claimedBodySize = -1;
  int64_t claimedPackedSize = -1;
};
Bytes Container(const SContainer& container);

// Pass-register body and file: numbers and texts in the order given.
Bytes PassRegisterBody(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts);
Bytes PassRegisterFile(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts);

// One CommonSystemData record; `type` is written as given (1 int, 2 float,
// 3 string, 4 bool; anything else is a damaged record).
struct SProperty {
  std::string key;
  int32_t type = 1;
  int32_t intValue = 0;  // int and bool
  float floatValue = 0.0f;
  std::string text;
};
// A record of type 1 (int), 4 (bool) or any other code, with an int value.
SProperty IntProperty(const std::string& key, int32_t value, int32_t type = 1);
SProperty FloatProperty(const std::string& key, float value);
SProperty StringProperty(const std::string& key, const std::string& text);
Bytes CommonSystemDataBody(const std::vector<SProperty>& properties);
Bytes CommonSystemDataFile(const std::vector<SProperty>& properties);

struct SReadPosition {
  std::string key;
  int32_t tag = 0;
  int32_t position = 0;
};
// "MsgSkip.msk"; a claimed byte count of -1 is the real one.
struct SMsgSkip {
  std::string storedText;
  int32_t messageCount = 0;
  Bytes flags;
  int32_t claimedFlagBytes = -1;
  std::vector<SReadPosition> records;
};
Bytes MsgSkipFile(const SMsgSkip& file);

// A value file: the header, then the given value bytes (CRecord fields with
// their tag bytes).
Bytes ValueFile(const Bytes& values, int32_t version = 0);

// The backlog's saved form, padded to a multiple of four, as int words.
struct SLogEntry {
  std::vector<std::string> lines;
  std::vector<std::pair<std::string, std::string>> pairs;
};
Bytes LogListForm(const std::vector<SLogEntry>& entries, bool enabled, const std::string& currentKey);
std::vector<int32_t> AsWords(const Bytes& bytes);

}  // namespace storewriter
