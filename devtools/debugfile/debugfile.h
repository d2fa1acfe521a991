// The debug-information file (".DebugA") of the script program and the
// object that answers IDebugFile and IDebugMode for the rest of the run.
//
// File layout (integers 32-bit little-endian, texts NUL-terminated):
//   "JDBG", version V (3 or more), for V 3 and 4 "KEYC" and 4 unread bytes,
//   compressed size C, body size U, then one zlib stream of C bytes that
//   inflates to the U-byte body:
//     1. line tables of the N source files;
//     2. names and source texts (V 3, 4: preceded by a repeat of N);
//     3. functions;  4. structs (each with its methods);
//     5. four constant lists (V 7 and up: int, float, string, bool);
//     6. variable declarations per file (V 3, 4: "JDG2", V unread bytes and
//        a repeat of N in front).
//
// The file is outside input.  Every count and length is checked against the
// bytes that remain before anything is sized from it, the body size against
// what the compressed bytes can hold (and the stream must fill it exactly),
// and type records nest at most
// kMaxTypeDepth levels, so a damaged file fails cleanly and never makes the
// reader allocate or recurse without bound.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/idebugfile.h"

namespace debugfile {

// Nesting limit of type records (a valid program nests a few levels).
inline constexpr int kMaxTypeDepth = 32;
// A debug-information file holds at most this many bytes; a bigger one
// cannot be read.
inline constexpr uint32_t kMaxDebugFileBytes = 256u << 20;

class CObjectType final : public qeb43vm::IDebugFileObjType {
public:
  CObjectType() = default;
  CObjectType(int32_t code, std::string name) : m_code(code), m_name(std::move(name)) {}

  int32_t GetType() const override { return m_code; }
  std::string GetTypeName() const override { return m_name; }
  int32_t GetSubTypeCount() const override { return static_cast<int32_t>(m_elements.size()); }
  const qeb43vm::IDebugFileObjType* GetSubType(int32_t index) const override;

  int32_t GetCode() const { return m_code; }
  const std::string& GetName() const { return m_name; }
  const std::vector<CObjectType>& GetElements() const { return m_elements; }

  // The text old-format declaration texts use: "int", "ref Point",
  // "array<float>" ...; "???" for codes without one.
  std::string ToDeclarationText() const;

private:
  friend class CDebugFileReader;

  int32_t m_code = -1;
  std::string m_name;
  std::vector<CObjectType> m_elements;
};

class CFunction final : public IDebugFileFunction {
public:
  const char* GetName() override { return m_name.c_str(); }
  const char* GetDeclaration() override { return m_declaration.c_str(); }
  const char* GetLocationText() override { return m_locationText.c_str(); }
  int32_t GetLocationNumber() override { return m_locationNumber; }

private:
  friend class CDebugFileReader;

  std::string m_name;
  std::string m_declaration;
  std::string m_locationText;
  int32_t m_locationNumber = 0;
};

class CStruct final : public IDebugFileStruct {
public:
  const char* GetName() override { return m_name.c_str(); }
  const char* GetSecondText() override { return m_secondText.c_str(); }
  int32_t GetNumber() override { return m_number; }
  int32_t GetMethodCount() override { return static_cast<int32_t>(m_methods.size()); }
  IDebugFileFunction* GetMethod(int32_t index) override;

private:
  friend class CDebugFileReader;

  std::string m_name;
  std::string m_secondText;
  int32_t m_number = 0;
  std::vector<std::unique_ptr<CFunction>> m_methods;
};

class CVarSource final : public IDebugFileVarSource {
public:
  int32_t GetKind() override { return m_kind; }
  const qeb43vm::IDebugFileObjType* GetType() override { return &m_type; }
  const char* GetName() override { return m_name.c_str(); }
  int32_t GetRange1() override { return m_range[0]; }
  int32_t GetRange2() override { return static_cast<int32_t>(static_cast<uint32_t>(m_range[1]) - 1u); }
  int32_t GetRange3() override { return m_range[2]; }
  int32_t GetRange4() override { return static_cast<int32_t>(static_cast<uint32_t>(m_range[3]) - 1u); }
  int32_t GetSlotIndex() override { return m_slotIndex; }
  int32_t GetFunctionNumber() override { return m_functionNumber; }
  int32_t GetIntValue() override { return m_intValue; }
  float GetFloatValue() override { return m_floatValue; }
  const char* GetStringValue() override { return m_stringValue.c_str(); }

private:
  friend class CDebugFileReader;

  int32_t m_kind = 0;
  CObjectType m_type;
  std::string m_name;
  int32_t m_range[4] = {};
  int32_t m_slotIndex = 0;
  int32_t m_functionNumber = 0;
  int32_t m_intValue = 0;
  float m_floatValue = 0.0f;
  std::string m_stringValue;
};

// Code addresses of the lines of one source file: entry i is where line i's
// code starts, -1 for a line without code.
class CLineTable {
public:
  CLineTable() = default;
  explicit CLineTable(std::vector<int32_t> entries);

