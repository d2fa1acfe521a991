// Writer of compiled EX files ("EXTF") for tests, fuzz seeds, the benchmark
// and the sample game's tool.  It shares the format's constants and the
// scrambling with the reader (exdata/extfformat.h) and writes every record
// kind; the raw fields (types, sizes, flags, counts) are plain values so a
// test can make a damaged file as easily as a sound one.
//
//   extfwriter::SFile file;
//   file.records.push_back({"Width", extfwriter::Int(640)});
//   file.records.push_back({"Names", extfwriter::Array({String("a"), Int(3)})});
//   extfwriter::Bytes bytes = extfwriter::WriteFile(file);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace exfile {
class CDefineDataFactory;
}

namespace extfwriter {

using Bytes = std::vector<uint8_t>;

struct SValue;
struct STreeChild;

// A table column.  `hasDefault` and `key` are written as they stand (only
// 1 means yes to the reader); the default is written when hasDefault is 1,
// as a body of the column's type.
struct SColumn {
  SColumn() = default;
  SColumn(int32_t type_, std::string name_, int32_t hasDefault_ = 0, int32_t key_ = 0)
      : type(type_), name(std::move(name_)), hasDefault(hasDefault_), key(key_) {}

  int32_t type = 1;
  std::string name;
  int32_t hasDefault = 0;
  int32_t key = 0;
  int32_t intDefault = 0;
  float floatDefault = 0.0f;
  std::string stringDefault;
};

// A tree node: at most one definition (kept in a vector: empty means none)
// and named children.
struct STreeNode {
  std::vector<SValue> definition;
  std::vector<STreeChild> children;
  std::optional<int32_t> childCount;  // written instead of children.size()
};

// One value body.  `type` is written as it stands, so an unknown kind can
// be written too (its body is empty).
struct SValue {
  int32_t type = 1;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string text;
  // Tables: the columns, the rows and the cells-per-row count written in
  // the rows header (by default the first row's length, 0 without rows).
  std::vector<SColumn> columns;
  std::vector<std::vector<SValue>> rows;
  std::optional<uint32_t> cellsPerRow;
  std::optional<uint32_t> rowCount;     // written instead of rows.size()
  std::optional<uint32_t> columnCount;  // written instead of columns.size()
  // Arrays.
  std::vector<SValue> elements;
  std::optional<uint32_t> elementCount;  // written instead of elements.size()
  // Trees.
  STreeNode root;
};

struct STreeChild {
  std::string name;
  STreeNode node;
};

SValue Int(int32_t value);
SValue Float(float value);
SValue String(const std::string& text);
SValue Array(std::vector<SValue> elements);
SValue Table(std::vector<SColumn> columns, std::vector<std::vector<SValue>> rows);
SValue Tree(STreeNode root);
// Tree node helpers.
STreeNode Leaf(SValue definition);
STreeNode Branch(std::vector<STreeChild> children);

struct SRecord {
  SRecord() = default;
  SRecord(std::string name_, SValue value_, std::optional<uint32_t> size_ = std::nullopt)
      : name(std::move(name_)), value(std::move(value_)), size(size_) {}

  std::string name;
  SValue value;
  // Written instead of the true size of name and body.
  std::optional<uint32_t> size;
};

struct SFile {
  std::vector<SRecord> records;
  std::string magic = "EXTF";
  int32_t version = 1;
  std::optional<int32_t> recordCount;    // written instead of records.size()
  std::optional<uint32_t> unpackedSize;  // written instead of the stream's size
  int compressionType = 0;               // nutria compressor type
};

// The unpacked record stream.
Bytes WriteRecordStream(const std::vector<SRecord>& records);
// Header and data chunk around a record stream (compressed and scrambled).
Bytes WrapRecordStream(const Bytes& stream, const SFile& file);
// The whole file.
Bytes WriteFile(const SFile& file);
// Scrambles packed data in place (the writer's half of the byte rotation).
void ScrambleData(Bytes& bytes);

// The records of a definition set, in the set's listing order (line, partial
// flag and source texts are not part of the format).
std::vector<SRecord> RecordsFromSet(const exfile::CDefineDataFactory& set);

}  // namespace extfwriter
