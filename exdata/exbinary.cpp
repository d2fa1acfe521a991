/*
 * Reads a compiled EX image into a definition set in three stages. ReadHeader takes the header
 * chunk: a skipped word, a body size, then a body with magic, version and record count. ReadData
 * takes the data chunk: a skipped word, the packed size and the declared unpacked size, then the
 * packed bytes, which are descrambled and inflated into a zeroed buffer. ReadRecords then walks
 * that buffer with an SCursor and reads each record's value recursively through ReadValue, which
 * tracks nesting depth. The rows-without-cells budget is shared by every table of one analysis.
 */
#include "exdata/exbinary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>

#include "base/fileimage.h"
#include "base/format/format.h"
#include "base/sjis.h"
#include "base/wholeinflate.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exlog.h"
#include "exdata/extfformat.h"

namespace exfile {

namespace {

const std::string& HeaderFailure() { return SJIS("外部定義ファイル\nヘッダの読み込みに失敗しました。"); }
const std::string& DataFailure() { return SJIS("外部定義ファイル\nデータの読み込みに失敗しました。"); }

std::string NamedDataFailure(const std::string& name) {
  return common::FormatString(SJIS("外部定義ファイル\nデータの読み込みに失敗しました。【%s】"), name.c_str());
}

bool ReadU32(fileimage::CFileImageAnalyser& reader, uint32_t& out) { return reader.ReadUInt32(out); }

// Every cell takes at least its type word.
bool RowCountFits(uint32_t rows, uint32_t cellsPerRow, size_t remaining) {
  // The product is widened to 64 bits so it cannot wrap. For example, 1,048,576 rows of 1,024
  // cells need 4,294,967,296 bytes, which is 0 in 32 bits.
  return uint64_t{rows} * cellsPerRow * 4 <= remaining;
}

}  // namespace

// Reads never pass the end; a failed read leaves the cursor where it was.
struct CEXBinaryAnalyser::SCursor {
  // The cursor never passes end, so GetRemaining cannot go negative.
  const uint8_t* cursor;
  const uint8_t* end;

  size_t GetRemaining() const { return static_cast<size_t>(end - cursor); }
  bool Skip(size_t count) {
    if (count > GetRemaining())
      return false;
    cursor += count;
    return true;
  }
  bool ReadU32(uint32_t& out) {
    if (GetRemaining() < 4)
      return false;
    // Little-endian: the bytes 01 02 00 00 read as 0x0201, which is 513.
    out = uint32_t{cursor[0]} | uint32_t{cursor[1]} << 8 | uint32_t{cursor[2]} << 16 | uint32_t{cursor[3]} << 24;
    cursor += 4;
    return true;
  }
  bool ReadInt32(int32_t& out) {
    uint32_t bits = 0;
    if (!ReadU32(bits))
      return false;
    out = static_cast<int32_t>(bits);
    return true;
  }
  // A counted string: the length, then that many bytes cut at the first
  // NUL; `text` and `size` point at the bytes kept.
  bool ReadCounted(const char*& text, size_t& size) {
    uint32_t length = 0;
    // Four bytes must remain before the length word is read.
    if (GetRemaining() < 4)
      return false;
    const uint8_t* start = cursor;
    cursor += 4;
    length = uint32_t{start[0]} | uint32_t{start[1]} << 8 | uint32_t{start[2]} << 16 | uint32_t{start[3]} << 24;
    // On a length that does not fit, the cursor is put back before the length word, so a failed
    // read consumes nothing.
    if (length > GetRemaining() || length > uint32_t{INT_MAX}) {
      cursor = start;
      return false;
    }
    text = reinterpret_cast<const char*>(cursor);
    // Only the bytes before the first NUL are kept, but the cursor moves past all of them. For
    // example, length 5 over "ab\0cd" gives size 2 and advances 5 bytes.
    const void* zero = length > 0 ? std::memchr(text, 0, length) : nullptr;
    size = zero ? static_cast<size_t>(static_cast<const char*>(zero) - text) : length;
    cursor += length;
    return true;
  }
  // Copies the kept bytes into out; out is unchanged on failure.
  bool ReadCounted(std::string& out) {
    const char* text = nullptr;
    size_t size = 0;
    if (!ReadCounted(text, size))
      return false;
    out.assign(text, size);
    return true;
  }
};

namespace {

// Built at compile time from extf::DescrambleByte for each of the 256 byte values, so descrambling
// is one lookup per byte.
constexpr auto kDescrambleTable = [] {
  std::array<uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b)
    table[static_cast<size_t>(b)] = extf::DescrambleByte(static_cast<uint8_t>(b));
  return table;
}();

// Unscrambles `size` bytes from `in` into `out` (which may be `in`).
void Descramble(uint8_t* out, const uint8_t* in, size_t size) {
  // Each byte is read before it is written at the same index, which is why out may be the same
  // buffer as in.
  for (size_t i = 0; i < size; ++i)
    out[i] = kDescrambleTable[in[i]];
}

}  // namespace

