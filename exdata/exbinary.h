// Reader of compiled EX images ("EXTF", see extfformat.h) into a definition
// set.  Short-lived: made on the stack for one analysis, it holds only the
// analysis log it writes its error lines to.
//
// Outside input is checked before it is trusted: the unpacked size against
// kMaxUnpackedBytes and what the packed bytes can inflate to, every count
// against the bytes that remain, and the nesting of arrays, tables and tree
// nodes against kMaxNestingDepth.  The unpacked buffer takes memory only as
// the stream fills it.  Definitions read before a failure stay in the set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace fileimage {
class CFileImageAnalyser;
}

namespace exfile {

class CDefineData;
class CDefineDataFactory;
class CDefineDataTable;
class CDefineDataTree;

// Undoes the scrambling of packed data in place.
void DescrambleEXData(uint8_t* bytes, size_t size);

class CEXBinaryAnalyser {
public:
  // How deeply arrays, tables and tree nodes may nest inside one record.
  static constexpr int kMaxNestingDepth = 128;
  // zlib cannot inflate one byte to more than this many.
  static constexpr uint64_t kMaxInflateRatio = 1032;
  // The most the record stream of one image may unpack to, and the most a
  // compiled EX file may hold (its packed stream is never much larger than
  // what it unpacks to).
  static constexpr uint32_t kMaxUnpackedBytes = 256u << 20;
  static constexpr uint32_t kMaxImageBytes = kMaxUnpackedBytes + (1u << 20);
  // Table rows without cells take no bytes; one analysis makes at most this
  // many of them.
  static constexpr uint32_t kMaxRowsWithoutCells = 1u << 20;

  explicit CEXBinaryAnalyser(std::string* log) : m_log(log) {}
  virtual ~CEXBinaryAnalyser() = default;

  // True when the whole image was read into the set.
  bool Analyse(const uint8_t* data, size_t size, CDefineDataFactory& set);

private:
  using Reader = fileimage::CFileImageAnalyser;
  // The cursor over the unpacked records, read with inline steps: a record
  // stream is mostly small numbers.
  struct SCursor;
  struct SFree {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  using Buffer = std::unique_ptr<uint8_t[], SFree>;

  bool ReadHeader(Reader& reader, int32_t& recordCount);
  bool ReadData(Reader& reader, Buffer& unpacked, size_t& unpackedSize);
  bool ReadRecords(SCursor& reader, int32_t recordCount, CDefineDataFactory& set);

  bool ReadValue(SCursor& reader, uint32_t type, CDefineData& target, int depth);
  bool ReadTable(SCursor& reader, CDefineData& target, int depth);
  bool ReadColumns(SCursor& reader, CDefineDataTable& table);
  bool ReadColumnDefault(SCursor& reader, int32_t type, CDefineDataTable& table, int column);
  bool ReadRows(SCursor& reader, CDefineDataTable& table, int depth);
  bool ReadArray(SCursor& reader, CDefineData& target, int depth);
  bool ReadTree(SCursor& reader, CDefineData& target, int depth);
  bool ReadTreeNode(SCursor& reader, CDefineDataTree& node, int depth);

  void Log(const std::string& line);

  std::string* m_log;
  uint32_t m_rowsWithoutCellsLeft = kMaxRowsWithoutCells;
};

}  // namespace exfile
