// The debugger's view of the machine: its pages (the global page, one local
// page per running function, strings, arrays, structs, delegates), each a
// run of 32-bit words, named, typed and shown as text; the payloads the
// analysis tool reads of them; values the tool writes back; the check of
// the machine's reference counts; and, beside them, the call stack and the
// breakpoints.
//
// Page kinds: -1 free number, 0 global, 1 function (locals), 2 string,
// 3 array, 4 struct, 5 delegate.  Element i of a page is its word i; a
// delegate page holds entries of three words (object page, function number,
// page or -1).
//
// Every page number, element and count the machine or the tool names is
// checked against what is there before it is used; a payload that cannot be
// built whole is not built at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "devtools/debugger/breakpoint.h"
#include "devtools/debugger/callstack.h"

class IDebugFile;
class IVM;

namespace fileimage {
class CFileImageMaker;
}

namespace qeb43vm {
class IDebugFileObjType;
class IVMDebug;
class IVMDebugAinFile;
class IVMDebugPage;
}  // namespace qeb43vm

namespace qvanalysis {

using ObjType = qeb43vm::IDebugFileObjType;

// A page whose reference count differs from the references found.
struct SCountMismatch {
  int32_t counted = 0;
  int32_t page = -1;
};

// An element that refers to a page.
struct SReferrer {
  int32_t kind = 0;
  int32_t page = -1;
  int32_t element = 0;
  std::string pageName;
  std::string elementName;
};

// The type's text: "int", "ref Point", "array<float>", "int?", "float&" ...;
// "???" for no type or a code without one.
std::string MakeTypeText(const ObjType* type);
// Codes the page payloads and the reference check count as references:
// 12, 13, 18 to 21, 51, 63, 67, 74, 75, 79, 80, 82, 87, 89, 93, and 86 whose
// inner type is one.
bool IsReferenceType(const ObjType* type);

class CModel {
public:
  explicit CModel(IDebugFile* debugFile);
  virtual ~CModel();
  CModel(const CModel&) = delete;
  CModel& operator=(const CModel&) = delete;

  // Asks the main system's machine for its views; false when one is missing.
  bool Init();
  // The same from a machine given.
  bool Init(IVM* vm);
  // Takes the views themselves (the machines of tests).
  bool Attach(qeb43vm::IVMDebug* debug, qeb43vm::IVMDebugPage* page, qeb43vm::IVMDebugAinFile* ainFile);

  IDebugFile* DebugFile() const { return m_debugFile; }
  qeb43vm::IVMDebug* Debug() const { return m_debug; }
  qeb43vm::IVMDebugPage* Page() const { return m_page; }
  qeb43vm::IVMDebugAinFile* AinFile() const { return m_ainFile; }
  CCallStack& CallStack() { return m_callStack; }
  CBreakPointList& Breakpoints() { return m_breakpoints; }
  CBreakPointFile& BreakpointFile() { return m_breakpointFile; }

  // --- source files ----------------------------------------------------------
  std::string GetSourceFileName(int32_t fileIndex) const;
  // The first source file of exactly that name; -1 when none.
  int32_t FindSourceFile(const std::string& name) const;

  // --- pages -----------------------------------------------------------------
  int32_t GetPageCount() const;
  int32_t GetPageKind(int32_t page) const;
  std::string GetPageName(int32_t page) const;
  int32_t GetElementCount(int32_t page) const;
  const ObjType* GetElementType(int32_t page, int32_t element) const;
  std::string GetElementName(int32_t page, int32_t element) const;
  bool GetValueText(int32_t page, int32_t element, std::string& text) const;
  std::string GetStructName(int32_t page) const;
  // The sum of the byte sizes of every page with data.
  int32_t GetTotalPageMemory() const;
  int32_t GetRefCount(int32_t page) const;
  // Word `element` of the page; false without data or outside it.
  bool ReadWord(int32_t page, int32_t element, int32_t& word) const;
  bool SetElementValue(int32_t page, int32_t element, int32_t value);
  // The text of a string page (up to its first zero); false without data.
  bool GetStringPageText(int32_t page, std::string& text) const;

  // Sets an element from a value text as the tool types it: ints and enums
  // "%d", floats "%f", bools "true", "false" or a number, strings into the
  // string page the element names.  False when nothing was written.
  bool SetValueFromText(int32_t page, int32_t element, const std::string& text);

  // --- references ------------------------------------------------------------
  // Counts the references reachable from the global page, the function-page
  // stack and the struct-page stack and lists the pages whose count
  // differs.  False with an empty list when the walk meets something that
  // is not a page; false with the list when counts differ.
  bool CheckReferenceCounts(std::vector<SCountMismatch>& mismatches) const;
  // Every element of a variable page that refers to `page`, and the struct
  // stack's entries equal to it; false when a page cannot be read whole.
  bool FindReferrers(int32_t page, std::vector<SReferrer>& referrers) const;

  // --- payloads ----------------------------------------------------------------
  // One element's record; false (the record unfinished) when it cannot be
  // written whole.
  bool WriteElement(fileimage::CFileImageMaker& maker, int32_t page, int32_t element) const;
  // The elements of a page for 0x90C (-1: the current local page).
  bool WritePageElements(fileimage::CFileImageMaker& maker, int32_t page) const;
  // One element, or all of an array or struct, for 0x90D.
  bool WritePageElement(fileimage::CFileImageMaker& maker, int32_t page, int32_t element) const;
  // Every page number: kind, name, reference count, byte size.
  void WritePageList(fileimage::CFileImageMaker& maker) const;
  // A page's contents.  Page -3 names the local page of call-stack frame
  // `element`, page -2 the current local page; an element other than -1
  // names the page its word holds.  `page` and `element` come back resolved.
  bool WritePage(fileimage::CFileImageMaker& maker, int32_t& page, int32_t& element) const;
  // The mismatches of CheckReferenceCounts; its result.
  bool WriteReferenceCheck(fileimage::CFileImageMaker& maker) const;
  bool WriteReferrers(fileimage::CFileImageMaker& maker, int32_t page) const;

private:
  bool ValueText(int32_t word, const ObjType* type, std::string& text, int depth) const;
  bool WriteVariablePage(fileimage::CFileImageMaker& maker, int32_t page, int32_t kind) const;
  bool WriteDelegatePage(fileimage::CFileImageMaker& maker, int32_t page) const;
  int32_t FunctionPageAt(int32_t fromTop) const;

  IDebugFile* m_debugFile;
  qeb43vm::IVMDebug* m_debug = nullptr;
  qeb43vm::IVMDebugPage* m_page = nullptr;
  qeb43vm::IVMDebugAinFile* m_ainFile = nullptr;
  CCallStack m_callStack;
  CBreakPointList m_breakpoints;
  CBreakPointFile m_breakpointFile;
};

// Applies the tool's value payload: int32 0, int32 page, int32 element, the
// value text as a C string.  False when it is not one or nothing changed.
bool ApplyValuePayload(CModel& model, const uint8_t* data, size_t size);

}  // namespace qvanalysis