void DescrambleEXData(uint8_t* bytes, size_t size) { Descramble(bytes, bytes, size); }

// m_log is dereferenced, so the analyser must be given a log.
void CEXBinaryAnalyser::Log(const std::string& line) { AppendLogLine(*m_log, line); }

// ===========================================================================
// Image, header, data chunk, records
// ===========================================================================

bool CEXBinaryAnalyser::Analyse(const uint8_t* data, size_t size, CDefineDataFactory& set) {
  // A null or empty image fails without a log line.
  if (!data || size == 0)
    return false;
  Reader reader(data, size);
  int32_t recordCount = 0;
  if (!ReadHeader(reader, recordCount))
    return false;
  Buffer unpacked;
  size_t unpackedSize = 0;
  if (!ReadData(reader, unpacked, unpackedSize))
    return false;
  // The record cursor spans the declared unpacked size, not the number of bytes the stream
  // actually produced.
  SCursor records{unpacked.get(), unpacked.get() + unpackedSize};
  return ReadRecords(records, recordCount, set);
}

bool CEXBinaryAnalyser::ReadHeader(Reader& reader, int32_t& recordCount) {
  // The chunk needs 8 bytes: the skipped word and the body size.
  if (reader.GetRemaining() < 8) {
    Log(HeaderFailure());
    return false;
  }
  uint32_t bodySize = 0;
  if (!reader.Skip(4) || !ReadU32(reader, bodySize))
    return false;
  if (bodySize > reader.GetRemaining()) {
    Log(HeaderFailure());
    return false;
  }
  // The body gets its own reader of bodySize bytes, and the outer reader moves past it. ReadData
  // therefore starts right after the header chunk, however many bytes the body's fields use.
  Reader body(reader.GetCursor(), bodySize);
  reader.Skip(static_cast<int>(bodySize));
  std::string magic;
  int32_t version = 0;
  // A wrong magic or version, or a short body, fails without a log line.
  return body.ReadFixedString(magic, 4) && magic == extf::kMagic && body.ReadInt32(version) &&
         version == extf::kVersion && body.ReadInt32(recordCount);
}

