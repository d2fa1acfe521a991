/*
 * Writes a type descriptor recursively: its code, a name for the codes that refer into a name
 * table, then its sub-types. It reads the descriptor back by resolving that name through the host.
 * Loading builds every sub-type before assembling the result, so the output type is replaced only
 * once the whole subtree has been read.
 */
#include "vm/pages/typesave.h"

namespace qeb43vm {

namespace {

// Deeper types than this do not occur in programs; deeper data is damaged.
constexpr int32_t kMaxTypeDepth = 32;

// Maps each code that carries a name to the host table holding it. Other codes write and read no
// name.
bool NameTable(int32_t code, EHeapNameTable& table) {
  switch (code) {
    case 13:
    case 21:
    case 89:
      table = EHeapNameTable::Struct;
      return true;
    case 63:
    case 67:
      table = EHeapNameTable::Delegate;
      return true;
    case 92:
    case 93:
      table = EHeapNameTable::Enum;
      return true;
    default:
      return false;
  }
}

bool LoadType(memory::CMemoryStream& stream, CObjType& type, IPageHeapHost* host, int32_t depth) {
  if (depth > kMaxTypeDepth)
    return false;
  int32_t code = 0;
  if (!stream.ReadInt(code))
    return false;
  // Codes without a name keep the index the target type already had.
  int32_t index = type.GetIndex();
  EHeapNameTable table;
  if (NameTable(code, table)) {
    std::string name;
    if (!stream.ReadString(name))
      return false;
    index = host->FindTableName(table, name);
  }
  int32_t count = 0;
  // Each sub-type takes at least 8 bytes.
  if (!stream.ReadInt(count) || count < 0 || count > stream.Remaining() / 8)
    return false;
  std::vector<CObjType> subTypes(static_cast<size_t>(count));
  for (CObjType& sub : subTypes) {
    if (!LoadType(stream, sub, host, depth + 1))
      return false;
  }
  CObjType loaded(code, index);
  for (const CObjType& sub : subTypes)
    loaded.AddSubType(sub);
  // The target is assigned only here, after every nested read has succeeded.
  type = std::move(loaded);
  return true;
}

}  // namespace

bool SaveTypeNamed(memory::CMemoryStream& stream, const CObjType& type, IPageHeapHost* host) {
  if (!host || !stream.WriteInt(type.GetType()))
    return false;
  EHeapNameTable table;
  if (NameTable(type.GetType(), table)) {
    std::string name;
    host->GetTableName(table, type.GetIndex(), name);
    if (!stream.WriteString(name))
      return false;
  }
  if (!stream.WriteInt(type.GetSubTypeCount()))
    return false;
  for (const CObjType& sub : type.GetSubTypes()) {
    if (!SaveTypeNamed(stream, sub, host))
      return false;
  }
  return true;
}

bool LoadTypeNamed(memory::CMemoryStream& stream, CObjType& type, IPageHeapHost* host) {
  if (!host)
    return false;
  return LoadType(stream, type, host, 0);
}

}  // namespace qeb43vm
