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

#include <cstdint>
#include <functional>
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

// Top-level records by masked name: open addressing over one block whose
// slots hold the names themselves, so a look-up reads one place instead of
// walking nodes spread over the heap.
class CRecordIndex {
public:
  static constexpr size_t kAbsent = static_cast<size_t>(-1);

  // The position stored for the name, or kAbsent.
  size_t Find(const std::string& masked) const;
  // Stores the position for a name not stored yet; false (nothing changed)
  // when the name is taken.
  bool Insert(std::string&& masked, size_t position);
  // The name as stored by the last successful Insert.
  const std::string& LastInserted() const { return m_slots[m_lastInserted].name; }
  void Clear();

private:
  struct SSlot {
    size_t hash = 0;
    size_t position = kAbsent;  // kAbsent: the slot is free
    std::string name;
  };
  // The slot holding the name, or the free slot where it would go.
  size_t SlotFor(const std::string& masked, size_t hash) const;
  void Grow();

  std::vector<SSlot> m_slots;  // a power of two, at most three quarters used
  size_t m_used = 0;
  size_t m_lastInserted = 0;
};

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
  // A new record of that name, made with the line; null when the name is
  // taken.  Only for a name without "." and double quotes, for which this
  // is Exists and GetOrCreate in one look-up.
  CDefineData* CreatePlain(const std::string& name, int line);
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

  // ---- editing by path (defineediting.cpp) ------------------------------------
  // An editing path names what a reader's key path names: a path without
  // "." a top-level record (its name unquoted), a dotted path the tree record
  // of its first part and one child per further part, a part in double
  // quotes holding a "." after the first.  A path names nothing when it is
  // empty, when any part is empty ("a..b", "a.", ".a"), when its first part
  // still holds a "." (no definition name may), or when it has more parts
  // below the tree than a text can nest (kMaxEditDepth).  A path that names
  // nothing makes, changes and removes nothing.
  //
  // Records made here carry the line kNoLine.  A record that becomes another
  // kind drops the table, array and tree it held for its old kind, so they
  // never come back with a later change of kind.  A failure leaves what was
  // already made in place.
  static constexpr int kMaxEditDepth = 128;

  // The record of a single value at the path, made when absent.  For a
  // dotted path the node's children are destroyed first: a node that
  // receives a value is a leaf.
  CDefineData* GetOrCreateValue(const std::string& path);
  // The tree node at the path, made when absent: the first part's record
  // becomes a tree; a node that gets a new child loses its own definition.
  // A path of one part gives the tree's root.
  CDefineDataTree* GetOrCreateTreePath(const std::string& path);
  // The record at the path becomes type 1, 2 or 3 with the value.
  bool SetIntValue(const std::string& path, int32_t value);
  bool SetFloatValue(const std::string& path, float value);
  bool SetStringValue(const std::string& path, const std::string& value);
  // Removes the record or tree node at the path (a node with pruning);
  // false when there is none.
  bool RemovePath(const std::string& path);
  // Removes a node from its parent, then every ancestor left without
  // children and without a definition, up to and including the tree's
  // record; a root removes its tree's record.  False when the node is not
  // in this set's trees.
  bool RemoveTreeNode(CDefineDataTree* node);
  // Moves the record or node at the source path to the target path, which
  // must not exist yet and must not lie below the source.  The moved content
  // keeps its values and children; names follow the target path.
  bool Move(const std::string& source, const std::string& target);
  // The record becomes an array and one element of type 1, 2 or 3 is
  // appended.
  bool AppendArrayInt(const std::string& path, int32_t value);
  bool AppendArrayFloat(const std::string& path, float value);
  bool AppendArrayString(const std::string& path, const std::string& value);
  // The record becomes a two-dimensional array; the column is added (or
  // found) and gets the type and key flag.  False when a key column is asked
  // for and the table has one already.
  bool AddIntColumn(const std::string& path, const std::string& column, bool key);
  bool AddFloatColumn(const std::string& path, const std::string& column);
  bool AddStringColumn(const std::string& path, const std::string& column, bool key);
  // Appends one cell to the two-dimensional array at the path (which must
  // exist): into the last row while it is shorter than the column list,
  // else into a new row.  False when there is no such table, or when the
  // cell's column is of another type (the cell stays).
  bool AppendTableInt(const std::string& path, int32_t value);
  bool AppendTableFloat(const std::string& path, float value);
  bool AppendTableString(const std::string& path, const std::string& value);

private:
  struct SEditPath;
  CDefineData* FindEditRecord(const SEditPath& path) const;
  CDefineDataTree* FindEditNode(const SEditPath& path) const;
  CDefineDataTree* CreateEditNode(const SEditPath& path);
  CDefineData* CreateEditValue(const SEditPath& path);
  // Fills a value, element or cell just given its type.
  using FillRecord = std::function<void(CDefineData&)>;
  bool SetValue(const std::string& path, int32_t type, const FillRecord& fill);
  bool AppendElement(const std::string& path, int32_t type, const FillRecord& fill);
  bool AddColumn(const std::string& path, const std::string& column, int32_t type, bool key);
  bool AppendCell(const std::string& path, int32_t type, const FillRecord& fill);
  CDefineData* FindAt(const std::string& path, int depth) const;
  CDefineDataTree* FindNodeAt(const std::string& path, int depth) const;
  CDefineData* NthRecord(int index, bool trees) const;

  std::vector<std::unique_ptr<CDefineData>> m_records;  // in the order made
  CRecordIndex m_index;                                 // masked name -> position
  std::unique_ptr<CEXAnalyser> m_analyser;
};

}  // namespace exfile