bool CEXBinaryAnalyser::ReadData(Reader& reader, Buffer& unpacked, size_t& unpackedSize) {
  if (reader.GetRemaining() < 8) {
    Log(DataFailure());
    return false;
  }
  uint32_t packedSize = 0;
  uint32_t declared = 0;
  if (!reader.Skip(4) || !ReadU32(reader, packedSize) || !ReadU32(reader, declared))
    return false;
  // The packed size must fit both in the image and in an int, because Skip takes an int. The
  // declared size is then bounded by the inflate ratio: 100 packed bytes allow at most 100 × 1032
  // + 64 = 103,264.
  if (packedSize > reader.GetRemaining() || packedSize > uint32_t{INT32_MAX}) {
    Log(DataFailure());
    return false;
  }
  // A size the packed bytes could never inflate to, or more than any EX
  // data holds, is refused before anything is made for it (as a stream
  // that does not inflate: without a line of its own).
  if (declared > kMaxUnpackedBytes || declared > uint64_t{packedSize} * kMaxInflateRatio + 64)
    return false;
  // The packed bytes are unscrambled on their way out of the image.
  std::unique_ptr<uint8_t[]> packed(new uint8_t[packedSize > 0 ? packedSize : 1]);
  // The image is const, so the descrambled bytes go into their own buffer. A zero packed size
  // still gets one byte, so the pointer is never null.
  Descramble(packed.get(), reader.GetCursor(), packedSize);
  reader.Skip(static_cast<int>(packedSize));

  // Zeroed memory from the system: pages the stream does not reach are
  // never touched, and a stream that ends early leaves zeros behind it.
  unpacked.reset(static_cast<uint8_t*>(std::calloc(declared > 0 ? declared : 1, 1)));
  // A failed allocation answers false without a log line.
  if (!unpacked)
    return false;
  unpackedSize = declared;
  // The inflate result is the result of ReadData; a stream that does not inflate adds no line of
  // its own.
  return nutria::InflateWhole(packed.get(), packedSize, unpacked.get(), declared);
}

bool CEXBinaryAnalyser::ReadRecords(SCursor& reader, int32_t recordCount, CDefineDataFactory& set) {
  // A negative record count reads no records and succeeds.
  for (int32_t i = 0; i < recordCount; ++i) {
    if (reader.GetRemaining() < 8) {
      Log(DataFailure());
      return false;
    }
    uint32_t type = 0;
    uint32_t size = 0;
    // A zero size word fails. The size is otherwise only checked against what remains, and the
    // record's value is read by its type.
    if (!reader.ReadU32(type) || !reader.ReadU32(size) || size == 0)
      return false;
    if (size > reader.GetRemaining()) {
      Log(DataFailure());
      return false;
    }
    std::string name;
    if (!reader.ReadCounted(name))
      return false;
    // A plain name takes one look-up; a dotted or quoted one is checked as a
    // path, as a reader would ask for it.
    const bool plain = name.find_first_of(".\"") == std::string::npos;
    // A null record means the name is taken: CreatePlain yields null for a plain name, and for a
    // path the Exists check does. For example, "a.b" goes through Exists and GetOrCreate.
    CDefineData* record =
        plain ? set.CreatePlain(name, kNoLine) : (set.Exists(name) ? nullptr : set.GetOrCreate(name, kNoLine));
    if (!record) {
      Log(SJIS("定義名が重複しています"));
      return false;
    }
    // Records start at depth 0, and a failed value is logged with the record's name.
    if (!ReadValue(reader, type, *record, 0)) {
      Log(NamedDataFailure(name));
      return false;
    }
  }
  return true;
}

// ===========================================================================
// Value bodies
// ===========================================================================

bool CEXBinaryAnalyser::ReadValue(SCursor& reader, uint32_t type, CDefineData& target, int depth) {
  // Scalars set their type only after their bytes are read, so a short read leaves the target's
  // type unchanged. An unknown type fails here without a line; the caller names the record.
  switch (type) {
    case kTypeInt: {
      uint32_t bits = 0;
      if (!reader.ReadU32(bits))
        return false;
      target.SetType(kTypeInt);
      target.SetInt(static_cast<int32_t>(bits));
      return true;
    }
    case kTypeFloat: {
      uint32_t bits = 0;
      if (!reader.ReadU32(bits))
        return false;
      target.SetType(kTypeFloat);
      // The four bytes are reinterpreted as a float, so 0x3F800000 gives 1.0f.
      target.SetFloat(std::bit_cast<float>(bits));
      return true;
    }
    case kTypeString: {
      const char* text = nullptr;
      size_t size = 0;
      if (!reader.ReadCounted(text, size))
        return false;
      target.SetType(kTypeString);
      target.SetStringBytes(text, size);
      return true;
    }
    case kTypeTable:
      // A container opens only below kMaxNestingDepth. A value at depth 127 may still hold a table
      // read at depth 128, but a value at depth 128 may not.
      return depth < kMaxNestingDepth && ReadTable(reader, target, depth + 1);
    case kTypeArray:
      return depth < kMaxNestingDepth && ReadArray(reader, target, depth + 1);
    case kTypeTree:
      return depth < kMaxNestingDepth && ReadTree(reader, target, depth + 1);
    default:
      return false;
  }
}

