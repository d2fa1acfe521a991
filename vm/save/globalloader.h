// Group saves: the values of every global of one group written into a save
// file and restored from it by variable name and type code, so that a file
// written by one build of the script program loads into a later build in
// which globals, structs and members were added, removed or reordered.  A
// group save may carry one text log, read and written without the values.
//
// Body (integers 32-bit little-endian, strings zero-terminated Shift-JIS):
//   key, 64-byte header (magic 1000, version 8, header size, global count,
//   then offset and count of the struct records, global records, strings,
//   array records and values, the end-of-data offset and the log flag),
//   group name, then the sections in that order and the struct types; the
//   log (length and bytes) lies at the end-of-data offset.  Version 7 files
//   have a 56-byte header and no log.
//
// Guarantees beyond the format:
//   - every count, index and offset read from a file is checked against the
//     body before use, and no list is sized from a stored count;
//   - a load checks the whole file against the program and the live pages
//     before it changes anything: a load that fails leaves every global as
//     it was;
//   - an option value (T?) is saved in the form of its base type and left as
//     it is on loading; it never fails a load;
//   - array elements of more than one word are saved and restored element by
//     element (their first word carries the value).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memory {
class CMemoryStream;
}

namespace qeb43vm {

class CAinFile;
class CObjType;
class CPageTable;
class CSaveFileAccess;
struct SStruct;

class CGlobalLoader {
public:
  static constexpr int32_t kMagic = 1000;
  static constexpr int32_t kVersion = 8;
  static constexpr int32_t kHeaderSize = 64;
  static constexpr int32_t kEmptyString = 0x7FFFFFFF;
  // Nesting of structs and arrays followed on saving or loading.
  static constexpr int32_t kMaxDepth = 64;

  CGlobalLoader(CSaveFileAccess& access, const CAinFile& image, CPageTable& pages);

  // The caller refuses an empty group name before calling.
  bool SaveGroup(const std::string& groupName, const std::string& key, const std::string& fileName, int32_t& count);
  bool LoadGroup(const std::string& groupName, const std::string& key, const std::string& fileName, int32_t& count);
  // LoadGroup on a body already read (the file name names it in messages).
  bool LoadGroupBody(const std::string& groupName, const std::string& key, const std::string& fileName,
                     memory::CMemoryStream& body, int32_t& count);
  bool WriteLog(const std::string& key, const std::string& fileName, const std::string& text);
  bool ReadLog(const std::string& key, const std::string& fileName, std::string& text);

  // The saved form of one value (false: not savable, or its page is bad).
  bool SaveValue(const CObjType& type, int32_t slot, int32_t& saved, int32_t depth = 0);

private:
  struct SStructRecord {
    int32_t structType = -1;  // program struct number (saving) / section index (loading)
    std::vector<int32_t> values;
  };
  struct SGlobalRecord {
    int32_t code = 0;
    int32_t value = 0;
    std::string name;
  };
  struct SLeaf {
    int32_t code = 0;
    std::vector<int32_t> values;
  };
  struct SArrayRecord {
    int32_t rank = 0;
    std::vector<int32_t> dims;
    std::vector<SLeaf> leaves;
  };
  struct SMember {
    int32_t code = 0;
    std::string name;
  };
  struct SStructType {
    std::string name;
    std::vector<SMember> members;
  };

  bool SaveString(int32_t page, int32_t& saved);
  bool SaveStruct(int32_t page, int32_t& saved, int32_t depth);
  bool SaveArray(int32_t page, int32_t& saved, int32_t depth);
  bool VisitArrayForSave(int32_t page, int32_t level, SArrayRecord& record, int32_t depth);
  bool BuildBody(const std::string& key, const std::string& groupName, memory::CMemoryStream& body, int32_t& end);

  bool ReadBody(memory::CMemoryStream& body, const std::string& groupName, bool& sameGroup);
  bool ReadKey(memory::CMemoryStream& body, const std::string& key, const std::string& fileName);

  // Restoring runs twice: first with apply false, which only checks, then
  // with apply true, which writes.  `live` is false for array elements that
  // the array's reshaping makes, which the check cannot look at.
  bool Restore(bool apply, bool live, const CObjType& type, int32_t& slot, int32_t saved, int32_t depth);
  bool RestoreString(bool apply, bool live, int32_t page, int32_t saved);
  bool RestoreStruct(bool apply, bool live, int32_t structNumber, int32_t page, int32_t saved, int32_t depth);
  bool RestoreArray(bool apply, bool live, const CObjType& type, int32_t page, int32_t saved, int32_t depth);
  bool Reshape(int32_t page, const SArrayRecord& record, int32_t level, size_t& leaf, int32_t depth);
  bool FillArray(bool apply, int32_t page, const CObjType& elementType, const SArrayRecord& record, int32_t level,
                 size_t& leaf, int32_t depth);

  void Clear();

  CSaveFileAccess& m_access;
  const CAinFile& m_image;
  CPageTable& m_pages;
  int64_t m_bodySize = 0;

  std::vector<SStructRecord> m_structs;
  std::vector<SGlobalRecord> m_globals;
  std::vector<std::string> m_strings;
  std::vector<SArrayRecord> m_arrays;
  std::vector<int32_t> m_values;
  std::vector<SStructType> m_types;
  std::vector<int32_t> m_usedTypes;  // saving: program struct numbers, ascending
};

}  // namespace qeb43vm
