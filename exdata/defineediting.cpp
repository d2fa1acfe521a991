// Editing a definition set by path: what the "EXWriter" library does to the
// sets it holds.  See definefactory.h for what a path names.
//
// Invariants kept here:
//   - a path that names nothing changes nothing (it is parsed whole before
//     anything is made);
//   - a node that receives a value has no children, and a node that gets a
//     child has no definition, so every tree made here is one that the text
//     language can write;
//   - nothing is ever moved below itself, so no record or node comes to own
//     the tree that owns it.
#include <algorithm>

#include "exdata/definefactory.h"
#include "exdata/definetree.h"
#include "exdata/exmask.h"
#include "exdata/text/textanalyser.h"

namespace exfile {

// What editing makes, the text can nest.
static_assert(CDefineDataFactory::kMaxEditDepth == CEXTextAnalyser::kMaxTreeDepth);

// A parsed editing path: the top-level name and the child names below it.
struct CDefineDataFactory::SEditPath {
  std::string head;
  std::vector<std::string> rest;

  // True when the path names something (see definefactory.h).
  bool Parse(const std::string& path) {
    head.clear();
    rest.clear();
    if (path.empty())
      return false;
    if (path.find('.') == std::string::npos) {
      head = UnquoteName(path);
      return !head.empty();
    }
    std::vector<std::string> parts;
    SplitKeyPath(path, parts);
    if (parts.size() - 1 > static_cast<size_t>(kMaxEditDepth))
      return false;
    head = UnquoteName(parts.front());
    if (head.empty() || head.find('.') != std::string::npos)
      return false;
    for (size_t i = 1; i < parts.size(); ++i) {
      // Stored as the child lookup unquotes it, so that the same path finds
      // what it made.
      rest.push_back(UnquoteName(parts[i]));
      if (rest.back().empty())
        return false;
    }
    return true;
  }

