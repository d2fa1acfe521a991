// The definition set of one EX source, and the key-path rules.
//
// Key paths: parts separated by "."; the first part names a top-level
// record, each further part a child node.  A part may be written in double
// quotes to hold a "."; a backslash inside quotes keeps itself and the next
// byte.  Only parts after the first are protected this way: a first part
// that still holds a "." after unquoting is resolved as a path of its own.
//
// The set lists its top-level records in the order they were first made
// (stable while the set is unchanged); the name-by-index operations and
// the name lists count in that order.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "exdata/definedata.h"

namespace exfile {

class CDefineDataTree;
class CEXAnalyser;

// Appends the parts of a key path to the list.
void SplitKeyPath(const std::string& path, std::vector<std::string>& out);
// The name without its double quotes; a backslash keeps itself and the byte
// after it (an escaped quote stays).  Unchanged when it holds no quote.
std::string UnquoteName(const std::string& name);

class CDefineDataFactory {
public:
  CDefineDataFactory();
  virtual ~CDefineDataFactory();
  CDefineDataFactory(const CDefineDataFactory&) = delete;
  CDefineDataFactory& operator=(const CDefineDataFactory&) = delete;

  // The analyser that fills this set and can fill it again.
  CEXAnalyser& Analyser() { return *m_analyser; }

  void Clear();
  // The record of exactly that name (no unquoting, no path), made with the
  // line when absent; an existing record keeps its line.
  CDefineData* GetOrCreate(const std::string& name, int line);
  // Destroys the record of exactly that name; false when absent.
  bool Remove(const std::string& name);

  // The record a name or key path names, or null.
  CDefineData* Find(const std::string& path) const;
  // The tree node a key path names (a tree record's root for one part), or
  // null.
  CDefineDataTree* FindNode(const std::string& path) const;
  // For a text without ".": whether Find succeeds; for a path: whether
  // FindNode does (a node without a definition counts).
  bool Exists(const std::string& path) const;

  // Replace the list by the plain names of all top-level records, of those
  // of type 6, and of the others.
  void ListAllNames(std::vector<std::string>& out) const;
  void ListNodeNames(std::vector<std::string>& out) const;
  void ListValueNames(std::vector<std::string>& out) const;
  // The index-th record of type 6 (of another type); false when none.
  bool GetNodeName(int index, std::string& out) const;
  bool GetValueName(int index, std::string& out) const;
  int CountNodes() const;
  int CountValues() const { return static_cast<int>(m_records.size()) - CountNodes(); }
  size_t Size() const { return m_records.size(); }
  // Every top-level record in listing order.
  const std::vector<std::unique_ptr<CDefineData>>& Records() const { return m_records; }

private:
  CDefineData* FindAt(const std::string& path, int depth) const;
  CDefineDataTree* FindNodeAt(const std::string& path, int depth) const;
  CDefineData* NthRecord(int index, bool trees) const;

  std::vector<std::unique_ptr<CDefineData>> m_records;  // in the order made
  std::unordered_map<std::string, size_t> m_index;      // masked name -> position
  std::unique_ptr<CEXAnalyser> m_analyser;
};

}  // namespace exfile
