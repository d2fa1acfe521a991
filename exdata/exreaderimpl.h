// The reference-counted EX readers behind exfile.h: one source (CEXReader)
// and a list of sources searched in order (CEXReaderList).
//
// Readers are filled once by the thread that makes them and then read.
// Reloading a reader or changing a list is not guarded: it must not run
// while another thread reads the same reader.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "exdata/definefactory.h"
#include "exdata/exreader.h"

namespace exfile {

class CEXReader final : public common::SuicideRefCounter<IEXReader> {
public:
  CEXReader();
  ~CEXReader() override;

  CDefineDataFactory& Set() { return m_set; }

  // IEXReader
  bool Reload() override;
  bool ListNodeNames(qeb43vm::IVMArray* array, const char* path) override;
  bool ListValueNames(qeb43vm::IVMArray* array, const char* path) override;

  // IEXTreeReader
  int GetType(const char* path) override;
  bool Exists(const char* path) override;
  int GetInt(const char* path, int defaultValue) override;
  float GetFloat(const char* path, float defaultValue) override;
  void GetString(IString* out, const char* path, const char* defaultText) override;
  int GetNodeCount() override;
  int GetValueCount() override;
  bool GetNodeName(IString* out, int index) override;
  bool GetValueName(IString* out, int index) override;
  IEXTreeReader* GetNode(const char* path) override;
  IEXTableReader* GetTable(const char* path) override;
  IEXArrayReader* GetArray(const char* path) override;

private:
  // The record a path names, or the empty record that stands in for every
  // unknown name.
  const CDefineData& RecordAt(const char* path) const;
  bool ListNames(qeb43vm::IVMArray* array, const char* path, bool nodes);

  CDefineDataFactory m_set;
  CDefineData m_empty;
};

class CEXReaderList final : public common::SuicideRefCounter<IEXReaderList> {
public:
  CEXReaderList() = default;
  ~CEXReaderList() override = default;

  size_t Size() const { return m_readers.size(); }

  // IEXReader
  bool Reload() override;
  bool ListNodeNames(qeb43vm::IVMArray* array, const char* path) override;
  bool ListValueNames(qeb43vm::IVMArray* array, const char* path) override;

  // IEXReaderList
  bool AddFront(IEXReader* reader) override;
  bool AddBack(IEXReader* reader) override;
  void Remove(IEXReader* reader) override;

  // IEXTreeReader
  int GetType(const char* path) override;
  bool Exists(const char* path) override;
  int GetInt(const char* path, int defaultValue) override;
  float GetFloat(const char* path, float defaultValue) override;
  void GetString(IString* out, const char* path, const char* defaultText) override;
  int GetNodeCount() override;
  int GetValueCount() override;
  bool GetNodeName(IString* out, int index) override;
  bool GetValueName(IString* out, int index) override;
  IEXTreeReader* GetNode(const char* path) override;
  IEXTableReader* GetTable(const char* path) override;
  IEXArrayReader* GetArray(const char* path) override;

private:
  // The first reader that holds the path, or null.
  IEXReader* Holder(const char* path) const;
  bool ListNames(qeb43vm::IVMArray* array, const char* path, bool nodes);

  std::list<common::CInterfacePtr<IEXReader>> m_readers;  // search order
};

// Appends texts to a script array of strings (resized to n + k, element
// n + i receiving text i); false for a null array or a refused element.
bool AppendToScriptArray(qeb43vm::IVMArray* array, const std::vector<std::string>& texts);

}  // namespace exfile
