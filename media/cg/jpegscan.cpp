/*
 * Walks a JPEG file's markers with small positioned reads and stops at the first frame header to
 * report its dimensions.
 */
#include "media/cg/jpegscan.h"

#include "base/file.h"

namespace cgmanager {

namespace {

bool IsFrameHeader(uint8_t code) {
  return (code >= 0xC0 && code <= 0xC3) || (code >= 0xC5 && code <= 0xC7) || (code >= 0xC9 && code <= 0xCB) ||
         (code >= 0xCD && code <= 0xCF);
}

bool ReadAt(filesystem::CFile& file, uint64_t offset, uint8_t* out, uint32_t count) {
  // An offset at or past the end of the file fails without seeking.
  return offset < file.GetSize() && file.Seek(static_cast<uint32_t>(offset)) && file.Read(out, count);
}

int32_t BigEndian16(const uint8_t* bytes) { return (int32_t{bytes[0]} << 8) | bytes[1]; }

}  // namespace

bool ScanJPEGFileSize(const std::string& path, int32_t& width, int32_t& height) {
  filesystem::CFile file;
  if (!file.OpenRead(path))
    return false;
  const uint64_t size = file.GetSize();
  uint64_t offset = 0;
  while (offset + 2 <= size) {
    uint8_t marker[2];
    if (!ReadAt(file, offset, marker, 2) || marker[0] != 0xFF)
      return false;
    if (marker[1] == 0xD8 || marker[1] == 0xD9) {
      offset += 2;
      continue;
    }
    if (IsFrameHeader(marker[1])) {
      uint8_t sizes[4];
      if (!ReadAt(file, offset + 5, sizes, 4))
        return false;
      // Offset + 5 skips the marker, the 2-byte length and the 1-byte precision; for example,
      // bytes 02 D0 05 00 give height 720 and width 1280.
      height = BigEndian16(sizes);
      width = BigEndian16(sizes + 2);
      return true;
    }
    uint8_t length[2];
    if (!ReadAt(file, offset + 2, length, 2))
      return false;
    // For example, a marker at 20 with L 16 puts the next marker at 38.
    offset += 2 + uint64_t(BigEndian16(length));
  }
  return false;
}

}  // namespace cgmanager
