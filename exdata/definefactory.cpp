#include "exdata/definefactory.h"

#include "base/path.h"
#include "exdata/definetree.h"
#include "exdata/exanalyser.h"
#include "exdata/exmask.h"

namespace exfile {

namespace {

// A first part that still holds a "." is resolved as a path of its own,
// each time with its quotes gone; a name from a script can nest quotes
// deeply enough to make that recursion deep, so it stops here.
constexpr int kMaxPathNesting = 16;

bool HasDot(const std::string& text) { return text.find('.') != std::string::npos; }

}  // namespace

// ===========================================================================
// Key paths
// ===========================================================================

void SplitKeyPath(const std::string& path, std::vector<std::string>& out) {
  out.emplace_back();
  std::string* part = &out.back();
  const size_t size = path.size();
  size_t i = 0;
  while (i < size) {
    const char c = path[i];
    if (common::IsSJISLeadByte(static_cast<uint8_t>(c))) {
      part->append(path, i, i + 1 < size ? 2 : 1);
      i += 2;
    } else if (c == '"') {
      ++i;
      while (i < size && path[i] != '"') {
        const bool pair = path[i] == '\\' && i + 1 < size;
        part->append(path, i, pair ? 2 : 1);
        i += pair ? 2 : 1;
      }
      ++i;  // the closing quote (or past the end)
    } else if (c == '.') {
      out.emplace_back();
      part = &out.back();
      ++i;
    } else {
      part->push_back(c);
      ++i;
    }
  }
}

std::string UnquoteName(const std::string& name) {
  if (name.find('"') == std::string::npos)
    return name;
  std::string plain;
  plain.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '"')
      continue;
    plain.push_back(c);
    if (c == '\\' && i + 1 < name.size())
      plain.push_back(name[++i]);
  }
  return plain;
}

// ===========================================================================
// CDefineDataFactory
// ===========================================================================

CDefineDataFactory::CDefineDataFactory() : m_analyser(std::make_unique<CEXAnalyser>()) {}

CDefineDataFactory::~CDefineDataFactory() = default;

void CDefineDataFactory::Clear() {
  m_index.clear();
  m_records.clear();
}

CDefineData* CDefineDataFactory::GetOrCreate(const std::string& name, int line) {
  const std::string masked = MaskString(name);
  const auto [it, added] = m_index.try_emplace(masked, m_records.size());
  if (added)
    m_records.push_back(std::make_unique<CDefineData>(name, line));
  return m_records[it->second].get();
}

bool CDefineDataFactory::Remove(const std::string& name) {
  const auto it = m_index.find(MaskString(name));
  if (it == m_index.end())
    return false;
  const size_t position = it->second;
  m_index.erase(it);
  m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(position));
  for (size_t i = position; i < m_records.size(); ++i)
    m_index[m_records[i]->GetMaskedName()] = i;
  return true;
}

CDefineData* CDefineDataFactory::Find(const std::string& path) const { return FindAt(path, 0); }

CDefineDataTree* CDefineDataFactory::FindNode(const std::string& path) const { return FindNodeAt(path, 0); }

CDefineData* CDefineDataFactory::FindAt(const std::string& path, int depth) const {
  if (!HasDot(path)) {
    const auto it = m_index.find(MaskString(UnquoteName(path)));
    return it == m_index.end() ? nullptr : m_records[it->second].get();
  }
  const CDefineDataTree* node = FindNodeAt(path, depth);
  return node ? node->GetDefinition() : nullptr;
}

CDefineDataTree* CDefineDataFactory::FindNodeAt(const std::string& path, int depth) const {
  if (depth > kMaxPathNesting)
    return nullptr;
  std::vector<std::string> parts;
  SplitKeyPath(path, parts);
  CDefineData* record = FindAt(parts.front(), depth + 1);
  if (!record || record->GetType() != kTypeTree)
    return nullptr;
  CDefineDataTree* root = record->GetTreeObject();
  if (!root || parts.size() == 1)
    return root;
  parts.erase(parts.begin());
  return root->FindNode(parts);
}

bool CDefineDataFactory::Exists(const std::string& path) const {
  return HasDot(path) ? FindNode(path) != nullptr : Find(path) != nullptr;
}

void CDefineDataFactory::ListAllNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& record : m_records)
    out.push_back(record->GetName());
}

void CDefineDataFactory::ListNodeNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& record : m_records)
    if (record->GetType() == kTypeTree)
      out.push_back(record->GetName());
}

void CDefineDataFactory::ListValueNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& record : m_records)
    if (record->GetType() != kTypeTree)
      out.push_back(record->GetName());
}

CDefineData* CDefineDataFactory::NthRecord(int index, bool trees) const {
  if (index < 0)
    return nullptr;
  for (const auto& record : m_records) {
    if ((record->GetType() == kTypeTree) != trees)
      continue;
    if (index-- == 0)
      return record.get();
  }
  return nullptr;
}

bool CDefineDataFactory::GetNodeName(int index, std::string& out) const {
  const CDefineData* record = NthRecord(index, true);
  if (!record)
    return false;
  out = record->GetName();
  return true;
}

bool CDefineDataFactory::GetValueName(int index, std::string& out) const {
  const CDefineData* record = NthRecord(index, false);
  if (!record)
    return false;
  out = record->GetName();
  return true;
}

int CDefineDataFactory::CountNodes() const {
  int count = 0;
  for (const auto& record : m_records)
    count += record->GetType() == kTypeTree ? 1 : 0;
  return count;
}

}  // namespace exfile