bool CEXBinaryAnalyser::ReadTable(SCursor& reader, CDefineData& target, int depth) {
  target.SetType(kTypeTable);
  CDefineDataTable& table = *target.GetOrCreateTable();
  // Finish may append its own lines to the log when it fails.
  return ReadColumns(reader, table) && ReadRows(reader, table, depth) && table.Finish(*m_log);
}

bool CEXBinaryAnalyser::ReadColumns(SCursor& reader, CDefineDataTable& table) {
  uint32_t count = 0;
  if (!reader.ReadU32(count))
    return false;
  // A count that extf::IsListCount rejects reads as no columns and still succeeds.
  if (!extf::IsListCount(count))
    return true;
  CFormatDataList& columns = table.Columns();
  for (uint32_t i = 0; i < count; ++i) {
    int32_t type = 0;
    std::string name;
    int32_t hasDefault = 0;
    int32_t key = 0;
    if (!reader.ReadInt32(type) || !reader.ReadCounted(name) || !reader.ReadInt32(hasDefault) ||
        !reader.ReadInt32(key))
      return false;
    // A repeated column name fails, and so does a second key column. Only the exact value
    // extf::kYes counts as set.
    if (columns.Contains(name) || (key == extf::kYes && columns.HasKeyColumn()))
      return false;
    // The column is added before its default is read, because ReadColumnDefault reaches it by the
    // index i.
    CFormatData* column = columns.GetOrAdd(name);
    if (hasDefault == extf::kYes && !ReadColumnDefault(reader, type, table, static_cast<int>(i)))
      return false;
    column->SetType(type);
    column->SetHasDefault(hasDefault == extf::kYes);
    column->SetKey(key == extf::kYes);
  }
  return true;
}

bool CEXBinaryAnalyser::ReadColumnDefault(SCursor& reader, int32_t type, CDefineDataTable& table, int column) {
  CFormatData& format = *table.Columns().At(column);
  // The default is read as the column's own type; only int, float and string types may have one.
  switch (type) {
    case kTypeInt: {
      int32_t value = 0;
      if (!reader.ReadInt32(value))
        return false;
      format.SetIntDefault(value);
      return true;
    }
    case kTypeFloat: {
      uint32_t bits = 0;
      if (!reader.ReadU32(bits))
        return false;
      format.SetFloatDefault(std::bit_cast<float>(bits));
      return true;
    }
    case kTypeString: {
      std::string text;
      if (!reader.ReadCounted(text))
        return false;
      format.SetStringDefault(text);
      return true;
    }
    default:
      return false;
  }
}

