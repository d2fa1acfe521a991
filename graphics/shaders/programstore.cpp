// The program binary store.
#include "graphics/shaders/programstore.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "base/format/format.h"
#include "platform/files.h"

namespace graphengined3d11 {

namespace {

constexpr char kMagic[4] = {'T', 'Z', 'P', 'B'};
// Trim counts and removes only files ending in this suffix, so other files in the folder are left
// alone.
constexpr char kSuffix[] = ".bin";

// FNV-1a, 64 bits, continued from `hash`.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    // The 64-bit FNV prime; each byte is mixed in before the multiply, as FNV-1a requires.
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// Each part with its length first, so that no two lists of parts give the
// same bytes.
uint64_t HashParts(uint64_t seed, const std::vector<uint8_t>& vertex, const std::vector<uint8_t>& pixel,
                   const std::string& driver) {
  uint64_t hash = seed;
  for (const auto& [data, size] : {std::pair<const void*, size_t>{vertex.data(), vertex.size()},
                                   std::pair<const void*, size_t>{pixel.data(), pixel.size()},
                                   std::pair<const void*, size_t>{driver.data(), driver.size()}}) {
    // The length goes in as 8 bytes in host order. Example: vertex "ab" with pixel "c", and vertex
    // "a" with pixel "bc", feed the same three text bytes but different lengths, so their hashes
    // differ.
    const uint64_t length = size;
    hash = Fnv(hash, &length, sizeof(length));
    hash = Fnv(hash, data, size);
  }
  return hash;
}

// Little-endian whatever the host: value 0x01020304 appends 04 03 02 01.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t value) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
uint32_t Get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
// Low word first, matching Put64.
uint64_t Get64(const uint8_t* p) { return uint64_t{Get32(p)} | uint64_t{Get32(p + 4)} << 32; }

}  // namespace

SProgramIdentity ProgramIdentity(const std::vector<uint8_t>& vertexText, const std::vector<uint8_t>& pixelText,
                                 const std::string& driverName) {
  // Both hashes cover the same bytes from different seeds: the FNV offset basis, then its two
  // 32-bit halves swapped. Files are named by hash A alone, so two programs clashing on A are
  // still told apart by B in ReadProgramFile.
  return {HashParts(0xCBF29CE484222325ull, vertexText, pixelText, driverName),
          HashParts(0x84222325CBF29CE4ull, vertexText, pixelText, driverName)};
}

// Its own seed keeps the checksum apart from the identity hashes.
uint64_t ProgramChecksum(const uint8_t* data, size_t size) { return Fnv(0x9AE16A3B2F90404Full, data, size); }

std::vector<uint8_t> WriteProgramFile(const SProgramIdentity& identity, const SProgramBinary& binary) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  out.reserve(kProgramFileHeaderBytes + binary.bytes.size());
  // The order must match the offsets ReadProgramFile reads: version at 4, hashes at 8 and 16,
  // format at 24, size at 28, checksum at 32, binary from 40.
  Put32(out, kProgramFileVersion);
  Put64(out, identity.a);
  Put64(out, identity.b);
  Put32(out, binary.format);
  // The size fits 32 bits because Keep refuses binaries above kMaxProgramBinaryBytes before
  // calling this.
  Put32(out, static_cast<uint32_t>(binary.bytes.size()));
  Put64(out, ProgramChecksum(binary.bytes.data(), binary.bytes.size()));
  out.insert(out.end(), binary.bytes.begin(), binary.bytes.end());
  return out;
}

bool ReadProgramFile(const uint8_t* data, size_t size, const SProgramIdentity& identity, SProgramBinary& out) {
  // Reset first, so every false return leaves `out` empty.
  out = SProgramBinary();
  // The size is checked before any field is read, so each Get below stays inside the buffer.
  if (data == nullptr || size < kProgramFileHeaderBytes || std::memcmp(data, kMagic, 4) != 0 ||
      Get32(data + 4) != kProgramFileVersion)
    return false;
  // A file named by hash A that holds another identity is refused here; Find then removes it.
  if (SProgramIdentity{Get64(data + 8), Get64(data + 16)} != identity)
    return false;
  const uint32_t format = Get32(data + 24);
  const uint32_t count = Get32(data + 28);
  const uint64_t checksum = Get64(data + 32);
  // The size must be exactly what is there: nothing missing, nothing after.
  if (count == 0 || count > kMaxProgramBinaryBytes || size - kProgramFileHeaderBytes != count)
    return false;
  const uint8_t* bytes = data + kProgramFileHeaderBytes;
  if (ProgramChecksum(bytes, count) != checksum)
    return false;
  out.format = format;
  out.bytes.assign(bytes, bytes + count);
  return true;
}

// ---------------------------------------------------------------------------
// CProgramStore

