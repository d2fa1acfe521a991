/*
 * Builds save-file bytes for tests. CBodyWriter appends little-endian 32-bit integers and
 * zero-ended strings, and ReadInt and PatchInt read or overwrite such integers in place. Pack and
 * Unpack wrap a body in the container of a four-byte head, a stored length and a zlib stream, or
 * take it back out.
 */
#include "tests/support/savewriter.h"

#include <cstring>
#include <fstream>
#include <iterator>

#include "base/nutria.h"

namespace savewriter {

// Lowest byte first: Int(0x01020304) appends 04 03 02 01, and Int(-1) appends four 0xFF bytes.
CBodyWriter& CBodyWriter::Int(int32_t value) {
  for (int i = 0; i < 4; ++i)
    m_bytes.push_back(uint8_t(uint32_t(value) >> (8 * i)));
  return *this;
}

CBodyWriter& CBodyWriter::Str(const std::string& text) {
  m_bytes.insert(m_bytes.end(), text.begin(), text.end());
  m_bytes.push_back(0);
  return *this;
}

CBodyWriter& CBodyWriter::Raw(const Bytes& bytes) {
  m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
  return *this;
}

// Uses at(), so an offset with fewer than four bytes after it throws std::out_of_range; PatchInt
// behaves the same.
int32_t ReadInt(const Bytes& bytes, size_t offset) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v |= uint32_t(bytes.at(offset + i)) << (8 * i);
  return int32_t(v);
}

void PatchInt(Bytes& bytes, size_t offset, int32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes.at(offset + i) = uint8_t(uint32_t(value) >> (8 * i));
}

Bytes Pack(const Bytes& body, int64_t storedLength, const std::string& head) {
  common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(1);
  common::CInterfacePtr<IMemory> packed =
      common::AdoptInterface(compressor->Compress(body.data(), int32_t(body.size())));
  Bytes file(head.begin(), head.end());
  // Pads a shorter head with zero bytes or cuts a longer one, so the length always sits at offset
  // 4.
  file.resize(4);
  CBodyWriter length;
  // A negative stored length means the body's own size; any other value is written as given, cast
  // to 32 bits, so a test can claim a wrong length.
  length.Int(int32_t(storedLength < 0 ? int64_t(body.size()) : storedLength));
  file.insert(file.end(), length.Data().begin(), length.Data().end());
  if (packed.IsNotNull() && packed->GetSize() > 0)
    file.insert(file.end(), packed->GetData(), packed->GetData() + packed->GetSize());
  return file;
}

bool Unpack(const Bytes& file, Bytes& body) {
  if (file.size() < 8 || file[0] != 'G' || file[1] != 'D')
    return false;
  const int32_t length = ReadInt(file, 4);
  // Lengths above 1 << 28 (268435456) are refused before anything is allocated.
  if (length < 0 || length > (1 << 28))
    return false;
  body.assign(size_t(length), 0);
  common::CInterfacePtr<IDecompressor> decompressor = nutria::CreateZlibDecompressor();
  uint8_t scratch = 0;
  // An empty body has no storage, so the decompressor gets a local byte's address instead. On
  // failure, body keeps its zero fill.
  return decompressor->Decompress(length ? body.data() : &scratch, length, file.data() + 8, int32_t(file.size() - 8));
}

// The key and its zero terminator come first. Key "abc" puts the header at 4 and GroupField(key,
// kVersion) at 8.
size_t GroupHeaderAt(const std::string& key) { return key.size() + 1; }
size_t GroupField(const std::string& key, EGroupField field) { return GroupHeaderAt(key) + 4 * size_t(field); }

Bytes GroupSaveVersion7(const std::string& key, const std::string& group, const std::string& name, int32_t value) {
  // Layout: key, header (14 words), group, struct record 0, two global
  // records, no strings, no arrays, no values, no struct types.
  CBodyWriter body;
  body.Str(key);
  // The header is written as 14 zero words and patched at the end, because the section offsets are
  // only known after the sections are written.
  const size_t header = body.Size();
  for (int i = 0; i < 14; ++i)
    body.Int(0);
  body.Str(group);
  const int32_t structs = int32_t(body.Size());
  body.Int(-1).Int(1).Int(0);
  const int32_t globals = int32_t(body.Size());
  body.Int(10).Int(value).Str(name).Int(0).Int(0).Str("");
  const int32_t rest = int32_t(body.Size());
  body.Int(0);  // struct types
  Bytes bytes = body.Data();
  // From index 4 the pairs follow EGroupField. They are the struct offset with count 1, the global
  // offset with count 2, then the string, array and value offsets, all pointing at the
  // struct-types word, each with count 0. Offsets count from the body's start, key included.
  const int32_t fields[14] = {1000, 7, 56, 1, structs, 1, globals, 2, rest, 0, rest, 0, rest, 0};
  for (int i = 0; i < 14; ++i)
    PatchInt(bytes, header + 4 * size_t(i), fields[i]);
  return bytes;
}

CBodyWriter ResumeHead(const std::string& key, int32_t version, const std::vector<std::string>& comments) {
  CBodyWriter body;
  body.Str("RSM").Int(version).Str(key).Int(int32_t(comments.size()));
  for (const std::string& c : comments)
    body.Str(c);
  return body;
}

Bytes CrashTestBody(int32_t generation) {
  CBodyWriter head;
  head.Int(generation);
  Bytes body = head.Data();
  // The generation stays in the first four bytes; 2u << 20 adds 2097152 generated bytes after it.
  body.resize(4 + (2u << 20));
  uint32_t state = uint32_t(generation) * 2654435761u + 1;
  // A linear congruential step seeded from the generation, so one generation always yields the
  // same bytes; the mask keeps each byte in 0..63.
  for (size_t i = 4; i < body.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    // Some repetition keeps it compressible, as real save data is.
    body[i] = uint8_t((state >> 24) & 0x3F);
  }
  return body;
}

std::string FuzzProgram() {
  return "group Game\n"
         "struct Inner\n  member int a\n  member string s\nend\n"
         "struct Outer\n  member int n\n  member Inner in\n  member array<int> xs\n  member float f\nend\n"
         "delegate Action void\nend\n"
         "global int gi group Game\n"
         "global float gf group Game\n"
         "global string gs group Game\n"
         "global Outer go group Game\n"
         "global array<array<int>> grid group Game\n"
         "global array<Outer> outers group Game\n"
         "global array<string> texts group Game\n"
         "global Action gd group Game\n"
         "global int? opt group Game\n"
         "func Helper int\n  arg int x\n  Push 1\n  Return\nend\n"
         "func Main void\nDone:\n  Jump Done\nend\nmain Main\n";
}

void WriteHostFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // Open and write failures are not reported; an existing file is truncated and replaced.
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool ReadHostFile(const std::string& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  // Reads the whole file as raw bytes; returns false only when it cannot be opened.
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace savewriter
