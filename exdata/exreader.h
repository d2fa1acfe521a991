// Reader interfaces of EX definition data, as the rest of the engine sees
// them.  Entries of a tree are named by path strings; texts are Shift-JIS.
// Tree, table and array readers are owned by the tree that hands them out:
// callers get raw pointers and never release them.
#pragma once

#include "base/interface.h"
#include "base/istring.h"

class IEXTableReader;
class IEXArrayReader;

// A named tree of values, sub-trees, tables and arrays.  Not reference
// counted by itself.
class IEXTreeReader {
public:
  // The integer at the path (a float value converted); `defaultValue` when
  // the path names no number.
  virtual int GetInt(const char* path, int defaultValue) = 0;
  // The float at the path; `defaultValue` when the path names no number.
  virtual float GetFloat(const char* path, float defaultValue) = 0;
  // Writes into `out` (when not null) the text at the path, or
  // `defaultText` when the path names no value.
  virtual bool GetString(IString* out, const char* path, const char* defaultText) = 0;
  // Number of sub-tree entries and of plain value entries.
  virtual int GetNodeCount() = 0;
  virtual int GetValueCount() = 0;
  // The name of the index-th plain value entry into `out`; false, writing
  // nothing, when there is none or `out` is null.
  virtual bool GetValueName(IString* out, int index) = 0;
  // The same for the index-th sub-tree entry.
  virtual bool GetNodeName(IString* out, int index) = 0;
  // The sub-tree, table or array at the path, or null.
  virtual IEXTreeReader* GetNode(const char* path) = 0;
  virtual IEXTableReader* GetTable(const char* path) = 0;
  virtual IEXArrayReader* GetArray(const char* path) = 0;

protected:
  ~IEXTreeReader() = default;
};

// The main EX reader: reference counted, and a tree reader as well.
class IEXReader : public IInterface, public IEXTreeReader {
protected:
  ~IEXReader() = default;
};

// A table of rows by key and columns by name or index.  Outside the EX data
// only held, never queried.
class IEXTableReader {
protected:
  ~IEXTableReader() = default;
};

// An array of values by index.
class IEXArrayReader {
public:
  // The kind of the element at the index; 0 when out of range or missing.
  virtual int GetType(int index) = 0;
  virtual bool Exists(int index) = 0;
  virtual int GetCount() = 0;
  // The element's number (a float converted for GetInt); `defaultValue` for
  // an index outside 0..count-1, a missing element or one that is no number.
  virtual int GetInt(int index, int defaultValue) = 0;
  virtual float GetFloat(int index, float defaultValue) = 0;
  // Writes the element's text, or `defaultText` when there is none, into
  // `out` when it is not null.
  virtual bool GetString(IString* out, int index, const char* defaultText) = 0;
  virtual ~IEXArrayReader() = default;
};