bool CEXBinaryAnalyser::ReadRows(SCursor& reader, CDefineDataTable& table, int depth) {
  uint32_t rows = 0;
  uint32_t cellsPerRow = 0;
  if (!reader.ReadU32(rows) || !reader.ReadU32(cellsPerRow))
    return false;
  if (!extf::IsListCount(rows))
    return true;
  // A rejected cells count makes rows without cells. With cells, 10 rows of 3 need at least 10 × 3
  // × 4 = 120 remaining bytes.
  const uint32_t cells = extf::IsListCount(cellsPerRow) ? cellsPerRow : 0;
  // Rows with cells are bounded by the bytes their cells take; rows without
  // cells take no bytes, so one analysis makes at most kMaxRowsWithoutCells
  // of them.
  if (cells > 0 ? !RowCountFits(rows, cells, reader.GetRemaining()) : rows > m_rowsWithoutCellsLeft)
    return false;
  // The budget is a member, so it is shared by all tables of one analysis. For example, 1,000 rows
  // without cells leave 1,047,576 of the 1,048,576.
  if (cells == 0)
    m_rowsWithoutCellsLeft -= rows;
  // One block holds every cell of these rows.
  table.ReserveRowsWithCells(rows, cells);
  // Each row is an array whose cells are a type word followed by a value, read at the table's
  // depth. Unlike array elements, cells have no extra word after the type.
  for (uint32_t r = 0; r < rows; ++r) {
    CDefineDataArray& row = *table.AddRow();
    for (uint32_t c = 0; c < cells; ++c) {
      uint32_t type = 0;
      // On a failure the rows and cells already added stay in the table.
      if (!reader.ReadU32(type) || !ReadValue(reader, type, *row.AddElement(kNoLine), depth))
        return false;
    }
  }
  return true;
}

bool CEXBinaryAnalyser::ReadArray(SCursor& reader, CDefineData& target, int depth) {
  target.SetType(kTypeArray);
  CDefineDataArray& array = *target.GetOrCreateArray();
  uint32_t count = 0;
  if (!reader.ReadU32(count))
    return false;
  if (!extf::IsListCount(count))
    return true;
  // An element takes at least 12 bytes: room is made only for as many as fit.
  array.Reserve(array.Size() + std::min<size_t>(count, reader.GetRemaining() / 12));
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t type = 0;
    // Each element is a type word, a skipped word, then its value.
    if (reader.GetRemaining() < 8 || !reader.ReadU32(type) || !reader.Skip(4))
      return false;
    if (!ReadValue(reader, type, *array.AddElement(kNoLine), depth))
      return false;
  }
  return true;
}

bool CEXBinaryAnalyser::ReadTree(SCursor& reader, CDefineData& target, int depth) {
  target.SetType(kTypeTree);
  const char* ignoredName = nullptr;
  size_t ignoredSize = 0;
  // The tree's own name is read and dropped.
  if (!reader.ReadCounted(ignoredName, ignoredSize))
    return false;
  return ReadTreeNode(reader, *target.GetTree(), depth);
}

bool CEXBinaryAnalyser::ReadTreeNode(SCursor& reader, CDefineDataTree& node, int depth) {
  int32_t hasDefinition = 0;
  if (!reader.ReadInt32(hasDefinition))
    return false;
  // A definition is a type word, a nonzero size word, a dropped counted name, then the value. Only
  // the exact value extf::kYes means present.
  if (hasDefinition == extf::kYes) {
    uint32_t type = 0;
    uint32_t size = 0;
    const char* ignoredName = nullptr;
    size_t ignoredSize = 0;
    if (!reader.ReadU32(type) || !reader.ReadU32(size) || size == 0 || !reader.ReadCounted(ignoredName, ignoredSize))
      return false;
    if (!ReadValue(reader, type, *node.GetOrCreateDefinition(kNoLine), depth)) {
      Log(NamedDataFailure(node.GetName()));
      return false;
    }
  }
  int32_t childCount = 0;
  if (!reader.ReadInt32(childCount))
    return false;
  // A node at the depth limit may have no children. A count of zero or less reads none.
  if (childCount > 0 && depth >= kMaxNestingDepth)
    return false;
  for (int32_t i = 0; i < childCount; ++i) {
    std::string name;
    // AddChild makes a new child even for a repeated name, so every child in the image is kept in
    // order.
    if (!reader.ReadCounted(name) || !ReadTreeNode(reader, *node.AddChild(name), depth + 1))
      return false;
  }
  return true;
}

}  // namespace exfile
