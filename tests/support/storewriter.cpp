/*
 * Builds store-file images byte by byte for tests. CRecord appends little-endian 32-bit ints,
 * floats as their bit patterns, single bytes and zero-terminated texts to one growing buffer, and
 * each writer chains those calls in a fixed order. Pass-register and CommonSystemData bodies go
 * through Container, which zlib-compresses the body and puts a tag, a version and two sizes in
 * front of it; a test may override the sizes to fake damage. MsgSkip, value files and the backlog
 * form are written uncompressed. AsWords turns a byte image back into little-endian int words.
 */
#include "tests/support/storewriter.h"

#include <cstring>

#include "base/nutria.h"
#include "scriptlibs/files/vsfile.h"
#include "scriptlibs/stores/anteater.h"
#include "scriptlibs/stores/commonsystemdata.h"
#include "scriptlibs/stores/msgskip.h"
#include "scriptlibs/stores/passregister.h"

namespace storewriter {

// Writes the low byte first, so 0x01020304 becomes 04 03 02 01. Shifting the value cast to
// uint32_t keeps negative values well defined: -1 gives four 0xFF bytes.
CRecord& CRecord::Int(int32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    m_bytes.push_back(uint8_t(uint32_t(value) >> shift));
  return *this;
}

CRecord& CRecord::Float(float value) {
  // Copies the float's bits instead of converting its value, so 1.0f is written as the pattern
  // 0x3F800000, bytes 00 00 80 3F.
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Int(bits);
}

CRecord& CRecord::Byte(uint8_t value) {
  m_bytes.push_back(value);
  return *this;
}

// The text "ab" becomes 61 62 00.
CRecord& CRecord::Text(const std::string& text) { return Raw(text).Byte(0); }

CRecord& CRecord::Raw(const std::string& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

CRecord& CRecord::Raw(const Bytes& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

Bytes Container(const SContainer& container) {
  // zlib at its best level, as the stores write.
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(2);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(container.body.data(), int32_t(container.body.size())),
                                        common::AdoptRef);
  // The packed stream is copied out first so that its size can go into the header ahead of it.
  const Bytes stream(packed->GetData(), packed->GetData() + packed->GetSize());
  CRecord file;
  // The header is the tag with its zero, the version, the unpacked body size and then the packed
  // size.
  file.Text(container.tag).Int(container.version);
  // A claim below zero writes the real size. Any other claim, such as 5 for a 100-byte body, is
  // written while the whole stream still follows, and the cast cuts it to 32 bits.
  file.Int(int32_t(container.claimedBodySize < 0 ? int64_t(container.body.size()) : container.claimedBodySize));
  file.Int(int32_t(container.claimedPackedSize < 0 ? int64_t(stream.size()) : container.claimedPackedSize));
  return file.Raw(stream).Get();
}

// Writes the count of numbers, each number, the count of texts and each text. Numbers {7} and
// texts {"a"} give 01000000 07000000 01000000 61 00.
Bytes PassRegisterBody(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts) {
  CRecord body;
  body.Int(int32_t(numbers.size()));
  for (int32_t number : numbers)
    body.Int(number);
  body.Int(int32_t(texts.size()));
  for (const std::string& text : texts)
    body.Text(text);
  return body.Get();
}

Bytes PassRegisterFile(const std::vector<int32_t>& numbers, const std::vector<std::string>& texts) {
  return Container({passregister::kFileTag, passregister::kFileVersion, PassRegisterBody(numbers, texts)});
}

SProperty IntProperty(const std::string& key, int32_t value, int32_t type) {
  SProperty property;
  property.key = key;
  property.type = type;
  property.intValue = value;
  return property;
}

SProperty FloatProperty(const std::string& key, float value) {
  // Type 2 makes CommonSystemDataBody write floatValue, so the int value of 0 set here is never
  // written.
  SProperty property = IntProperty(key, 0, 2);
  property.floatValue = value;
  return property;
}

SProperty StringProperty(const std::string& key, const std::string& text) {
  SProperty property = IntProperty(key, 0, 3);
  property.text = text;
  return property;
}

Bytes CommonSystemDataBody(const std::vector<SProperty>& properties) {
  CRecord body;
  body.Int(int32_t(properties.size()));
  for (const SProperty& property : properties) {
    body.Text(property.key).Int(property.type);
    // The value after key and type depends only on the type: 2 writes a float, 3 a text, and any
    // other code an int, so a record of type 9 still takes four value bytes.
    switch (property.type) {
      case 2:
        body.Float(property.floatValue);
        break;
      case 3:
        body.Text(property.text);
        break;
      default:  // int, bool, and a damaged type with an int after it
        body.Int(property.intValue);
        break;
    }
  }
  return body.Get();
}

Bytes CommonSystemDataFile(const std::vector<SProperty>& properties) {
  return Container({commonsystemdata::kFileTag, commonsystemdata::kFileVersion, CommonSystemDataBody(properties)});
}

Bytes MsgSkipFile(const SMsgSkip& file) {
  CRecord out;
  out.Text(msgskip::kFileTag).Int(msgskip::kFileVersion).Text(file.storedText).Int(file.messageCount);
  // A claim below zero writes the flags' true length. Any other claim is written while every flag
  // byte still follows, so the count and the bytes can disagree.
  out.Int(file.claimedFlagBytes < 0 ? int32_t(file.flags.size()) : file.claimedFlagBytes).Raw(file.flags);
  out.Int(int32_t(file.records.size()));
  for (const SReadPosition& record : file.records)
    out.Text(record.key).Int(record.tag).Int(record.position);
  return out.Get();
}

Bytes ValueFile(const Bytes& values, int32_t version) {
  // Writes the tag and version, then the caller's value bytes unchanged.
  return CRecord().Text(vsfile::kFileTag).Int(version).Raw(values).Get();
}

Bytes LogListForm(const std::vector<SLogEntry>& entries, bool enabled, const std::string& currentKey) {
  CRecord form;
  form.Text(anteater::kFormTag).Int(anteater::kFormVersion).Int(int32_t(entries.size()));
  for (const SLogEntry& entry : entries) {
    form.Int(int32_t(entry.lines.size()));
    for (const std::string& line : entry.lines)
      form.Text(line);
    form.Int(int32_t(entry.pairs.size()));
    for (const auto& [key, value] : entry.pairs)
      form.Text(key).Text(value);
  }
  form.Byte(enabled ? 1 : 0).Text(currentKey);
  // Zero bytes are added until the length is a multiple of four, so AsWords leaves no partial
  // word; a 13-byte form gets 3 zeros.
  while (form.Get().size() % 4 != 0)
    form.Byte(0);
  return form.Get();
}

std::vector<int32_t> AsWords(const Bytes& bytes) {
  // Packs four bytes per word, lowest first, and the last word stays zero-filled when the length
  // is not a multiple of four: bytes 01 02 03 04 05 give 0x04030201 and 0x00000005.
  std::vector<int32_t> words((bytes.size() + 3) / 4, 0);
  for (size_t i = 0; i < bytes.size(); ++i)
    words[i / 4] = int32_t(uint32_t(words[i / 4]) | uint32_t(bytes[i]) << (8 * (i % 4)));
  return words;
}

}  // namespace storewriter
