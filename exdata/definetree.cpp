/*
 * Implements one node of a definition tree. A node holds a masked name, an optional definition
 * record, its owned children in insertion order, a map from masked name to child for look-ups, and
 * a parent pointer that AddChild and Swap keep in step. Key paths are split with SplitKeyPath and
 * walked child by child from the node asked, with FindChild unquoting and masking each part. A
 * child holding a definition counts as a value and one without as a branch; the reader methods,
 * counts and name lists all sort children by that test. Merge folds another tree of the same name
 * into this one, writing conflicts into a log.
 */
#include "exdata/definetree.h"

#include <algorithm>

#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/definefactory.h"
#include "exdata/exmask.h"

namespace exfile {

// The name is kept masked, which is the form used as the child map key and compared by Merge.
// GetName passes it through MaskString again on the way out.
CDefineDataTree::CDefineDataTree(const std::string& name) : m_name(MaskString(name)) {}

CDefineDataTree::~CDefineDataTree() = default;

std::string CDefineDataTree::GetName() const { return MaskString(m_name); }

// The record is made only once and carries this node's masked name. Later calls return the
// existing record, and its line stays unchanged.
CDefineData* CDefineDataTree::GetOrCreateDefinition(int line) {
  if (!m_definition)
    m_definition.reset(new CDefineData(CDefineData::SMaskedName{m_name}, line));
  return m_definition.get();
}

CDefineDataTree* CDefineDataTree::AddChild(const std::string& name) {
  auto child = std::make_unique<CDefineDataTree>(name);
  child->m_parent = this;
  CDefineDataTree* raw = child.get();
  m_children.push_back(std::move(child));
  // Duplicate names are not refused. try_emplace keeps the earlier child in the map, so a later
  // child of the same name sits in m_children but FindChild cannot reach it until the earlier one
  // is removed.
  m_childIndex.try_emplace(raw->m_name, raw);
  return raw;
}

CDefineDataTree* CDefineDataTree::FindChild(const std::string& name) const {
  // The name is unquoted and masked, so a quoted and an unquoted spelling find the same child.
  const auto it = m_childIndex.find(MaskString(UnquoteName(name)));
  return it == m_childIndex.end() ? nullptr : it->second;
}

bool CDefineDataTree::RemoveChild(const std::string& name) {
  const auto it = m_childIndex.find(MaskString(UnquoteName(name)));
  return it != m_childIndex.end() && RemoveChildNode(it->second);
}

bool CDefineDataTree::RemoveChildNode(const CDefineDataTree* child) {
  // The child is found by pointer in m_children. Its map entry is dropped only if it points at
  // this very child, so removing a shadowed duplicate leaves the map untouched.
  const auto position = std::find_if(m_children.begin(), m_children.end(),
                                     [child](const std::unique_ptr<CDefineDataTree>& c) { return c.get() == child; });
  if (!child || position == m_children.end())
    return false;
  const std::string masked = child->m_name;
  const auto indexed = m_childIndex.find(masked);
  const bool wasIndexed = indexed != m_childIndex.end() && indexed->second == child;
  if (wasIndexed)
    m_childIndex.erase(indexed);
  m_children.erase(position);
  if (wasIndexed)
    IndexChildName(masked);  // a later child of the same name becomes reachable
  return true;
}

void CDefineDataTree::IndexChildName(const std::string& maskedName) {
  // The earliest remaining child of that name, in m_children order, takes over the map entry.
  for (const auto& child : m_children) {
    if (child->m_name == maskedName) {
      m_childIndex.try_emplace(maskedName, child.get());
      return;
    }
  }
}

void CDefineDataTree::Clear() {
  // The definition is kept; only the children and their map are dropped.
  m_childIndex.clear();
  m_children.clear();
}

bool CDefineDataTree::Swap(CDefineDataTree* other) {
  if (!other)
    return false;
  // Names and parents of the two nodes stay where they are; only contents move. Each side's
  // children are then pointed at their new parent.
  std::swap(m_definition, other->m_definition);
  std::swap(m_children, other->m_children);
  std::swap(m_childIndex, other->m_childIndex);
  for (const auto& child : m_children)
    child->m_parent = this;
  for (const auto& child : other->m_children)
    child->m_parent = other;
  return true;
}

CDefineDataTree* CDefineDataTree::FindNode(const std::vector<std::string>& parts) const {
  // An empty list gives null rather than this node.
  if (parts.empty())
    return nullptr;
  const CDefineDataTree* node = this;
  for (const std::string& part : parts) {
    node = node->FindChild(part);
    if (!node)
      return nullptr;
  }
  return const_cast<CDefineDataTree*>(node);
}

CDefineData* CDefineDataTree::FindDefinition(const std::string& path) const {
  const CDefineDataTree* node = NodeAtPath(path.c_str());
  return node ? node->m_definition.get() : nullptr;
}

CDefineDataTree* CDefineDataTree::NodeAtPath(const char* path) const {
  std::vector<std::string> parts;
  // A null path is treated as empty, which splits into one empty part and so looks up a child with
  // an empty name.
  SplitKeyPath(path ? path : "", parts);
  return FindNode(parts);
}

void CDefineDataTree::ListNodeNames(std::vector<std::string>& out) const {
  // Output is appended without clearing out. Branch children are listed here, and children with a
  // definition in ListValueNames.
  for (const auto& child : m_children)
    if (!child->m_definition)
      out.push_back(child->GetName());
}

void CDefineDataTree::ListValueNames(std::vector<std::string>& out) const {
  for (const auto& child : m_children)
    if (child->m_definition)
      out.push_back(child->GetName());
}

// Merging moves the other node's definition here, then walks its children:
// a child with a definition must not meet a present child of its name; a
// child without one joins a present child of its name unless this node holds
// a definition itself.  The other node's children stay in place (their
// definitions move); the caller discards the other tree.
bool CDefineDataTree::Merge(CDefineDataTree* other, std::string& log) {
  if (!other || m_name != other->m_name) {
    // A name mismatch, or a null other, writes a message to log and merges nothing.
    log += SJIS("ノード名が一致していません\n");
    return false;
  }
  if (other->m_definition)
    m_definition = std::move(other->m_definition);
  for (const auto& child : other->m_children) {
    if (!child)
      continue;
    const std::string name = child->GetName();
    CDefineDataTree* present = FindChild(name);
    // A same-named child conflicts when the incoming child carries a definition or this node does.
    // Two branches of one name merge into each other.
    const bool conflict = present && (child->m_definition || m_definition);
    if (conflict) {
      log += common::FormatString(SJIS("ツリー内に同名の定義名【%s】が存在します\n"), name.c_str());
      return false;
    }
    CDefineDataTree* target = present ? present : AddChild(name);
    // On the first conflict the merge returns false at once, and everything merged so far stays in
    // place.
    if (!target->Merge(child.get(), log))
      return false;
  }
  return true;
}

// ---- IEXTreeReader ---------------------------------------------------------------

int CDefineDataTree::GetType(const char* path) {
  const CDefineDataTree* node = NodeAtPath(path);
  if (!node)
    return kTypeNone;
  // A missing node reports kTypeNone, and a node without a definition reports kTypeBranch.
  return node->m_definition ? node->m_definition->GetType() : kTypeBranch;
}

bool CDefineDataTree::Exists(const char* path) { return NodeAtPath(path) != nullptr; }

int CDefineDataTree::GetInt(const char* path, int defaultValue) {
  // The default is returned both when no node is at the path and when the node has no definition.
  const CDefineData* definition = FindDefinition(path ? path : "");
  return definition ? definition->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataTree::GetFloat(const char* path, float defaultValue) {
  const CDefineData* definition = FindDefinition(path ? path : "");
  return definition ? definition->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataTree::GetString(IString* out, const char* path, const char* defaultText) {
  if (!out)
    return;
  // A null out makes the call do nothing. The fallback is also passed to the definition's
  // GetString, which decides the text itself.
  const std::string fallback = defaultText ? defaultText : "";
  const CDefineData* definition = FindDefinition(path ? path : "");
  out->Set((definition ? definition->GetString(fallback) : fallback).c_str());
}

CDefineDataTree* CDefineDataTree::NthChild(int index, bool withDefinition) const {
  // Only children of the asked kind are counted: true walks children with a definition, false
  // walks branches. Index 0 is the first child of that kind.
  if (index < 0)
    return nullptr;
  for (const auto& child : m_children) {
    if ((child->m_definition != nullptr) != withDefinition)
      continue;
    if (index-- == 0)
      return child.get();
  }
  return nullptr;
}

int CDefineDataTree::GetNodeCount() {
  int count = 0;
  for (const auto& child : m_children)
    count += child->m_definition ? 0 : 1;
  return count;
}

// Children with a definition are counted as all children minus the branches.
int CDefineDataTree::GetValueCount() { return static_cast<int>(m_children.size()) - GetNodeCount(); }

bool CDefineDataTree::GetNodeName(IString* out, int index) {
  // GetNodeName asks for branch children and GetValueName for children with a definition. A null
  // out gives false.
  const CDefineDataTree* child = out ? NthChild(index, false) : nullptr;
  if (!child)
    return false;
  out->Set(child->GetName().c_str());
  return true;
}

bool CDefineDataTree::GetValueName(IString* out, int index) {
  const CDefineDataTree* child = out ? NthChild(index, true) : nullptr;
  if (!child)
    return false;
  out->Set(child->GetName().c_str());
  return true;
}

// Takes a single child name, not a path, and returns the child whether it is a branch or holds a
// definition.
IEXTreeReader* CDefineDataTree::GetNode(const char* name) { return FindChild(name ? name : ""); }

IEXTableReader* CDefineDataTree::GetTable(const char* name) {
  const CDefineDataTree* child = FindChild(name ? name : "");
  // Null when the child is missing or has no definition; otherwise the definition's own AsTable or
  // AsArray result.
  return child && child->m_definition ? child->m_definition->AsTable() : nullptr;
}

IEXArrayReader* CDefineDataTree::GetArray(const char* name) {
  const CDefineDataTree* child = FindChild(name ? name : "");
  return child && child->m_definition ? child->m_definition->AsArray() : nullptr;
}

}  // namespace exfile
