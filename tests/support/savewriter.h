// Writers of save files for the tests of the save readers: bodies built
// field by field, the save-file container around them (with any head or
// stored length), and the offsets of the fields a test wants to damage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace savewriter {

using Bytes = std::vector<uint8_t>;

// A body in the engine's form: 32-bit little-endian integers and strings
// ended by one zero byte.
class CBodyWriter {
public:
  CBodyWriter& Int(int32_t value);
  CBodyWriter& Str(const std::string& text);
  CBodyWriter& Raw(const Bytes& bytes);
  size_t Size() const { return m_bytes.size(); }
  const Bytes& Data() const { return m_bytes; }

private:
  Bytes m_bytes;
};

int32_t ReadInt(const Bytes& bytes, size_t offset);
void PatchInt(Bytes& bytes, size_t offset, int32_t value);

// "G", "D", 1, 1, the length, the zlib stream.  A stored length of -1 writes
// the body's own length; `head` replaces the first four bytes.
Bytes Pack(const Bytes& body, int64_t storedLength = -1, const std::string& head = std::string("GD\1\1", 4));
// The body of a container; false when it is none.
bool Unpack(const Bytes& file, Bytes& body);

// Group saves.  The header lies right behind the key; field i (0 magic,
// 1 version, ... 14 end of data, 15 log flag) at header + 4 * i.
size_t GroupHeaderAt(const std::string& key);
enum EGroupField {
  kMagic = 0, kVersion = 1, kStructOffset = 4, kStructCount = 5, kGlobalOffset = 6, kGlobalCount = 7,
  kStringOffset = 8, kStringCount = 9, kArrayOffset = 10, kArrayCount = 11, kValueOffset = 12,
  kValueCount = 13, kEndOfData = 14, kLogFlag = 15
};
size_t GroupField(const std::string& key, EGroupField field);

// A version 7 group save (56-byte header) of one int global.
Bytes GroupSaveVersion7(const std::string& key, const std::string& group, const std::string& name, int32_t value);

// A resume body's head: "RSM", version, key, comments.
CBodyWriter ResumeHead(const std::string& key, int32_t version, const std::vector<std::string>& comments);

// Host (UTF-8) path of a save-folder file for a given save folder host path.
void WriteHostFile(const std::string& path, const Bytes& bytes);
bool ReadHostFile(const std::string& path, Bytes& bytes);

}  // namespace savewriter
