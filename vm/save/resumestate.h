// Resume states: the whole running machine (next instruction, value stack,
// the four fixed call stacks and every page of the heap) frozen into one
// body, and the resume store that keeps such bodies in memory ("<memory>"
// names) or, compressed in the save-file container, in the save folder.
//
// Body (integers 32-bit little-endian, strings zero-terminated):
//   "RSM", version (14; 7 for a file that holds only comments), key,
//   comment count and comments, then in version 14: the instruction
//   position, the value stack, the local-page, frame-kind and struct-page
//   stacks, the return-address stack and the page-table block.
// A code position is its offset from the code base; a negative offset (a
// return mark) ends there, any other is followed by the signature of the
// function that holds it, the offset inside that function and the
// function's checksum, so that a rebuilt program can be recognised.
//
// Guarantees beyond the format:
//   - a load checks every count (no stack above 256 entries or negative, no
//     value stack larger than the body) and rebuilds the heap in a scratch
//     table first: a load that fails changes neither the machine's stacks
//     nor its heap;
//   - after a load the globals stay readable by name (the loaded global page
//     binds itself to the program's globals).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace memory {
class CMemoryStream;
}

namespace qeb43vm {

class CAinFile;
class CPageTable;
class CSaveFileAccess;

class CResumeStore {
public:
  explicit CResumeStore(CSaveFileAccess& access) : m_access(access) {}

  // True when the name's first eight bytes are "<memory>".
  static bool IsMemoryName(const std::string& name);

  // Writes the stream's bytes up to its position.
  bool WriteFile(const std::string& name, const memory::CMemoryStream& stream, bool compressed);
  // The stream becomes the file's bytes (the body when compressed), position 0.
  bool ReadFile(const std::string& name, memory::CMemoryStream& stream, bool compressed);
  bool Exists(const std::string& name);
  // True when the file is gone afterwards (also when it never existed).
  bool Delete(const std::string& name);
  // Reads the source and writes what it read to the destination; a memory
  // file copied to the save folder is packed, a save-folder file copied to
  // memory unpacked, two save-folder files are copied byte for byte.
  bool Copy(const std::string& destination, const std::string& source);

  // Memory files live until the store goes (the machine's life).
  size_t MemoryFileCount() const { return m_files.size(); }

private:
  CSaveFileAccess& m_access;
  std::unordered_map<std::string, std::vector<uint8_t>> m_files;
};

// The machine state a resume file carries, as the machine hands it over and
// takes it back.  Code positions are offsets from the code base; negative
// ones are the return marks.
struct SResumeSnapshot {
  int32_t codeOffset = -1;
  std::vector<int32_t> valueStack;
  std::vector<int32_t> localStack;
  std::vector<int32_t> frameStack;
  std::vector<int32_t> structStack;
  std::vector<int32_t> returnStack;
};

class CResumeState {
public:
  static constexpr int32_t kVersion = 14;
  static constexpr int32_t kCommentVersion = 7;
  static constexpr int32_t kMaxStackEntries = 256;

  enum EError { kErrorNone = 0, kErrorChecksum = 1 };

  // Writes the state; the comments the file had are kept.  A code position
  // that no function holds shows "ＩＰ変換に失敗しました" and fails.  Nothing
  // is written unless everything succeeded.
  bool Save(const std::string& fileName, const SResumeSnapshot& state, const CAinFile& image, CPageTable& pages,
            const std::string& key, CResumeStore& store);
  // Reads the file into `state` and replaces the heap of `pages`.  On
  // failure nothing changes;
  // a checksum mismatch leaves kErrorChecksum and the detail text.  Shows
  // nothing.
  bool Load(const std::string& fileName, SResumeSnapshot& state, const CAinFile& image, CPageTable& pages,
            const std::string& key, CResumeStore& store);

  int32_t GetError() const { return m_error; }
  const std::string& GetErrorDetail() const { return m_detail; }

private:
  bool ReadPosition(memory::CMemoryStream& body, const CAinFile& image, int32_t& offset);

  int32_t m_error = kErrorNone;
  std::string m_detail;
};

bool ReadResumeComments(const std::string& fileName, const std::string& key, std::vector<std::string>& comments,
                        CResumeStore& store);
bool WriteResumeComments(const std::string& fileName, const std::string& key, const std::vector<std::string>& comments,
                         CResumeStore& store);

// The dump of the last in-memory resume state after a script error: copies
// "<memory>ダンプファイル_メモリ" to "ダンプファイル_メモリ.asd" and, when that
// worked, tells the user where to find it.  False when there was nothing to
// copy or the copy failed (nothing is shown then).
bool WriteDumpFile(CResumeStore& store);
// The two names, in Shift-JIS.
const std::string& DumpMemoryName();
const std::string& DumpFileName();

// The suspend file the machine deletes at every start.
inline const char* SuspendFileName() { return "SystemSuspend.asd"; }

}  // namespace qeb43vm
