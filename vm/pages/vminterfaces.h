// The views native library code has of script pages.  They are borrowed:
// the page table owns the pages, and a view is valid only while the script
// value that named it holds its page.  Failures are results (null, 0, -1,
// false); out-of-range indices are also shown to the user.
#pragma once

#include <cstdint>

#include "base/interfaceid.h"

class IString;

namespace qeb43vm {

class CObjType;
class IVMStruct;
class IVMArray;

class IVMGlobal {
public:
  virtual const char* GetVariableName(int32_t index) = 0;
  virtual int32_t GetGlobalCount() = 0;
  virtual int32_t GetVariableType(int32_t index) = 0;
  // int, float, bool, enum: the slot; string: IString*; struct: IVMStruct*;
  // array: IVMArray*; null otherwise.
  virtual void* GetVariablePointer(int32_t index) = 0;
  // string: value is zero-ended text; struct, array: refused; others: the
  // 32-bit word at value (no reference counting).
  virtual bool SetVariable(int32_t index, const void* value) = 0;

protected:
  ~IVMGlobal() = default;
};

class IVMStruct {
public:
  virtual int32_t* GetData() = 0;
  virtual bool CopyFrom(IVMStruct* other) = 0;
  virtual bool CopyBindings(int32_t destinationPage) = 0;
  virtual const char* GetStructName() = 0;
  virtual int32_t GetMemberCount() = 0;
  virtual int32_t GetMemberType(int32_t index) = 0;
  virtual int32_t* GetIntPointer(int32_t index) = 0;
  virtual float* GetFloatPointer(int32_t index) = 0;
  virtual IString* GetString(int32_t index) = 0;
  virtual IVMStruct* GetStruct(int32_t index) = 0;
  virtual IVMArray* GetArray(int32_t index) = 0;
  virtual bool SetInt(int32_t index, int32_t value) = 0;
  virtual bool SetFloat(int32_t index, float value) = 0;
  virtual bool SetString(int32_t index, const char* text) = 0;

protected:
  ~IVMStruct() = default;
};

class IVMArray {
public:
  virtual int32_t GetElementTypeCode() = 0;
  virtual const CObjType* GetElementType() = 0;
  virtual const char* GetElementStructName() = 0;
  virtual int32_t Numof() = 0;
  virtual int32_t* GetIntPointer(int32_t index) = 0;
  virtual float* GetFloatPointer(int32_t index) = 0;
  virtual IString* GetString(int32_t index) = 0;
  virtual IVMStruct* GetStruct(int32_t index) = 0;
  virtual IVMArray* GetArray(int32_t index) = 0;
  virtual int32_t GetPageNumber(int32_t index) = 0;
  virtual int32_t GetSecondWord(int32_t index) = 0;
  virtual int32_t GetNullLevel(int32_t index) = 0;
  virtual int32_t GetOwnPageNumber() = 0;
  virtual bool SetInt(int32_t index, int32_t value) = 0;
  virtual bool SetFloat(int32_t index, float value) = 0;
  virtual bool SetString(int32_t index, const char* text) = 0;
  virtual bool SetPageNumber(int32_t index, int32_t page) = 0;
  virtual bool SetSecondWord(int32_t index, int32_t value) = 0;
  virtual bool SetNullLevel(int32_t index, int32_t level) = 0;
  virtual bool Alloc(int32_t count) = 0;
  virtual bool Resize(int32_t count) = 0;
  virtual bool Free() = 0;
  virtual bool Insert(int32_t index) = 0;
  virtual bool Erase(int32_t index) = 0;
  virtual bool Swap(int32_t a, int32_t b) = 0;

protected:
  ~IVMArray() = default;
};

class IVMDelegate {
public:
  virtual bool Clear() = 0;
  virtual bool Set(int32_t object, int32_t function) = 0;
  virtual bool Add(int32_t object, int32_t function) = 0;
  virtual bool Erase(int32_t object, int32_t function) = 0;
  virtual int32_t Numof() = 0;
  virtual int32_t GetObject(int32_t index) = 0;
  virtual int32_t GetFunction(int32_t index) = 0;
  virtual bool Exist(int32_t object, int32_t function) = 0;
  virtual void GetFunctionNames(IString* names) = 0;

protected:
  ~IVMDelegate() = default;
};

}  // namespace qeb43vm

// The machine answers this identifier with its script globals.
TAZRE_INTERFACE_ID(qeb43vm::IVMGlobal, "{10829C73-33E3-423B-BFBB-1592D483D9F4}");
