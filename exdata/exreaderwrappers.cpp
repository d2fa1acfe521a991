/*
 * Forwards each query of the null-safe wrappers to the held reader. std::string paths become C
 * strings, and IString output is collected in a CStringWrapper and returned as a std::string.
 * Without a reader, each method answers the caller's default, an empty string, 0 or null. The
 * EXRead functions do the same through a smart pointer, but they give fixed empty answers instead
 * of defaults.
 */
#include "exdata/exreaderwrappers.h"

namespace common {

// ===========================================================================
// CEXTreeReader
// ===========================================================================

int CEXTreeReader::GetInt(const std::string& path, int defaultValue) const {
  return m_reader ? m_reader->GetInt(path.c_str(), defaultValue) : defaultValue;
}

float CEXTreeReader::GetFloat(const std::string& path, float defaultValue) const {
  return m_reader ? m_reader->GetFloat(path.c_str(), defaultValue) : defaultValue;
}

// With a reader present, the reader itself writes defaultText when the path holds no string, so
// the default comes back either way.
std::string CEXTreeReader::GetString(const std::string& path, const std::string& defaultText) const {
  if (!m_reader)
    return defaultText;
  CStringWrapper text;
  m_reader->GetString(&text, path.c_str(), defaultText.c_str());
  return text.str();
}

// A missing reader and a refused index both give "", so an empty name also means the entry does
// not exist.
std::string CEXTreeReader::GetValueName(int index) const {
  CStringWrapper name;
  if (!m_reader || !m_reader->GetValueName(&name, index))
    return {};
  return name.str();
}

std::string CEXTreeReader::GetNodeName(int index) const {
  CStringWrapper name;
  if (!m_reader || !m_reader->GetNodeName(&name, index))
    return {};
  return name.str();
}

// The node pointer is returned unwrapped; a caller wanting null-safe reads wraps it in another
// CEXTreeReader.
IEXTreeReader* CEXTreeReader::GetNode(const std::string& path) const {
  return m_reader ? m_reader->GetNode(path.c_str()) : nullptr;
}

IEXArrayReader* CEXTreeReader::GetArray(const std::string& path) const {
  return m_reader ? m_reader->GetArray(path.c_str()) : nullptr;
}

// ===========================================================================
// CEXArrayReader
// ===========================================================================

int CEXArrayReader::GetCount() const { return m_reader ? m_reader->GetCount() : 0; }

int CEXArrayReader::GetInt(int index, int defaultValue) const {
  return m_reader ? m_reader->GetInt(index, defaultValue) : defaultValue;
}

float CEXArrayReader::GetFloat(int index, float defaultValue) const {
  return m_reader ? m_reader->GetFloat(index, defaultValue) : defaultValue;
}

// Same pattern as the tree getter: the array reader writes defaultText for a missing or non-string
// element.
std::string CEXArrayReader::GetString(int index, const std::string& defaultText) const {
  if (!m_reader)
    return defaultText;
  CStringWrapper text;
  m_reader->GetString(&text, index, defaultText.c_str());
  return text.str();
}

// ===========================================================================
// Reads through the main EX reader
// ===========================================================================
//
// The raw pointer is taken once, under the smart pointer's shared lock, and
// used for both the test and the call: testing and then reading it again
// could see two different objects if another thread replaced it between.

int EXReadInt(const CInterfacePtr<IEXReader>& reader, const std::string& path) {
  IEXReader* raw = reader.Get();
  // Reads with default 0, so a missing path and an empty pointer both give 0.
  return raw ? raw->GetInt(path.c_str(), 0) : 0;
}

std::string EXReadString(const CInterfacePtr<IEXReader>& reader, const std::string& path,
                         const std::string& defaultText) {
  IEXReader* raw = reader.Get();
  if (!raw)
    return {};
  CStringWrapper text;
  raw->GetString(&text, path.c_str(), defaultText.c_str());
  return text.str();
}

IEXTreeReader* EXReadNode(const CInterfacePtr<IEXReader>& reader, const std::string& path) {
  IEXReader* raw = reader.Get();
  return raw ? raw->GetNode(path.c_str()) : nullptr;
}

IEXArrayReader* EXReadArray(const CInterfacePtr<IEXReader>& reader, const std::string& path) {
  IEXReader* raw = reader.Get();
  return raw ? raw->GetArray(path.c_str()) : nullptr;
}

}  // namespace common
