/*
 * Turns test-built values, or a loaded definition set, into the bytes of a compiled EX file.
 * WriteBody writes one value depth-first, recursing through table cells and array elements, and
 * goes through WriteNode for trees, which calls back into WriteBody for each definition.
 * WriteRecordStream frames each record with its type and a size, found by first writing the name
 * and body into a scratch image. WrapRecordStream then compresses that stream, scrambles the
 * packed bytes and puts the header and data chunk around them. FromRecord and FromNode walk the
 * data model so RecordsFromSet can rebuild the records of a parsed set, padding short table rows
 * from their column defaults.
 */
#include "tests/support/extfwriter.h"

#include <cstring>

#include "base/fileimage.h"
#include "base/nutria.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/extfformat.h"

namespace extfwriter {

namespace {

using fileimage::CFileImageMaker;

// A string is a 32-bit byte count from text.size(), followed by the text as WriteString lays it
// out; an empty string writes a count of 0.
void WriteCounted(CFileImageMaker& out, const std::string& text) {
  out.WriteInt32(static_cast<int32_t>(text.size()));
  out.WriteString(text);
}

// A tag is always exactly four bytes with no terminator, so `tag` must point at four readable
// bytes.
void WriteTag(CFileImageMaker& out, const char* tag) { out.WriteBytes(tag, 4); }

// Declared ahead because WriteBody and WriteNode recurse into each other: a tree body writes its
// root node, and a node's definition is written as a body.
void WriteBody(CFileImageMaker& out, const SValue& value, const std::string& name);

// A node is a definition flag, then a child count and each child's name and node. With no
// definition the flag is 0 and nothing else follows it; otherwise it is kYes, then the
// definition's type, its byte size, and the name plus body. The name and body go into a scratch
// image first so their size can be written before them. Only the first entry of `definition` is
// ever written.
void WriteNode(CFileImageMaker& out, const STreeNode& node, const std::string& name) {
  if (node.definition.empty()) {
    out.WriteInt32(0);
  } else {
    const SValue& definition = node.definition.front();
    CFileImageMaker rest;
    WriteCounted(rest, name);
    WriteBody(rest, definition, name);
    out.WriteInt32(exfile::extf::kYes);
    out.WriteInt32(definition.type);
    out.WriteInt32(static_cast<int32_t>(rest.GetSize()));
    out.WriteBytes(rest.GetData(), static_cast<int>(rest.GetSize()));
  }
  // childCount, when set, replaces the real count, so a test can claim more or fewer children than
  // actually follow.
  out.WriteInt32(node.childCount.value_or(static_cast<int32_t>(node.children.size())));
  for (const STreeChild& child : node.children) {
    WriteCounted(out, child.name);
    WriteNode(out, child.node, child.name);
  }
}

// Only int, float and string columns get a default body; a column of any other type writes nothing
// here even when hasDefault is kYes.
void WriteColumnDefault(CFileImageMaker& out, const SColumn& column) {
  if (column.type == exfile::kTypeInt)
    out.WriteInt32(column.intDefault);
  else if (column.type == exfile::kTypeFloat)
    out.WriteFloat(column.floatDefault);
  else if (column.type == exfile::kTypeString)
    WriteCounted(out, column.stringDefault);
}

// Writes the body alone. Callers write the type themselves where the format has one: record
// headers, table cells and array elements. `name` is used only by trees, which repeat it before
// their root.
void WriteBody(CFileImageMaker& out, const SValue& value, const std::string& name) {
  switch (value.type) {
    case exfile::kTypeInt:
      out.WriteInt32(value.intValue);
      return;
    case exfile::kTypeFloat:
      out.WriteFloat(value.floatValue);
      return;
    case exfile::kTypeString:
      WriteCounted(out, value.text);
      return;
    case exfile::kTypeTable: {
      // A table is its column count, then each column's type, name, hasDefault and key, plus its
      // default only when hasDefault equals kYes; next come the row count, the cells-per-row
      // count, and every cell as type plus body.
      out.WriteInt32(static_cast<int32_t>(value.columnCount.value_or(static_cast<uint32_t>(value.columns.size()))));
      for (const SColumn& column : value.columns) {
        out.WriteInt32(column.type);
        WriteCounted(out, column.name);
        out.WriteInt32(column.hasDefault);
        out.WriteInt32(column.key);
        if (column.hasDefault == exfile::extf::kYes)
          WriteColumnDefault(out, column);
      }
      // Rows are written as they stand, while the header claims the first row's width. Rows of 3
      // and 2 cells therefore write 5 cells under a header that says 3 per row.
      const uint32_t firstRow = value.rows.empty() ? 0 : static_cast<uint32_t>(value.rows.front().size());
      out.WriteInt32(static_cast<int32_t>(value.rowCount.value_or(static_cast<uint32_t>(value.rows.size()))));
      out.WriteInt32(static_cast<int32_t>(value.cellsPerRow.value_or(firstRow)));
      for (const auto& row : value.rows) {
        for (const SValue& cell : row) {
          out.WriteInt32(cell.type);
          // Cells and array elements carry no name, so an empty name is passed down; a tree stored
          // in a cell writes an empty name before its root.
          WriteBody(out, cell, std::string());
        }
      }
      return;
    }
    case exfile::kTypeArray:
      // Each element is its type, a constant 32-bit 0, and then its body.
      out.WriteInt32(static_cast<int32_t>(value.elementCount.value_or(static_cast<uint32_t>(value.elements.size()))));
      for (const SValue& element : value.elements) {
        out.WriteInt32(element.type);
        out.WriteInt32(0);
        WriteBody(out, element, std::string());
      }
      return;
    case exfile::kTypeTree:
      WriteCounted(out, name);
      WriteNode(out, value.root, name);
      return;
    default:
      return;
  }
}

// ---- from the data model ----------------------------------------------------------------

SValue FromRecord(const exfile::CDefineData& record);

// Copies a model tree node. Its definition, if any, becomes the single entry of `definition`, and
// children keep the model's order and names. childCount stays unset, so the true count is written.
STreeNode FromNode(const exfile::CDefineDataTree& node) {
  STreeNode out;
  if (const exfile::CDefineData* definition = node.GetDefinition())
    out.definition.push_back(FromRecord(*definition));
  for (const auto& child : node.Children())
    out.children.push_back({child->GetName(), FromNode(*child)});
  return out;
}

// Converts one model record by its type. An unknown type keeps only `type` and writes an empty
// body. A table, array or tree whose object getter returns null becomes an empty value of that
// type.
SValue FromRecord(const exfile::CDefineData& record) {
  SValue value;
  value.type = record.GetType();
  switch (record.GetType()) {
    case exfile::kTypeInt:
      value.intValue = record.GetIntField();
      break;
    case exfile::kTypeFloat:
      value.floatValue = record.GetFloatField();
      break;
    case exfile::kTypeString:
      value.text = record.GetStringField();
      break;
    case exfile::kTypeTable:
      if (const exfile::CDefineDataTable* table = record.GetTableObject()) {
        for (size_t c = 0; c < table->Columns().Size(); ++c) {
          const exfile::CFormatData& format = *table->Columns().At(static_cast<int>(c));
          // The flags become exactly 1 or 0. All three defaults are copied whatever the column's
          // type, because only the type decides which default gets written.
          SColumn column(format.GetType(), format.GetName(), format.HasDefault() ? 1 : 0, format.IsKey() ? 1 : 0);
          column.intDefault = format.GetIntDefault();
          column.floatDefault = format.GetFloatDefault();
          column.stringDefault = format.GetStringDefault();
          value.columns.push_back(std::move(column));
        }
        // Every row is written with the column count's cells: the format
        // has one cells-per-row count; missing cells repeat the default.
        const size_t width = value.columns.size();
        for (size_t r = 0; r < table->RowCount(); ++r) {
          std::vector<SValue> row;
          // Only the first `width` cells of each row are looked up, so cells beyond the column
          // count are not carried over.
          const exfile::CDefineDataArray& cells = *table->GetRow(static_cast<int>(r));
          for (size_t c = 0; c < width; ++c) {
            if (const exfile::CDefineData* cell = cells.GetElement(static_cast<int>(c))) {
              row.push_back(FromRecord(*cell));
              continue;
            }
            // A missing cell is filled from its column. It keeps the column's type when that lies
            // in kTypeInt..kTypeString and falls back to int otherwise. For example, a float
            // column with default 0.5 fills a float cell holding 0.5.
            const SColumn& column = value.columns[c];
            SValue fill;
            fill.type =
                column.type >= exfile::kTypeInt && column.type <= exfile::kTypeString ? column.type : exfile::kTypeInt;
            fill.intValue = column.intDefault;
            fill.floatValue = column.floatDefault;
            fill.text = column.stringDefault;
            row.push_back(fill);
          }
          value.rows.push_back(std::move(row));
        }
        // Set explicitly so that a table with columns but no rows still writes its column count as
        // cells per row, not 0.
        value.cellsPerRow = static_cast<uint32_t>(width);
      }
      break;
    case exfile::kTypeArray:
      if (const exfile::CDefineDataArray* array = record.GetArrayObject())
        for (size_t i = 0; i < array->Size(); ++i)
          value.elements.push_back(FromRecord(*array->GetElement(static_cast<int>(i))));
      break;
    case exfile::kTypeTree:
      if (const exfile::CDefineDataTree* tree = record.GetTreeObject())
        value.root = FromNode(*tree);
      break;
    default:
      break;
  }
  return value;
}

}  // namespace

// Each builder sets `type` and the one field that matches it; every other field keeps its default.
// Overrides such as rowCount or elementCount are set afterwards on the returned value.
SValue Int(int32_t v) {
  SValue value;
  value.type = exfile::kTypeInt;
  value.intValue = v;
  return value;
}

SValue Float(float v) {
  SValue value;
  value.type = exfile::kTypeFloat;
  value.floatValue = v;
  return value;
}

SValue String(const std::string& text) {
  SValue value;
  value.type = exfile::kTypeString;
  value.text = text;
  return value;
}

SValue Array(std::vector<SValue> elements) {
  SValue value;
  value.type = exfile::kTypeArray;
  value.elements = std::move(elements);
  return value;
}

// cellsPerRow is left unset, so the first row's length, or 0 with no rows, is what gets written.
SValue Table(std::vector<SColumn> columns, std::vector<std::vector<SValue>> rows) {
  SValue value;
  value.type = exfile::kTypeTable;
  value.columns = std::move(columns);
  value.rows = std::move(rows);
  return value;
}

SValue Tree(STreeNode root) {
  SValue value;
  value.type = exfile::kTypeTree;
  value.root = std::move(root);
  return value;
}

// Leaf has no children and Branch has no definition; a node with both is built by filling an
// STreeNode directly.
STreeNode Leaf(SValue definition) {
  STreeNode node;
  node.definition.push_back(std::move(definition));
  return node;
}

STreeNode Branch(std::vector<STreeChild> children) {
  STreeNode node;
  node.children = std::move(children);
  return node;
}

// Each record is its type, then a size, then the name and body. The size is the byte count of name
// and body together, measured from the scratch image unless record.size replaces it.
Bytes WriteRecordStream(const std::vector<SRecord>& records) {
  CFileImageMaker out;
  for (const SRecord& record : records) {
    CFileImageMaker rest;
    WriteCounted(rest, record.name);
    WriteBody(rest, record.value, record.name);
    out.WriteInt32(record.value.type);
    out.WriteInt32(static_cast<int32_t>(record.size.value_or(static_cast<uint32_t>(rest.GetSize()))));
    out.WriteBytes(rest.GetData(), static_cast<int>(rest.GetSize()));
  }
  return out.GetBytes();
}

// Every byte is mapped independently through ScrambleByte, so the length never changes and an
// empty buffer stays empty.
void ScrambleData(Bytes& bytes) {
  for (uint8_t& b : bytes)
    b = exfile::extf::ScrambleByte(b);
}

// Uses the compressor for file.compressionType. If none is created, or it yields nothing, the data
// chunk carries a packed size of 0 and no bytes, while the unpacked size still reports the
// stream's length.
Bytes WrapRecordStream(const Bytes& stream, const SFile& file) {
  Bytes packed;
  const common::CInterfacePtr<ICompressor> compressor = nutria::CreateZlibCompressor(file.compressionType);
  if (compressor) {
    const common::CInterfacePtr<IMemory> memory(
        compressor->Compress(stream.data(), static_cast<int32_t>(stream.size())), common::AdoptRef);
    if (memory && memory->GetSize() > 0)
      packed.assign(memory->GetData(), memory->GetData() + memory->GetSize());
  }
  // Scrambling is applied to the compressed bytes, never to the raw stream.
  ScrambleData(packed);

  CFileImageMaker out;
  // The header is tag, kHeaderBodySize, four magic bytes, version and record count. The data chunk
  // that follows is tag, packed size, unpacked size, then the packed bytes.
  WriteTag(out, exfile::extf::kHeadTag);
  out.WriteInt32(exfile::extf::kHeaderBodySize);
  // The magic is cut or zero-padded to four bytes: "EX" writes 'E','X',0,0, and "EXTFX" writes
  // "EXTF".
  char magic[4] = {};
  std::memcpy(magic, file.magic.data(), file.magic.size() < 4 ? file.magic.size() : 4);
  out.WriteBytes(magic, 4);
  out.WriteInt32(file.version);
  // recordCount and unpackedSize replace the true values when set, so a header can be made to
  // disagree with its data.
  out.WriteInt32(file.recordCount.value_or(static_cast<int32_t>(file.records.size())));
  WriteTag(out, exfile::extf::kDataTag);
  out.WriteInt32(static_cast<int32_t>(packed.size()));
  out.WriteInt32(static_cast<int32_t>(file.unpackedSize.value_or(static_cast<uint32_t>(stream.size()))));
  out.WriteBytes(packed.data(), static_cast<int>(packed.size()));
  return out.GetBytes();
}

// The record stream comes from file.records; WrapRecordStream takes only the header fields and the
// compression type from `file`.
Bytes WriteFile(const SFile& file) { return WrapRecordStream(WriteRecordStream(file.records), file); }

// Names come from the model and each size stays unset, so every record is written with its true
// size.
std::vector<SRecord> RecordsFromSet(const exfile::CDefineDataFactory& set) {
  std::vector<SRecord> records;
  for (const auto& record : set.Records())
    records.emplace_back(record->GetName(), FromRecord(*record));
  return records;
}

}  // namespace extfwriter
