// The program image: the loaded script program held in memory, with every
// table of the compiled program file and the maps that find functions,
// structs and switch cases by name, signature or code offset.
//
// Filled once by the loader (vm/program/ainloader.h), which verifies every
// number the code can name before the image is handed out; afterwards it is
// read-only, and a record reached through a verified operand always exists.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/fastmemory.h"
#include "vm/pages/objtype.h"

namespace qeb43vm {

class CHLLValue;
class CHLLArg;

// A native library's dispatcher: result record, function index (position of
// the function in the library's declaration), argument records -> the same
// result record.
using HLLDispatcher = CHLLValue* (*)(CHLLValue* result, int index, std::vector<CHLLArg>* args);

// Function variables, struct members and globals.
struct SVariable {
  std::string name;
  std::string secondName;
  CObjType type;
  int32_t group = -1;
  bool hasInitialValue = false;
  int32_t initialInt = 0;  // int, bool and enum initial values
  float initialFloat = 0.0f;
  std::string initialString;
};

// Functions and delegate types.
struct SFunction {
  uint32_t codeOffset = 0;
  std::string signature;
  std::string name;
  CObjType returnType;
  int32_t argumentCount = -1;  // argument words: the first variables
  int32_t variableCount = -1;
  bool lambda = false;
  int32_t number = -1;
  uint32_t checksum = 0xFFFFFFFFu;
  std::vector<SVariable> variables;
};

struct SStruct {
  std::string name;
  std::vector<std::pair<int32_t, int32_t>> interfaces;  // struct number, method-table offset
  int32_t constructor = -1;
  int32_t destructor = -1;
  std::vector<SVariable> members;
};

struct SHLLFunction {
  int32_t number = -1;
  std::string name;
  CObjType returnType;
  std::vector<CObjType> argumentTypes;
  void* procedure = nullptr;  // export of a loaded module, when bound to one
};

struct SHLLLibrary {
  std::string name;
  std::vector<SHLLFunction> functions;
  HLLDispatcher dispatcher = nullptr;  // set when the library is built in
};

struct SSwitchTable {
  std::unordered_map<int32_t, int32_t> intCases;  // case value -> code offset
  std::map<std::string, int32_t> textCases;       // string cases only
  int32_t defaultOffset = -1;
  int32_t caseKind = -1;                           // 2 integer, 4 string
  std::vector<std::pair<int32_t, int32_t>> cases;  // as stored, in file order
};

constexpr int32_t kSwitchInt = 2;
constexpr int32_t kSwitchString = 4;

class CAinFile {
public:
  // The new image becomes the process-wide image.
  CAinFile();
  // Clears the process-wide pointer when it names this image.
  ~CAinFile();
  CAinFile(const CAinFile&) = delete;
  CAinFile& operator=(const CAinFile&) = delete;

  // The image of the most recently created machine, or null.
  static const CAinFile* GetCurrent();

  // --- lookups (read-only; none reports an error) -------------------------
  const SFunction* GetFunction(int32_t number) const;
  const SFunction* FindFunction(const std::string& name) const;
  const SFunction* FindFunctionAt(uint32_t codeOffset) const;
  bool FindFunctionBySignature(const std::string& signature, int32_t& number) const;
  int32_t FindDelegateType(const std::string& name) const;
  const SStruct* FindStruct(const std::string& name) const;
  int32_t FindEnum(const std::string& name) const;
  int32_t FindGroup(const std::string& name) const;
  const SHLLFunction* GetHLLFunction(int32_t library, int32_t function) const;
  std::string GetMessageText(int32_t number) const;
  std::string GetStringConstant(int32_t number) const;
  int32_t GetMainFunction() const { return m_mainFunction; }
  int32_t GetGameVersion() const { return m_gameVersion; }

  const SFunction* GetDelegateType(int32_t number) const;
  const SStruct* GetStruct(int32_t number) const;
  const std::string* GetEnumName(int32_t number) const;
  const SHLLLibrary* GetLibrary(int32_t number) const;
  const SSwitchTable* GetSwitchTable(int32_t number) const;

  // --- tables -------------------------------------------------------------
  // The instruction bytes; code offsets count from Data().
  const memory::CFastMemory& GetCode() const { return m_code; }
  const uint8_t* GetCodeData() const { return m_code.Data(); }
  size_t GetCodeSize() const { return m_code.Size(); }
  const std::vector<std::string>& GetMessages() const { return m_messages; }  // scrambled
  int32_t GetStringCount() const { return static_cast<int32_t>(m_stringOffsets.size()); }
  const std::vector<SFunction>& GetFunctions() const { return m_functions; }
  const std::vector<SFunction>& GetDelegateTypes() const { return m_delegateTypes; }
  const std::vector<SStruct>& GetStructs() const { return m_structs; }
  const std::vector<std::string>& GetEnumNames() const { return m_enumNames; }
  const std::vector<SHLLLibrary>& GetLibraries() const { return m_libraries; }
  std::vector<SHLLLibrary>& GetLibraries() { return m_libraries; }  // binding fills them
  const std::vector<SVariable>& GetGlobals() const { return m_globals; }
  const std::vector<SSwitchTable>& GetSwitchTables() const { return m_switchTables; }
  const std::vector<std::string>& GetGroupNames() const { return m_groupNames; }

private:
  friend class CAinLoader;

  memory::CFastMemory m_code;
  std::vector<std::string> m_messages;
  std::vector<int32_t> m_stringOffsets;
  std::string m_stringPool;
  std::vector<SFunction> m_functions;
  std::vector<SFunction> m_delegateTypes;
  std::vector<SStruct> m_structs;
  std::vector<std::string> m_enumNames;
  std::vector<SHLLLibrary> m_libraries;
  std::vector<SVariable> m_globals;
  std::vector<SSwitchTable> m_switchTables;
  std::vector<std::string> m_groupNames;
  std::unordered_map<std::string, int32_t> m_functionNames;
  std::map<std::string, int32_t> m_functionSignatures;
  std::unordered_map<std::string, int32_t> m_structNames;
  std::map<uint32_t, int32_t> m_codeOffsets;
  int32_t m_mainFunction = -1;
  int32_t m_gameVersion = 100;
};

// "name(int, ref float, Point)": the types of the argument words, leaving out
// the placeholders (code 0) that follow a value of more than one word.
std::string BuildSignatureText(const SFunction& function);
// The same form from a name and type codes (descriptors with index -1).
std::string BuildSignatureText(const std::string& name, const std::vector<int32_t>& codes);

// The byte added to every message byte (with its position) when a compiled
// program stores its messages; the program writer shares it.
constexpr uint8_t kMessageScrambleKey = 0x60;

std::string ScrambleMessage(const std::string& text);
std::string UnscrambleMessage(const std::string& stored);

}  // namespace qeb43vm
