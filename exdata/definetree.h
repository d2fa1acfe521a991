// Trees of the EX data model.  A node has a name, at most one definition of
// its own (named like the node) and children in the order they were added;
// a node may hold both.  Destroying a node destroys its definition and all
// children.  Child names are kept masked; a child index finds the first
// child of a name (later children of the same name are kept in the order but
// reached only through it).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exdata/definedata.h"

namespace exfile {

class CDefineDataTree : public IEXTreeReader {
public:
  explicit CDefineDataTree(const std::string& name);
  ~CDefineDataTree() override;
  CDefineDataTree(const CDefineDataTree&) = delete;
  CDefineDataTree& operator=(const CDefineDataTree&) = delete;

  std::string GetName() const;
  CDefineDataTree* GetParent() const { return m_parent; }
  CDefineData* GetDefinition() const { return m_definition.get(); }
  // The node's definition, made on first use with the node's name and line.
  CDefineData* GetOrCreateDefinition(int line);
  const std::vector<std::unique_ptr<CDefineDataTree>>& Children() const { return m_children; }

  // A new child of that name (also when the name is taken).
  CDefineDataTree* AddChild(const std::string& name);
  // The child of the name with its double quotes removed, or null.
  CDefineDataTree* FindChild(const std::string& name) const;
  // Removes and destroys that child; false when absent.
  bool RemoveChild(const std::string& name);
  // Removes and destroys this very child (also one that its name does not
  // reach); false when it is no child of this node.
  bool RemoveChildNode(const CDefineDataTree* child);
  // Destroys the node's definition (it becomes a branch).
  void DeleteDefinition() { m_definition.reset(); }
  // Destroys all children (the definition stays).
  void Clear();
  // Exchanges definition and children with another node; false for null.
  bool Swap(CDefineDataTree* other);

  // Walks one child per part (each unquoted); null for a missing part or an
  // empty list.
  CDefineDataTree* FindNode(const std::vector<std::string>& parts) const;
  // The definition of the node a path names (relative to this node), or null.
  CDefineData* FindDefinition(const std::string& path) const;

  // Appends the plain names of the children without (with) a definition.
  void ListNodeNames(std::vector<std::string>& out) const;
  void ListValueNames(std::vector<std::string>& out) const;

  // Merges another node into this one (a partial tree continuing this
  // tree): definitions move over, children merge by name.  Conflicts append
  // their line to the log and answer false.
  bool Merge(CDefineDataTree* other, std::string& log);

  // IEXTreeReader (paths are relative: their first part names a child)
  int GetType(const char* path) override;
  bool Exists(const char* path) override;
  int GetInt(const char* path, int defaultValue) override;
  float GetFloat(const char* path, float defaultValue) override;
  void GetString(IString* out, const char* path, const char* defaultText) override;
  int GetNodeCount() override;
  int GetValueCount() override;
  bool GetNodeName(IString* out, int index) override;
  bool GetValueName(IString* out, int index) override;
  // One child name, not a path.
  IEXTreeReader* GetNode(const char* name) override;
  IEXTableReader* GetTable(const char* name) override;
  IEXArrayReader* GetArray(const char* name) override;

private:
  CDefineDataTree* NodeAtPath(const char* path) const;
  // The index-th child with (or without) a definition, or null.
  CDefineDataTree* NthChild(int index, bool withDefinition) const;
  void IndexChildName(const std::string& maskedName);

  std::string m_name;  // masked
  std::unique_ptr<CDefineData> m_definition;
  std::vector<std::unique_ptr<CDefineDataTree>> m_children;
  std::unordered_map<std::string, CDefineDataTree*> m_childIndex;  // masked name -> first child
  CDefineDataTree* m_parent = nullptr;
};

}  // namespace exfile
