// Reader interfaces of EX definition data, as the rest of the engine sees
// them.  Entries of a tree are named by key paths: parts separated by ".",
// the first part a top-level name, the others tree-node names; a part after
// the first may be written in double quotes to hold a ".".  Texts are
// Shift-JIS.
//
// Kind codes answered by the type queries:
//   0 none (absent), 1 integer, 2 float, 3 string, 4 table, 5 array, 6 tree,
//   7 a tree node that exists but holds no definition.
//
// Tree, table and array readers are owned by the data that hands them out:
// they stay valid while the reader that gave them lives and is not reloaded,
// and callers never release or delete them.  A query never fails loudly: an
// unknown path, a wrong kind or an index out of range answers 0, false, -1,
// null or the caller's default; a null out-parameter makes a string getter
// do nothing and a name getter answer false.
#pragma once

#include "base/interface.h"
#include "base/interfaceid.h"
#include "base/istring.h"

class IEXTableReader;
class IEXArrayReader;
namespace qeb43vm {
class IVMArray;
}

// A named tree of values, sub-trees, tables and arrays.  Not reference
// counted by itself.
class IEXTreeReader {
public:
  // The kind code of what the path names (see the file comment).
  virtual int GetType(const char* path) = 0;
  virtual bool Exists(const char* path) = 0;
  // The number at the path (a float truncated toward zero); `defaultValue`
  // when the path names no number.
  virtual int GetInt(const char* path, int defaultValue) = 0;
  virtual float GetFloat(const char* path, float defaultValue) = 0;
  // Writes into `out` the text at the path, or `defaultText` when the path
  // names no string (numbers are never turned into text).
  virtual void GetString(IString* out, const char* path, const char* defaultText) = 0;
  // Number of sub-tree entries (nodes) and of entries holding a definition.
  virtual int GetNodeCount() = 0;
  virtual int GetValueCount() = 0;
  // The name of the index-th node or value entry into `out`.
  virtual bool GetNodeName(IString* out, int index) = 0;
  virtual bool GetValueName(IString* out, int index) = 0;
  // The sub-tree, table or array at the path, or null.
  virtual IEXTreeReader* GetNode(const char* path) = 0;
  virtual IEXTableReader* GetTable(const char* path) = 0;
  virtual IEXArrayReader* GetArray(const char* path) = 0;

protected:
  virtual ~IEXTreeReader() = default;
};

// A two-dimensional array: rows of cells, columns by index or name, rows by
// the key column's value.  Indexes are 0-based.
class IEXTableReader {
public:
  virtual int GetType(int row, int column) = 0;
  virtual bool Exists(int row, int column) = 0;
  virtual int GetRowCount() = 0;
  virtual int GetColumnCount() = 0;
  virtual int GetInt(int row, int column, int defaultValue) = 0;
  virtual float GetFloat(int row, int column, float defaultValue) = 0;
  virtual void GetString(IString* out, int row, int column, const char* defaultText) = 0;
  // The row holding the key, or -1 (also for a table without such keys).
  virtual int FindRowByString(const char* key) = 0;
  virtual int FindRowByInt(int key) = 0;
  // -1 when no column has that name.
  virtual int GetColumnIndex(const char* name) = 0;

protected:
  virtual ~IEXTableReader() = default;
};

// An array of values by index; every table row is one as well.
class IEXArrayReader {
public:
  virtual int GetType(int index) = 0;
  virtual bool Exists(int index) = 0;
  virtual int GetCount() = 0;
  virtual int GetInt(int index, int defaultValue) = 0;
  virtual float GetFloat(int index, float defaultValue) = 0;
  virtual void GetString(IString* out, int index, const char* defaultText) = 0;

protected:
  virtual ~IEXArrayReader() = default;
};

// One loaded EX source: reference counted, reloadable, and a tree reader.
class IEXReader : public IInterface, public IEXTreeReader {
public:
  // Empties the data and loads the same source again; false when that
  // fails (the reader then answers from what was read so far).  Every tree,
  // table and array reader handed out before is gone afterwards.
  virtual bool Reload() = 0;
  // Appends to a script array of strings the names of the nodes (values) at
  // the path; the empty path names the top level.  False for a null array,
  // a path naming no node or an element the array refuses.
  virtual bool ListNodeNames(qeb43vm::IVMArray* array, const char* path) = 0;
  virtual bool ListValueNames(qeb43vm::IVMArray* array, const char* path) = 0;

protected:
  ~IEXReader() = default;
};

// Several readers searched in order: the first reader holding a path
// answers it; counts and name lists run over all of them.
class IEXReaderList : public IEXReader {
public:
  // False for a null reader; otherwise the list keeps its own reference.
  virtual bool AddFront(IEXReader* reader) = 0;
  virtual bool AddBack(IEXReader* reader) = 0;
  // Drops every entry holding the reader.
  virtual void Remove(IEXReader* reader) = 0;

protected:
  ~IEXReaderList() = default;
};

// The main EX reader list, as the main system hands it out.
TAZRE_INTERFACE_ID(IEXReaderList, "{7383F8C7-04E0-4AA3-ACB7-2A6F8BF41952}");
