// The debug information of the script program, as the engine's components
// see it: debug mode, line tables, source texts, declarations, the function
// and struct lists and the named constants.
//
// None of these interfaces is reference counted.  The object behind them
// belongs to the main system and lives as long as it does; every pointer
// handed out (records, texts, types, source buffers) stays valid while that
// object lives and is never released by the caller.
//
// Index arguments out of range answer null, 0, -1 or false; no query fails
// otherwise.  Names are compared byte for byte (case matters).
#pragma once

#include <cstdint>

#include <string>

#include "base/imemory.h"
#include "base/interfaceid.h"

namespace qeb43vm {

// A type descriptor as the debug information shows it: the machine's own
// descriptors and the debug-information reader's both answer it.
class IDebugFileObjType {
public:
  virtual int32_t GetType() const = 0;
  virtual std::string GetTypeName() const = 0;
  virtual int32_t GetSubTypeCount() const = 0;
  virtual const IDebugFileObjType* GetSubType(int32_t index) const = 0;
  virtual ~IDebugFileObjType() = default;
};

}  // namespace qeb43vm

class IDebugMode {
public:
  // True exactly when a debug-information file was found and read.
  virtual bool IsDebugMode() = 0;

protected:
  ~IDebugMode() = default;
};

class IDebugFileFunction {
public:
  virtual const char* GetName() = 0;
  // "name(type arg, type arg)" as the compiler or the reader made it.
  virtual const char* GetDeclaration() = 0;
  virtual const char* GetLocationText() = 0;
  virtual int32_t GetLocationNumber() = 0;
  virtual ~IDebugFileFunction() = default;
};

class IDebugFileStruct {
public:
  virtual const char* GetName() = 0;
  virtual const char* GetSecondText() = 0;
  virtual int32_t GetNumber() = 0;
  virtual int32_t GetMethodCount() = 0;
  virtual IDebugFileFunction* GetMethod(int32_t index) = 0;
  virtual ~IDebugFileStruct() = default;
};

// One variable declaration: kind 0 global, 1 local, 2 constant, 3 member.
class IDebugFileVarSource {
public:
  enum EKind : int32_t { kGlobal = 0, kLocal = 1, kConstant = 2, kMember = 3 };

  virtual int32_t GetKind() = 0;
  virtual const qeb43vm::IDebugFileObjType* GetType() = 0;
  virtual const char* GetName() = 0;
  // The declaration's source range; the second and fourth numbers are
  // answered one below what the file stores.
  virtual int32_t GetRange1() = 0;
  virtual int32_t GetRange2() = 0;
  virtual int32_t GetRange3() = 0;
  virtual int32_t GetRange4() = 0;
  virtual int32_t GetSlotIndex() = 0;
  virtual int32_t GetFunctionNumber() = 0;
  virtual int32_t GetIntValue() = 0;
  virtual float GetFloatValue() = 0;
  virtual const char* GetStringValue() = 0;
  virtual ~IDebugFileVarSource() = default;
};

class IDebugFile {
public:
  // The same answer as IDebugMode::IsDebugMode.
  virtual bool IsLoaded() = 0;

  // The first file (in file order) whose line table holds the address;
  // both outputs -1 and false when none does.
  virtual bool FindLineByAddress(int32_t& fileIndex, int32_t& lineIndex, uint32_t address) = 0;
  // The code address of the line, or of the nearest line above it that has
  // code; false when there is none.
  virtual bool GetAddressOfLine(int32_t fileIndex, int32_t lineIndex, uint32_t& address) = 0;

  virtual int32_t GetStructCount() = 0;
  virtual IDebugFileStruct* GetStruct(int32_t index) = 0;
  virtual int32_t GetFunctionCount() = 0;
  // The last function of that name in the file, or null.
  virtual IDebugFileFunction* FindFunction(const char* name) = 0;
  virtual IDebugFileFunction* GetFunction(int32_t index) = 0;

  virtual int32_t GetSourceFileCount() = 0;
  virtual const char* GetSourceFileName(int32_t fileIndex) = 0;
  // The source text with a NUL after it; null when the file stored none.
  virtual IMemory* GetSourceText(int32_t fileIndex) = 0;
  virtual int32_t GetVarSourceCount(int32_t fileIndex) = 0;
  virtual IDebugFileVarSource* GetVarSource(int32_t fileIndex, int32_t index) = 0;

  // Constants: the first entry of a repeated name counts.  Missing names
  // answer 0, 0.0, null and false.
  virtual bool HasIntConstant(const char* name) = 0;
  virtual int32_t GetIntConstant(const char* name) = 0;
  virtual bool HasFloatConstant(const char* name) = 0;
  virtual float GetFloatConstant(const char* name) = 0;
  virtual bool HasStringConstant(const char* name) = 0;
  virtual const char* GetStringConstant(const char* name) = 0;
  virtual bool HasBoolConstant(const char* name) = 0;
  virtual bool GetBoolConstant(const char* name) = 0;

  virtual ~IDebugFile() = default;
};

TAZRE_INTERFACE_ID(IDebugMode, "{615DCC4A-BFC2-4686-885A-86F02EA206D6}");
TAZRE_INTERFACE_ID(IDebugFile, "{7D3CBDE4-0B1B-48CD-AFAE-DB70ED0E39E0}");
