#include "exdata/text/textwriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/file.h"
#include "base/globals/globals.h"
#include "base/istring.h"
#include "base/path.h"
#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "interfaces/isavedata.h"
#include "platform/knownfolders.h"

namespace exfile {

namespace {

constexpr const char* kLineEnd = "\r\n";

// Words the lexer reads as something other than a name.
bool IsReservedWord(const std::string& name) {
  static const char* const kWords[] = {"const", "int", "string", "float", "key", "true", "false"};
  return std::any_of(std::begin(kWords), std::end(kWords), [&name](const char* word) { return name == word; });
}

bool IsAsciiLetter(uint8_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A second byte that makes a two-byte character (0x40-0x7E, 0x80-0xFC).
bool IsTrailByte(uint8_t c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Bare: letters, "_", digits after the first character, two-byte characters
// other than the full-width space, and half-width katakana.
bool IsBareName(const std::string& name) {
  if (name.empty() || IsReservedWord(name))
    return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(name[i]);
    if (common::IsSJISLeadByte(c)) {
      if (i + 1 >= name.size())
        return false;
      const uint8_t trail = static_cast<uint8_t>(name[++i]);
      if (!IsTrailByte(trail) || (c == 0x81 && trail == 0x40))
        return false;
      continue;
    }
    const bool ok = IsAsciiLetter(c) || c == '_' || (c >= '0' && c <= '9' && i > 0) || (c >= 0xA1 && c <= 0xDF);
    if (!ok)
      return false;
  }
  return true;
}

// A string literal.  Characters pair up exactly as the lexer pairs them, so
// an escape never splits a two-byte character.
void AppendQuoted(std::string& out, const std::string& text) {
  out += '"';
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c))) {
      if (i + 1 < text.size())  // a lone last lead byte would take the closing quote
        out.append(text, i, 2);
      ++i;
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\r':  // a literal cannot hold one
        break;
      default:
        out += c;
    }
  }
  out += '"';
}

void AppendName(std::string& out, const std::string& name) {
  if (IsBareName(name))
    out += name;
  else
    AppendQuoted(out, name);
}

// "%f", unless that reads back as another float: then the shortest fixed
// form that reads back.  The text has no form for NaN and the infinities.
void AppendFloat(std::string& out, float value) {
  if (std::isnan(value))
    value = 0.0f;
  else if (std::isinf(value))
    value = std::copysign(std::numeric_limits<float>::max(), value);
  char buffer[128];
  std::to_chars_result written =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, 6);
  std::string text(buffer, written.ptr);
  if (std::strtof(text.c_str(), nullptr) != value) {
    written = std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed);
    text.assign(buffer, written.ptr);
    if (text.find('.') == std::string::npos)
      text += ".0";  // stays a float
  }
  out += text;
}

// An element or cell: a single value, a nested list, or nothing.
void AppendValue(std::string& out, const CDefineData& record);

void AppendList(std::string& out, const CDefineDataArray& array) {
  out += '[';
  for (size_t i = 0; i < array.Size(); ++i) {
    if (i > 0)
      out += ", ";
    AppendValue(out, *array.GetElement(static_cast<int>(i)));
  }
  out += ']';
}

void AppendValue(std::string& out, const CDefineData& record) {
  switch (record.GetType()) {
    case kTypeInt:
      out += std::to_string(record.GetIntField());
      break;
    case kTypeFloat:
      AppendFloat(out, record.GetFloatField());
      break;
    case kTypeString:
      AppendQuoted(out, record.GetStringField());
      break;
    case kTypeArray:
      if (const CDefineDataArray* array = record.GetArrayObject())
        AppendList(out, *array);
      break;
    default:
      break;
  }
}

bool HasElements(const CDefineData& record) {
  const CDefineDataArray* array = record.AsArray();
  return array && array->Size() > 0;
}

bool HasColumns(const CDefineData& record) {
  const CDefineDataTable* table = record.AsTable();
  return table && table->Columns().Size() > 0;
}

bool HasNodes(const CDefineData& record) {
  const CDefineDataTree* tree = record.GetType() == kTypeTree ? record.GetTreeObject() : nullptr;
  return tree && !tree->Children().empty();
}

// Whether the body of a value, array or table can be written.
bool HasBody(const CDefineData& record) {
  switch (record.GetType()) {
    case kTypeInt:
    case kTypeFloat:
    case kTypeString:
      return true;
    case kTypeArray:
      return HasElements(record);
    case kTypeTable:
      return HasColumns(record);
    default:
      return false;
  }
}

void AppendTable(std::string& out, const CDefineDataTable& table) {
  const CFormatDataList& columns = table.Columns();
  out += '(';
  for (size_t c = 0; c < columns.Size(); ++c) {
    const CFormatData& column = *columns.At(static_cast<int>(c));
    if (c > 0)
      out += ", ";
    if (column.IsKey())
      out += "key ";
    switch (column.GetType()) {
      case kTypeInt:
        out += "int ";
        break;
      case kTypeFloat:
        out += "float ";
        break;
      case kTypeString:
        out += "string ";
        break;
      default:
        break;
    }
    AppendName(out, column.GetName());
  }
  out += ")\r\n";
  if (table.RowCount() == 0) {
    out += ';';  // ends a table without rows; "{}" would need one
    return;
  }
  out += "{\r\n";
  for (size_t r = 0; r < table.RowCount(); ++r) {
    const CDefineDataArray& row = *table.GetRow(static_cast<int>(r));
    out += '\t';
    for (size_t c = 0; c < row.Size(); ++c) {
      if (c > 0)
        out += ", ";
      AppendValue(out, *row.GetElement(static_cast<int>(c)));
    }
    // A last row shorter than the columns ends the table inside it: "}" in
    // a value position keeps the cells read so far, where ";" would ask the
    // columns' defaults for the rest.
    if (r + 1 == table.RowCount() && row.Size() > 0 && row.Size() < columns.Size()) {
      out += ", }";
      return;
    }
    out += ";\r\n";
  }
  out += '}';
}