  // True when `inner` is this path or lies below it.
  bool Contains(const SEditPath& inner) const {
    return head == inner.head && rest.size() <= inner.rest.size() &&
           std::equal(rest.begin(), rest.end(), inner.rest.begin());
  }
};

namespace {

// Makes the record of the given kind; what it held for another kind goes.
void MakeKind(CDefineData& record, int32_t type) {
  if (record.GetType() == type)
    return;
  record.DropObjects();
  record.SetType(type);
}

}  // namespace

// ===========================================================================
// Finding and making
// ===========================================================================

CDefineData* CDefineDataFactory::FindEditRecord(const SEditPath& path) const {
  if (!path.rest.empty()) {
    const CDefineDataTree* node = FindEditNode(path);
    return node ? node->GetDefinition() : nullptr;
  }
  const size_t position = m_index.Find(MaskString(path.head));
  return position == CRecordIndex::kAbsent ? nullptr : m_records[position].get();
}

CDefineDataTree* CDefineDataFactory::FindEditNode(const SEditPath& path) const {
  const size_t position = m_index.Find(MaskString(path.head));
  if (position == CRecordIndex::kAbsent)
    return nullptr;
  const CDefineData* record = m_records[position].get();
  CDefineDataTree* node = record->GetType() == kTypeTree ? record->GetTreeObject() : nullptr;
  for (size_t i = 0; node && i < path.rest.size(); ++i)
    node = node->FindChild(path.rest[i]);
  return node;
}

CDefineDataTree* CDefineDataFactory::CreateEditNode(const SEditPath& path) {
  CDefineData* record = GetOrCreate(path.head, kNoLine);
  MakeKind(*record, kTypeTree);
  CDefineDataTree* node = record->GetTree();
  for (const std::string& name : path.rest) {
    CDefineDataTree* child = node->FindChild(name);
    if (!child) {
      node->DeleteDefinition();
      child = node->AddChild(name);
    }
    node = child;
  }
  return node;
}

CDefineData* CDefineDataFactory::CreateEditValue(const SEditPath& path) {
  if (path.rest.empty())
    return GetOrCreate(path.head, kNoLine);
  CDefineDataTree* node = CreateEditNode(path);
  node->Clear();
  return node->GetOrCreateDefinition(kNoLine);
}

CDefineDataTree* CDefineDataFactory::GetOrCreateTreePath(const std::string& path) {
  SEditPath parsed;
  return parsed.Parse(path) ? CreateEditNode(parsed) : nullptr;
}

CDefineData* CDefineDataFactory::GetOrCreateValue(const std::string& path) {
  SEditPath parsed;
  return parsed.Parse(path) ? CreateEditValue(parsed) : nullptr;
}

// ===========================================================================
// Single values
// ===========================================================================

bool CDefineDataFactory::SetValue(const std::string& path, int32_t type, const FillRecord& fill) {
  CDefineData* record = GetOrCreateValue(path);
  if (!record)
    return false;
  MakeKind(*record, type);
  fill(*record);
  return true;
}

bool CDefineDataFactory::SetIntValue(const std::string& path, int32_t value) {
  return SetValue(path, kTypeInt, [value](CDefineData& record) { record.SetInt(value); });
}

bool CDefineDataFactory::SetFloatValue(const std::string& path, float value) {
  return SetValue(path, kTypeFloat, [value](CDefineData& record) { record.SetFloat(value); });
}

bool CDefineDataFactory::SetStringValue(const std::string& path, const std::string& value) {
  return SetValue(path, kTypeString, [&value](CDefineData& record) { record.SetString(value); });
}

// ===========================================================================
// Removing
// ===========================================================================

bool CDefineDataFactory::RemovePath(const std::string& path) {
  SEditPath parsed;
  if (!parsed.Parse(path))
    return false;
  if (parsed.rest.empty())
    return Remove(parsed.head);
  return RemoveTreeNode(FindEditNode(parsed));
}

// Climbs while the parent is left empty: a parent without children and
// without a definition of its own held only what was removed.
bool CDefineDataFactory::RemoveTreeNode(CDefineDataTree* node) {
  while (node) {
    CDefineDataTree* parent = node->GetParent();
    if (!parent) {
      const auto owner = std::find_if(m_records.begin(), m_records.end(), [node](const auto& record) {
        return record->GetType() == kTypeTree && record->GetTreeObject() == node;
      });
      return owner != m_records.end() && Remove((*owner)->GetName());
    }
    if (!parent->RemoveChildNode(node))
      return false;
    if (!parent->Children().empty() || parent->GetDefinition())
      return true;
    node = parent;
  }
  return false;
}

// ===========================================================================
// Moving
// ===========================================================================

// The target is made first, then the content is exchanged into it and the
// source (now holding the target's empty content) is removed.  Refusing a
// target below the source keeps the making of the target from touching the
// source: the only nodes it changes lie on the target's own path.
bool CDefineDataFactory::Move(const std::string& source, const std::string& target) {
  SEditPath from;
  SEditPath to;
  if (!from.Parse(source) || !to.Parse(target) || from.Contains(to))
    return false;
  const bool targetExists = to.rest.empty() ? FindEditRecord(to) != nullptr : FindEditNode(to) != nullptr;
  if (targetExists)
    return false;

  CDefineDataTree* sourceNode = from.rest.empty() ? nullptr : FindEditNode(from);
  CDefineData* sourceRecord = from.rest.empty() ? FindEditRecord(from) : nullptr;
  if (sourceNode)
    sourceRecord = sourceNode->GetDefinition();
  if (!sourceNode && !sourceRecord)
    return false;

  if (sourceRecord && sourceRecord->GetType() != kTypeTree) {
    CDefineData* targetRecord = CreateEditValue(to);
    if (!targetRecord->Swap(sourceRecord))
      return false;
  } else {
    CDefineDataTree* moved = sourceRecord ? sourceRecord->GetTree() : sourceNode;
    if (!CreateEditNode(to)->Swap(moved))
      return false;
  }
  return sourceNode ? RemoveTreeNode(sourceNode) : Remove(from.head);
}

// ===========================================================================
// Arrays and two-dimensional arrays
// ===========================================================================

bool CDefineDataFactory::AppendElement(const std::string& path, int32_t type, const FillRecord& fill) {
  CDefineData* record = GetOrCreateValue(path);
  if (!record)
    return false;
  MakeKind(*record, kTypeArray);
  CDefineData* element = record->GetOrCreateArray()->AddElement(kNoLine);
  element->SetType(type);
  fill(*element);
  return true;
}

bool CDefineDataFactory::AppendArrayInt(const std::string& path, int32_t value) {
  return AppendElement(path, kTypeInt, [value](CDefineData& element) { element.SetInt(value); });
}

bool CDefineDataFactory::AppendArrayFloat(const std::string& path, float value) {
  return AppendElement(path, kTypeFloat, [value](CDefineData& element) { element.SetFloat(value); });
}

bool CDefineDataFactory::AppendArrayString(const std::string& path, const std::string& value) {
  return AppendElement(path, kTypeString, [&value](CDefineData& element) { element.SetString(value); });
}

bool CDefineDataFactory::AddColumn(const std::string& path, const std::string& column, int32_t type, bool key) {
  CDefineData* record = GetOrCreateValue(path);
  if (!record)
    return false;
  MakeKind(*record, kTypeTable);
  CFormatDataList& columns = record->GetOrCreateTable()->Columns();
  if (key && columns.HasKeyColumn())
    return false;
  CFormatData* format = columns.GetOrAdd(column);
  format->SetType(type);
  format->SetKey(key);
  return true;
}

bool CDefineDataFactory::AddIntColumn(const std::string& path, const std::string& column, bool key) {
  return AddColumn(path, column, kTypeInt, key);
}

bool CDefineDataFactory::AddFloatColumn(const std::string& path, const std::string& column) {
  return AddColumn(path, column, kTypeFloat, false);
}

bool CDefineDataFactory::AddStringColumn(const std::string& path, const std::string& column, bool key) {
  return AddColumn(path, column, kTypeString, key);
}

bool CDefineDataFactory::AppendCell(const std::string& path, int32_t type, const FillRecord& fill) {
  SEditPath parsed;
  CDefineData* record = parsed.Parse(path) ? FindEditRecord(parsed) : nullptr;
  CDefineDataTable* table = record ? record->AsTable() : nullptr;
  if (!table)
    return false;
  const size_t columnCount = table->Columns().Size();
  CDefineDataArray* row = table->GetRow(static_cast<int>(table->RowCount()) - 1);
  if (!row || row->Size() >= columnCount)
    row = table->AddRow();
  const CFormatData* column = table->Columns().At(static_cast<int>(row->Size()));
  CDefineData* cell = row->AddElement(kNoLine);
  cell->SetType(type);
  fill(*cell);
  return column && column->GetType() == type;
}

bool CDefineDataFactory::AppendTableInt(const std::string& path, int32_t value) {
  return AppendCell(path, kTypeInt, [value](CDefineData& cell) { cell.SetInt(value); });
}

bool CDefineDataFactory::AppendTableFloat(const std::string& path, float value) {
  return AppendCell(path, kTypeFloat, [value](CDefineData& cell) { cell.SetFloat(value); });
}

bool CDefineDataFactory::AppendTableString(const std::string& path, const std::string& value) {
  return AppendCell(path, kTypeString, [&value](CDefineData& cell) { cell.SetString(value); });
}

}  // namespace exfile