CProgramStore::CProgramStore(std::string folder, size_t maxFiles, uint64_t maxBytes)
    : m_folder(std::move(folder)), m_folderTried(!m_folder.empty()), m_maxFiles(maxFiles), m_maxBytes(maxBytes) {}

namespace {

bool IsFolder(const std::string& path) {
  platform::SFileInfo info;
  return platform::GetFileInfo(path, info) && info.isFolder;
}

bool MakeFolderIfMissing(const std::string& path) { return platform::MakeFolder(path) || IsFolder(path); }

}  // namespace

const std::string& CProgramStore::Folder() {
  // The constructor marks a given folder as tried, so only an empty one starts this lookup, and
  // only once: on failure the folder stays empty until SetFolder.
  if (!m_folderTried) {
    m_folderTried = true;
    std::string cache;
    // The parent is made before the child; a folder already there counts as made through IsFolder.
    if (platform::CacheFolder(cache) && MakeFolderIfMissing(cache + "/tazrerun") &&
        MakeFolderIfMissing(cache + "/tazrerun/programs"))
      m_folder = cache + "/tazrerun/programs";
  }
  return m_folder;
}

std::string CProgramStore::PathOf(const SProgramIdentity& identity) {
  const std::string& folder = Folder();
  if (folder.empty())
    return {};
  // Only hash A names the file, as 16 lowercase hex digits: a = 0xAB gives "00000000000000ab.bin".
  return folder + "/" + common::FormatString("%016llx", static_cast<unsigned long long>(identity.a)) + kSuffix;
}

bool CProgramStore::Find(const SProgramIdentity& identity, SProgramBinary& out) {
  const std::string path = PathOf(identity);
  platform::CReadFile file;
  if (path.empty() || !file.Open(path))
    return false;
  const uint64_t size = file.Size();
  // An oversized file is removed unread, so no more than the header plus kMaxProgramBinaryBytes is
  // ever allocated.
  if (size > kProgramFileHeaderBytes + uint64_t{kMaxProgramBinaryBytes}) {
    file.Close();
    platform::RemoveFile(path);
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const bool read = file.Read(bytes.data(), bytes.size()) == bytes.size();
  file.Close();
  if (read && ReadProgramFile(bytes.data(), bytes.size(), identity, out))
    return true;
  // Damaged, cut short, or another program under the same name: it goes,
  // and the caller stores its own.
  platform::RemoveFile(path);
  return false;
}

bool CProgramStore::Keep(const SProgramIdentity& identity, const SProgramBinary& binary) {
  const std::string path = PathOf(identity);
  // Without a folder, or for an empty or oversized binary, nothing is written.
  if (path.empty() || binary.bytes.empty() || binary.bytes.size() > kMaxProgramBinaryBytes)
    return false;
  const std::vector<uint8_t> bytes = WriteProgramFile(identity, binary);
  platform::CAtomicFile file;
  // A failed open, write or commit returns false before Trim runs.
  if (!file.Open(path) || !file.Write(bytes.data(), bytes.size()) || !file.Commit())
    return false;
  Trim(path);
  return true;
}

void CProgramStore::Drop(const SProgramIdentity& identity) {
  const std::string path = PathOf(identity);
  if (!path.empty())
    platform::RemoveFile(path);
}

void CProgramStore::Trim(const std::string& kept) {
  std::vector<platform::SFolderEntry> entries;
  // Reads m_folder directly; Keep has already resolved it through PathOf.
  if (!platform::ListFolder(m_folder, entries))
    return;
  struct SFile {
    std::string path;
    int64_t time;
    uint64_t size;
  };
  std::vector<SFile> files;
  uint64_t total = 0;
  for (const platform::SFolderEntry& entry : entries) {
    const std::string& name = entry.name;
    if (entry.isFolder || entry.isHidden || name.size() <= 4 || name.compare(name.size() - 4, 4, kSuffix) != 0)
      continue;
    platform::SFileInfo info;
    const std::string path = m_folder + "/" + name;
    // Symbolic links are neither counted nor removed.
    if (!platform::GetFileInfo(path, info) || info.isSymlink)
      continue;
    files.push_back({path, info.writeTime, info.size});
    total += info.size;
  }
  // Oldest first; the file just written stays.
  std::sort(files.begin(), files.end(), [](const SFile& x, const SFile& y) { return x.time < y.time; });
  // Removal stops once both bounds hold. Example: 258 files with m_maxFiles 256 remove the two
  // oldest removable ones. The kept file, or one that cannot be removed, is skipped and still
  // counts, so the bounds can stay exceeded.
  size_t count = files.size();
  for (const SFile& file : files) {
    if (count <= m_maxFiles && total <= m_maxBytes)
      break;
    if (file.path == kept || !platform::RemoveFile(file.path))
      continue;
    --count;
    total -= file.size;
  }
}

}  // namespace graphengined3d11
