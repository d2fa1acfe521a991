// Null-safe wrappers over the EX readers.  Settings are optional: a component
// may have no definition for a node, table or array and then runs on its
// built-in defaults.  Each wrapper holds a possibly null reader (without a
// reference; whoever hands it in keeps it alive) and answers every query
// through the reader or, without one, with the caller's default.
#pragma once

#include <string>

#include "base/interfaceptr.h"
#include "exdata/exreader.h"

namespace common {

class CEXTreeReader {
public:
  explicit CEXTreeReader(IEXTreeReader* reader) : m_reader(reader) {}
  virtual ~CEXTreeReader() = default;

  int GetInt(const std::string& path, int defaultValue) const;
  float GetFloat(const std::string& path, float defaultValue) const;
  std::string GetString(const std::string& path, const std::string& defaultText) const;
  // Empty when there is no such entry.
  std::string GetValueName(int index) const;
  std::string GetNodeName(int index) const;
  IEXTreeReader* GetNode(const std::string& path) const;
  IEXArrayReader* GetArray(const std::string& path) const;

private:
  IEXTreeReader* m_reader;
};

class CEXArrayReader {
public:
  explicit CEXArrayReader(IEXArrayReader* reader) : m_reader(reader) {}
  virtual ~CEXArrayReader() = default;

  int GetCount() const;
  int GetInt(int index, int defaultValue) const;
  float GetFloat(int index, float defaultValue) const;
  std::string GetString(int index, const std::string& defaultText) const;

private:
  IEXArrayReader* m_reader;
};

class CEXTableReader {
public:
  explicit CEXTableReader(IEXTableReader* reader) : m_reader(reader) {}
  virtual ~CEXTableReader() = default;

  IEXTableReader* Get() const { return m_reader; }

private:
  IEXTableReader* m_reader;
};

// Reads through the main EX reader held in a smart pointer.  An empty pointer
// gives 0, an empty string (not the default) and null.
int EXReadInt(const CInterfacePtr<IEXReader>& reader, const std::string& path);
std::string EXReadString(const CInterfacePtr<IEXReader>& reader, const std::string& path,
                         const std::string& defaultText);
IEXTreeReader* EXReadNode(const CInterfacePtr<IEXReader>& reader, const std::string& path);
IEXArrayReader* EXReadArray(const CInterfacePtr<IEXReader>& reader, const std::string& path);

}  // namespace common