  // The line whose code range [entry, next entry with code) holds the
  // address, compared unsigned.  The last line with code only marks the end
  // of the file's code and holds no address.
  bool FindLine(uint32_t address, int32_t& lineIndex) const;
  // The entry of the line, or of the nearest line above it that has code.
  bool GetAddress(int32_t lineIndex, uint32_t& address) const;
  int32_t GetSize() const { return static_cast<int32_t>(m_entries.size()); }

private:
  std::vector<int32_t> m_entries;
  uint32_t m_smallest = 0xFFFFFFFFu;  // over the entries with code
  uint32_t m_largest = 0;
};

struct SSourceFile {
  std::string name;
  common::CInterfacePtr<IMemory> text;  // with a NUL added; empty without text
  CLineTable lines;
  std::vector<std::unique_ptr<CVarSource>> declarations;
};

// Everything one file holds; the reader fills a fresh one, so a failed load
// leaves the object that owns the previous one untouched.
struct SDebugData {
  std::vector<std::unique_ptr<CFunction>> functions;
  std::unordered_map<std::string, CFunction*> functionNames;  // the later record wins
  std::vector<std::unique_ptr<CStruct>> structs;
  std::vector<SSourceFile> files;
  std::unordered_map<std::string, int32_t> intConstants;  // the first entry wins
  std::unordered_map<std::string, float> floatConstants;
  std::unordered_map<std::string, std::string> stringConstants;
  std::unordered_map<std::string, bool> boolConstants;
};

class CDebugFile final : public IDebugFile, public IDebugMode {
public:
  CDebugFile();
  ~CDebugFile() override;
  CDebugFile(const CDebugFile&) = delete;
  CDebugFile& operator=(const CDebugFile&) = delete;

  // Loads <game folder>\fileName.  A missing file is no failure: true, and
  // debug mode stays off.  A file that exists but cannot be read, is empty
  // or is malformed gives false (no message here) and leaves the tables
  // empty and debug mode off.
  bool LoadFile(const std::string& fileName);
  // The same from the file's bytes (tests, tools); false for no bytes.
  bool LoadFromMemory(const void* data, size_t size);

  // --- IDebugMode ----------------------------------------------------------
  bool IsDebugMode() override { return m_loaded; }

  // --- IDebugFile ----------------------------------------------------------
  bool IsLoaded() override { return m_loaded; }
  bool FindLineByAddress(int32_t& fileIndex, int32_t& lineIndex, uint32_t address) override;
  bool GetAddressOfLine(int32_t fileIndex, int32_t lineIndex, uint32_t& address) override;
  int32_t GetStructCount() override;
  IDebugFileStruct* GetStruct(int32_t index) override;
  int32_t GetFunctionCount() override;
  IDebugFileFunction* FindFunction(const char* name) override;
  IDebugFileFunction* GetFunction(int32_t index) override;
  int32_t GetSourceFileCount() override;
  const char* GetSourceFileName(int32_t fileIndex) override;
  IMemory* GetSourceText(int32_t fileIndex) override;
  int32_t GetVarSourceCount(int32_t fileIndex) override;
  IDebugFileVarSource* GetVarSource(int32_t fileIndex, int32_t index) override;
  bool HasIntConstant(const char* name) override;
  int32_t GetIntConstant(const char* name) override;
  bool HasFloatConstant(const char* name) override;
  float GetFloatConstant(const char* name) override;
  bool HasStringConstant(const char* name) override;
  const char* GetStringConstant(const char* name) override;
  bool HasBoolConstant(const char* name) override;
  bool GetBoolConstant(const char* name) override;

private:
  const SSourceFile* File(int32_t fileIndex) const;

  std::unique_ptr<SDebugData> m_data;
  bool m_loaded = false;
};

// Reads a whole ".DebugA" image into `out` (which must be empty).  False at
// the first thing that is missing, short, out of bounds or inconsistent.
bool ReadDebugFile(const void* data, size_t size, SDebugData& out);

// The debug-information file that belongs to a compiled program:
// "code.ain" -> "code.DebugA" (the extension is replaced, or added when the
// name has none).
std::string DebugFileNameFor(const std::string& codeName);

// The main system's step: loads the debug information of the program named
// codeName into `file`.  A file that exists and cannot be read ends the
// start: the notice "デバッグ情報ファイル【 name 】の読み込みに失敗しました"
// names it and the result is false.
bool LoadDebugInfo(CDebugFile& file, const std::string& codeName);

}  // namespace debugfile
