/*
 * Reads and writes the 24-byte little-endian window-place record and the file that holds it.
 * ReadWindowPos checks the tag, the version and each field's range before filling the caller's
 * struct. WriteWindowPos builds the same layout. LoadWindowPos and SaveWindowPos connect the two
 * to the file in the given folder.
 */
#include "devtools/logwindow/windowpos.h"

#include <cstring>

#include "base/file.h"
#include "base/path.h"

namespace crayfish {

namespace {

int32_t ReadInt32(const uint8_t* at) {
  // The bytes are put together unsigned and then cast, so a high top byte gives a negative value;
  // for example FF FF FF FF reads as -1.
  const uint32_t value = static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
  return static_cast<int32_t>(value);
}

void WriteInt32(std::vector<uint8_t>& out, int32_t value) {
  const auto bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<uint8_t>(bits >> shift));
}

bool Within(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

}  // namespace

bool ReadWindowPos(const uint8_t* data, size_t size, SWindowPos& out) {
  // The tag comparison includes the tag's zero byte.
  if (data == nullptr || size < kWindowPosSize || std::memcmp(data, kWindowPosTag, sizeof kWindowPosTag) != 0)
    return false;
  if (static_cast<uint32_t>(ReadInt32(data + 4)) != kWindowPosVersion)
    return false;
  SWindowPos pos;
  pos.left = ReadInt32(data + 8);
  pos.top = ReadInt32(data + 12);
  pos.width = ReadInt32(data + 16);
  pos.height = ReadInt32(data + 20);
  // The values are checked in a local struct first, so a refused record leaves out untouched. For
  // example, a width of 0, or a top beyond 1 << 20 in either direction, is refused.
  if (!Within(pos.width, 1, kMaxWindowExtent) || !Within(pos.height, 1, kMaxWindowExtent) ||
      !Within(pos.left, -kMaxWindowOffset, kMaxWindowOffset) || !Within(pos.top, -kMaxWindowOffset, kMaxWindowOffset))
    return false;
  out = pos;
  return true;
}

std::vector<uint8_t> WriteWindowPos(const SWindowPos& pos) {
  // The tag's four bytes, zero included, start the record and are followed by five 32-bit words: 4
  // + 20 = 24 bytes, which equals kWindowPosSize.
  std::vector<uint8_t> out(kWindowPosTag, kWindowPosTag + sizeof kWindowPosTag);
  WriteInt32(out, static_cast<int32_t>(kWindowPosVersion));
  WriteInt32(out, pos.left);
  WriteInt32(out, pos.top);
  WriteInt32(out, pos.width);
  WriteInt32(out, pos.height);
  return out;
}

std::string WindowPosPath(const std::string& folder) { return common::AddTrailingBackslash(folder) + kWindowPosFileName; }

bool LoadWindowPos(const std::string& folder, SWindowPos& out) {
  std::vector<uint8_t> bytes;
  // A record is all the file needs to hold; anything much bigger is no record.
  if (!filesystem::ReadFileToVector(WindowPosPath(folder), bytes, 4096))
    return false;
  return ReadWindowPos(bytes.data(), bytes.size(), out);
}

bool SaveWindowPos(const std::string& folder, const SWindowPos& pos) {
  const std::vector<uint8_t> bytes = WriteWindowPos(pos);
  return filesystem::WriteConfinedFile(WindowPosPath(folder), bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace crayfish
