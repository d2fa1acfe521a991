// A definition set as readable text, for comparing sets in tests: one line
// per top-level record (sorted by name, since the order a set lists its
// records in is its own business), two spaces of indent per tree level.
//
//   a tree                     @ before "tree" or "table" marks a partial one
//     b int 1
//     g                        a node without a definition
//       c string "s"
//   t table (key int id, string name)
//     {int 1, string "one"}
//   v float 0.5                floats with nine significant digits (exact)
//
// What the EX text carries is all it shows: lines, source texts, column
// defaults and the partial flag of values and arrays are left out.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "exdata/definefactory.h"
#include "exdata/definetree.h"

namespace extest {

inline std::string DumpFloat(float value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
  return buffer;
}

inline std::string DumpValue(const exfile::CDefineData& record);

inline std::string DumpList(const exfile::CDefineDataArray& array) {
  std::string out = "[";
  for (size_t i = 0; i < array.Size(); ++i)
    out += (i ? ", " : "") + DumpValue(*array.GetElement(static_cast<int>(i)));
  return out + "]";
}

inline std::string DumpColumns(const exfile::CFormatDataList& columns) {
  static const char* const kTypes[] = {"none", "int", "float", "string"};
  std::string out = "(";
  for (size_t c = 0; c < columns.Size(); ++c) {
    const exfile::CFormatData& column = *columns.At(static_cast<int>(c));
    const int type = column.GetType();
    out += (c ? ", " : "") + std::string(column.IsKey() ? "key " : "") + (type >= 0 && type <= 3 ? kTypes[type] : "?") +
           " " + column.GetName();
  }
  return out + ")";
}

// One line (and, for tables and trees, the lines below it) at an indent.
inline void DumpRecord(std::string& out, const exfile::CDefineData& record, const std::string& indent);

inline void DumpNode(std::string& out, const exfile::CDefineDataTree& node, const std::string& indent) {
  for (const auto& child : node.Children()) {
    out += indent + child->GetName();
    if (const exfile::CDefineData* definition = child->GetDefinition()) {
      out += " ";
      DumpRecord(out, *definition, indent);
    } else {
      out += "\n";
    }
    DumpNode(out, *child, indent + "  ");
  }
}

inline std::string DumpValue(const exfile::CDefineData& record) {
  switch (record.GetType()) {
    case exfile::kTypeInt:
      return "int " + std::to_string(record.GetIntField());
    case exfile::kTypeFloat:
      return "float " + DumpFloat(record.GetFloatField());
    case exfile::kTypeString:
      return "string \"" + record.GetStringField() + "\"";
    case exfile::kTypeArray:
      return "array " + (record.GetArrayObject() ? DumpList(*record.GetArrayObject()) : std::string("[]"));
    default:
      return "type " + std::to_string(record.GetType());
  }
}

inline void DumpRecord(std::string& out, const exfile::CDefineData& record, const std::string& indent) {
  const int type = record.GetType();
  const std::string partial =
      record.IsPartial() && (type == exfile::kTypeTable || type == exfile::kTypeTree) ? "@" : "";
  if (type == exfile::kTypeTable && record.GetTableObject()) {
    const exfile::CDefineDataTable& table = *record.GetTableObject();
    out += partial + "table " + DumpColumns(table.Columns()) + "\n";
    for (size_t r = 0; r < table.RowCount(); ++r) {
      const std::string row = DumpList(*table.GetRow(static_cast<int>(r)));
      out += indent + "  {" + row.substr(1, row.size() - 2) + "}\n";
    }
  } else if (type == exfile::kTypeTree && record.GetTreeObject()) {
    out += partial + "tree\n";
    DumpNode(out, *record.GetTreeObject(), indent + "  ");
  } else {
    out += DumpValue(record) + "\n";
  }
}

inline std::string DumpSet(const exfile::CDefineDataFactory& set) {
  std::vector<const exfile::CDefineData*> records;
  for (const auto& record : set.Records())
    records.push_back(record.get());
  std::sort(records.begin(), records.end(),
            [](const exfile::CDefineData* a, const exfile::CDefineData* b) { return a->GetName() < b->GetName(); });
  std::string out;
  for (const exfile::CDefineData* record : records) {
    out += record->GetName() + " ";
    DumpRecord(out, *record, "");
  }
  return out;
}

}  // namespace extest