// The body of a value, array or table definition (HasBody), with its line end.
void AppendBody(std::string& out, const CDefineData& record) {
  if (record.GetType() == kTypeTable) {
    AppendTable(out, *record.GetTableObject());
  } else {
    out += " = ";
    AppendValue(out, record);
  }
  out += kLineEnd;
}

// A node at depth d: d pairs of "*" and TAB, the name, then the value of its
// definition, or a line end and its children one level deeper.
void AppendNode(std::string& out, const CDefineDataTree& node, int depth) {
  for (int i = 0; i < depth; ++i)
    out += "*\t";
  AppendName(out, node.GetName());
  const CDefineData* definition = node.GetDefinition();
  if (definition && HasBody(*definition)) {
    AppendBody(out, *definition);
    return;
  }
  out += kLineEnd;
  for (const auto& child : node.Children())
    AppendNode(out, *child, depth + 1);
}

int GroupOf(const CDefineData& record) {
  switch (record.GetType()) {
    case kTypeInt:
    case kTypeFloat:
    case kTypeString:
      return 0;
    case kTypeArray:
      return HasElements(record) ? 1 : -1;
    case kTypeTable:
      return HasColumns(record) ? 2 : -1;
    case kTypeTree:
      return HasNodes(record) ? 3 : -1;
    default:
      return -1;
  }
}

void AppendDefinition(std::string& out, const CDefineData& record) {
  const int type = record.GetType();
  if (record.IsPartial() && (type == kTypeTree || type == kTypeTable))
    out += '@';
  AppendName(out, record.GetName());
  if (type == kTypeTree) {
    out += kLineEnd;
    for (const auto& child : record.GetTreeObject()->Children())
      AppendNode(out, *child, 1);
  } else {
    AppendBody(out, record);
  }
  out += kLineEnd;
}

// ---- where a file lands ------------------------------------------------------------

// The absolute, lexically normalised components of a resolved host path.
bool HostComponents(const std::string& host, std::vector<std::string>& out) {
  std::string absolute = host;
  if (absolute.empty() || absolute[0] != '/') {
    std::string current;
    if (!platform::GetCurrentFolder(current))
      return false;
    absolute = current + "/" + absolute;
  }
  out.clear();
  size_t start = 0;
  while (start <= absolute.size()) {
    const size_t end = std::min(absolute.find('/', start), absolute.size());
    const std::string part = absolute.substr(start, end - start);
    if (part == "..") {
      if (!out.empty())
        out.pop_back();
    } else if (!part.empty() && part != ".") {
      out.push_back(part);
    }
    start = end + 1;
  }
  return true;
}

// The name relative to the save folder of a path inside it; false for a
// path elsewhere (or when there is no save folder).
bool SaveFolderName(const std::string& path, std::string& name) {
  const std::string& folder = globals::SaveFolder();
  std::string nativePath, nativeFolder, hostPath, hostFolder;
  if (folder.empty() || !filesystem::ToNativePath(path, nativePath) ||
      !filesystem::ToNativePath(common::RemoveTrailingBackslash(folder), nativeFolder) ||
      !platform::ResolveForCreate(nativePath, hostPath) || !platform::ResolveExisting(nativeFolder, hostFolder))
    return false;
  std::vector<std::string> file, save;
  if (!HostComponents(hostPath, file) || !HostComponents(hostFolder, save) || file.size() <= save.size() ||
      !std::equal(save.begin(), save.end(), file.begin()))
    return false;
  std::string relative;
  for (size_t i = save.size(); i < file.size(); ++i)
    relative += (i > save.size() ? "/" : "") + file[i];
  return filesystem::FromNativePath(relative, name);
}

}  // namespace

std::string WriteEXName(const std::string& name) {
  std::string out;
  AppendName(out, name);
  return out;
}

std::string WriteEXText(const CDefineDataFactory& set) {
  // Groups in order; a definition named "db" leads (see the header).
  std::vector<const CDefineData*> groups[4];
  for (const auto& record : set.Records()) {
    const int group = GroupOf(*record);
    if (group >= 0)
      groups[group].push_back(record.get());
  }
  std::string out;
  for (const auto& group : groups)
    for (const CDefineData* record : group)
      if (record->GetName() == "db")
        AppendDefinition(out, *record);
  for (const auto& group : groups)
    for (const CDefineData* record : group)
      if (record->GetName() != "db")
        AppendDefinition(out, *record);
  return out;
}

bool WriteEXTextFile(const CDefineDataFactory& set, const std::string& path) {
  const std::string text = WriteEXText(set);
  std::string name;
  if (SaveFolderName(path, name)) {
    common::CInterfacePtr<ISaveData> store;
    savedata::CreateSaveData(store);
    return store && store->Write(name, std::vector<uint8_t>(text.begin(), text.end()));
  }
  return filesystem::WriteConfinedFile(path, text.data(), static_cast<int64_t>(text.size()));
}

void WriteEXTextToString(const CDefineDataFactory& set, IString* out) {
  if (out)
    out->Set(WriteEXText(set).c_str());
}

}  // namespace exfile
