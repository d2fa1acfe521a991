// Linked shader programs kept on disk as the driver's program binaries, so a
// later run loads a program instead of compiling and linking it again.
//
// A program is named by its identity: two 64-bit hashes of its vertex and
// pixel program texts and of the driver's name (renderer, version and the
// device's program preludes), so a binary is only ever offered to the driver
// and texts that made it.  One file per program, "<first hash>.bin" in the
// store's folder ($XDG_CACHE_HOME/tazrerun/programs by default), laid out
// little-endian as:
//
//   "TZPB"  uint32 version (1)  uint64 identity hash A  uint64 identity hash B
//   uint32 binary format  uint32 binary size  uint64 checksum of the binary
//   the binary's bytes
//
// Files are written whole by rename.  A file that does not parse, whose
// checksum or size disagrees, or whose binary the driver refuses is removed;
// the caller links and stores the program again.  The store is bounded by a
// file count and a byte total: after a write the oldest files go first.
// Any failure to read or write the store only costs the time it would save.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace graphengined3d11 {

struct SProgramIdentity {
  uint64_t a = 0;
  uint64_t b = 0;
  bool operator==(const SProgramIdentity&) const = default;
};

struct SProgramBinary {
  uint32_t format = 0;
  std::vector<uint8_t> bytes;
};

inline constexpr uint32_t kProgramFileVersion = 1;
inline constexpr size_t kProgramFileHeaderBytes = 40;
// A driver's program binary runs to a few megabytes at most.
inline constexpr uint32_t kMaxProgramBinaryBytes = 16u << 20;

SProgramIdentity ProgramIdentity(const std::vector<uint8_t>& vertexText, const std::vector<uint8_t>& pixelText,
                                 const std::string& driverName);
uint64_t ProgramChecksum(const uint8_t* data, size_t size);

// The bytes of a program file.
std::vector<uint8_t> WriteProgramFile(const SProgramIdentity& identity, const SProgramBinary& binary);
// Reads a program file; false when it is damaged or belongs to another
// identity.
bool ReadProgramFile(const uint8_t* data, size_t size, const SProgramIdentity& identity, SProgramBinary& out);

class CProgramStore {
public:
  // `folder` is an operating-system path; empty means the default folder.
  explicit CProgramStore(std::string folder = {}, size_t maxFiles = 256, uint64_t maxBytes = 64u << 20);

  // The binary kept for the identity; false when there is none (a damaged
  // file is removed on the way).
  bool Find(const SProgramIdentity& identity, SProgramBinary& out);
  // Keeps the binary, then trims the store to its bounds.
  bool Keep(const SProgramIdentity& identity, const SProgramBinary& binary);
  // Forgets the identity's binary (the driver refused it).
  void Drop(const SProgramIdentity& identity);

  // The folder in use; empty when no folder could be had.
  const std::string& Folder();
  void SetFolder(std::string folder) {
    m_folder = std::move(folder);
    m_folderTried = true;
  }

private:
  std::string PathOf(const SProgramIdentity& identity);
  void Trim(const std::string& kept);

  std::string m_folder;
  bool m_folderTried = false;
  size_t m_maxFiles;
  uint64_t m_maxBytes;
};

}  // namespace graphengined3d11
