// A machine's debug views of the test's own, behind a fake IVM: run control
// (code offset, running flag, slow state, steps), the function-page stack's
// depth, function names, and the trace callback it was given.  For tests of
// the debugger that need no real machine.
#pragma once

#include <cstdint>

#include "base/interface.h"
#include "interfaces/imachineservices.h"
#include "interfaces/ivm.h"
#include "vm/debug/debugviews.h"

namespace testsupport {

// Records run-control calls in plain fields a test reads back. Pause and Resume only flip running,
// Step only counts, and the slow-state pair only sets slow. GetCodeOffset returns whatever the
// test stored in offset.
class CFakeDebug final : public qeb43vm::IVMDebug {
public:
  int32_t GetCodeOffset() override { return offset; }
  void Pause() override { running = false; }
  void Resume() override { running = true; }
  void Step() override { ++steps; }
  bool IsRunning() override { return running; }
  void LeaveSlowState() override { slow = false; }
  void EnterSlowState() override { slow = true; }

  int32_t offset = 0;
  bool running = true;
  bool slow = false;
  int steps = 0;
};

// Models only a stack of function pages numbered from 100. With depth 3 the stack holds pages 102,
// 101 and 100 from the top, and GetFunctionNumber subtracts 100, so page 102 belongs to function
// 2. Struct, global, array, reference and return-stack queries answer -1, 0 or null.
class CFakePages final : public qeb43vm::IVMDebugPage {
public:
  int32_t GetPageSlotCount() override { return 0; }
  IMemory* GetPageMemory(int32_t) override { return nullptr; }
  // With depth 0 there is no current local page and -1 is returned. Otherwise this is the top
  // page, 100 + depth - 1, which is 100 for the default depth of 1.
  int32_t GetCurrentLocalPage() override { return depth > 0 ? 100 + depth - 1 : -1; }
  int32_t GetCurrentStructPage() override { return -1; }
  int32_t GetPageKind(int32_t) override { return -1; }
  int32_t GetFunctionNumber(int32_t page) override { return page - 100; }
  int32_t GetStructNumber(int32_t) override { return -1; }
  int32_t GetGlobalPage() override { return -1; }
  int32_t GetArrayDepth(int32_t) override { return 0; }
  const qeb43vm::CObjType* GetArrayElementType(int32_t) override { return nullptr; }
  int32_t GetLocalStackDepth() override { return depth; }
  // Index 0 is the top of the stack; an index at or past depth gives -1.
  int32_t GetLocalStackEntry(int32_t index) override { return index < depth ? 100 + depth - 1 - index : -1; }
  int32_t GetArrayCount(int32_t) override { return -1; }
  int32_t GetRefCount(int32_t) override { return -1; }
  int32_t GetThisPage(int32_t) override { return -1; }
  int32_t GetStructStackDepth() override { return 0; }
  int32_t GetStructStackEntry(int32_t) override { return -1; }
  int32_t GetReturnStackDepth() override { return 0; }
  int32_t GetReturnStackEntry(int32_t) override { return -1; }

  // One frame by default, so a debugger sees a current function page (function 0) without setup.
  int32_t depth = 1;
};

class CFakeAinFile final : public qeb43vm::IVMDebugAinFile {
public:
  // Functions 0 through 7 are all named "F" and any other number has no name. This lines up with
  // the page numbering above while depth stays at 8 or below.
  const char* GetFunctionName(int32_t function) override { return function >= 0 && function < 8 ? "F" : nullptr; }
  const char* GetStructName(int32_t) override { return nullptr; }
  int32_t GetLocalCount(int32_t) override { return -1; }
  const qeb43vm::CObjType* GetLocalType(int32_t, int32_t) override { return nullptr; }
  const char* GetLocalName(int32_t, int32_t) override { return nullptr; }
  int32_t GetGlobalCount() override { return 0; }
  const qeb43vm::CObjType* GetGlobalType(int32_t) override { return nullptr; }
  const char* GetGlobalName(int32_t) override { return nullptr; }
  int32_t GetMemberCount(int32_t) override { return 0; }
  const qeb43vm::CObjType* GetMemberType(int32_t, int32_t) override { return nullptr; }
  const char* GetMemberName(int32_t, int32_t) override { return nullptr; }
};

class CFakeTrace final : public qeb43vm::IVMSetTraceCallback {
public:
  // Keeps the pointer as given, so a test can read it back or call through it.
  void SetTraceCallback(qeb43vm::IVMTraceCallback* set) override { callback = set; }
  qeb43vm::IVMTraceCallback* callback = nullptr;
};

class CFakeVM final : public common::UncountedInterface<IVM> {
public:
  bool Initialize(IMainSystem*, IInitMainSystem*) override { return true; }
  bool Run() override { return true; }
  bool RunUntilMessageCall() override { return true; }
  void* QueryInterface(const SInterfaceId* id) override;

  // The views are members, so the pointers QueryInterface returns stay valid for as long as this
  // object lives.
  CFakeDebug debug;
  CFakePages pages;
  CFakeAinFile ainFile;
  CFakeTrace trace;
};

}  // namespace testsupport
