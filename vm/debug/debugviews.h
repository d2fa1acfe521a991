// The machine's debugger views: four small objects through which the
// development tools and the machine's own error report inspect and steer a
// running machine.
//   IVMDebug         run control (go, single step, slow state)
//   IVMDebugAinFile  names and types of the loaded program
//   IVMDebugPage     pages and the call stacks
//   IVMGameMsg       the program's message table
// The views are not reference counted: the machine owns them (through one
// CVMDebugViews member) and they live exactly as long as it does.  Texts and
// type descriptors they answer belong to the program image.  Every number or
// index that is out of range answers null, 0 or -1; nothing is read outside
// a table or a stack.
//
// The machine hands out the game message view always and the other three
// only in debug mode: CVMDebugViews::QueryInterface answers the views'
// identifiers that way and null for any other identifier.
#pragma once

#include <cstdint>

#include "base/interfaceid.h"
#include "interfaces/ivm.h"

class IMemory;

namespace qeb43vm {

class CAinFile;
class CObjType;
class CPageTable;

// ---------------------------------------------------------------------------
// The interfaces

class IVMDebug {
public:
  // The code offset of the next instruction.
  virtual int32_t GetCodeOffset() = 0;
  // Clears the go flag; in debug mode the fast state becomes the slow one,
  // so that the paused machine keeps polling the window.
  virtual void Pause() = 0;
  // Sets the go flag and clears single step; the run state stays.
  virtual void Resume() = 0;
  // Sets the go flag and single step (the machine clears go after one
  // instruction).
  virtual void Step() = 0;
  virtual bool IsRunning() = 0;
  virtual void LeaveSlowState() = 0;
  virtual void EnterSlowState() = 0;
  virtual ~IVMDebug() = default;
};

class IVMDebugAinFile {
public:
  virtual const char* GetFunctionName(int32_t function) = 0;
  virtual const char* GetStructName(int32_t structNumber) = 0;
  // -1 also for a function without code (code offset 0).
  virtual int32_t GetLocalCount(int32_t function) = 0;
  virtual const CObjType* GetLocalType(int32_t function, int32_t local) = 0;
  virtual const char* GetLocalName(int32_t function, int32_t local) = 0;
  virtual int32_t GetGlobalCount() = 0;
  virtual const CObjType* GetGlobalType(int32_t global) = 0;
  virtual const char* GetGlobalName(int32_t global) = 0;
  virtual int32_t GetMemberCount(int32_t structNumber) = 0;
  virtual const CObjType* GetMemberType(int32_t structNumber, int32_t member) = 0;
  virtual const char* GetMemberName(int32_t structNumber, int32_t member) = 0;
  virtual ~IVMDebugAinFile() = default;
};

class IVMDebugPage {
public:
  // Page numbers in the table, used and free.
  virtual int32_t GetPageSlotCount() = 0;
  // The page's byte view, made on first request and kept with the page.
  virtual IMemory* GetPageMemory(int32_t page) = 0;
  virtual int32_t GetCurrentLocalPage() = 0;
  // -1 while the struct-page stack is empty.
  virtual int32_t GetCurrentStructPage() = 0;
  // 0 global, 1 function, 2 string, 3 array, 4 struct, 5 delegate.
  virtual int32_t GetPageKind(int32_t page) = 0;
  virtual int32_t GetFunctionNumber(int32_t functionPage) = 0;
  // Found by the page's struct name in the program.
  virtual int32_t GetStructNumber(int32_t structPage) = 0;
  virtual int32_t GetGlobalPage() = 0;
  // Array levels below the page's: 0 for elements that are not arrays.
  virtual int32_t GetArrayDepth(int32_t arrayPage) = 0;
  virtual const CObjType* GetArrayElementType(int32_t arrayPage) = 0;
  virtual int32_t GetLocalStackDepth() = 0;
  // Counted from the top: 0 is the current local page.
  virtual int32_t GetLocalStackEntry(int32_t index) = 0;
  virtual int32_t GetArrayCount(int32_t arrayPage) = 0;
  virtual int32_t GetRefCount(int32_t page) = 0;
  // The object the function was called on (-1 when none).
  virtual int32_t GetThisPage(int32_t functionPage) = 0;
  virtual int32_t GetStructStackDepth() = 0;
  // Counted from the top.
  virtual int32_t GetStructStackEntry(int32_t index) = 0;
  virtual int32_t GetReturnStackDepth() = 0;
  // Counted from the bottom: a code offset or a return mark.
  virtual int32_t GetReturnStackEntry(int32_t index) = 0;
  virtual ~IVMDebugPage() = default;
};

// The game message view is the one the main system asks the machine for.
using ::IVMGameMsg;

// ---------------------------------------------------------------------------
// What the machine gives its views

enum class EVMStack : int32_t { kLocalPage, kStructPage, kReturnAddress };

class IVMDebugTarget {
public:
  virtual int32_t GetCodeOffset() = 0;
  virtual bool GetGo() = 0;
  virtual void SetGo(bool go) = 0;
  virtual void SetSingleStep(bool step) = 0;
  // 0 fast, 1 slow, 2 stopped.
  virtual int32_t GetRunState() = 0;
  virtual void SetRunState(int32_t state) = 0;
  virtual bool IsDebugMode() = 0;
  virtual int32_t GetStackDepth(EVMStack stack) = 0;
  // Entry `index` counted from the bottom; called only with
  // 0 <= index < GetStackDepth(stack).
  virtual int32_t GetStackEntry(EVMStack stack, int32_t index) = 0;

protected:
  ~IVMDebugTarget() = default;
};

// ---------------------------------------------------------------------------
// The views

class CVMDebug final : public IVMDebug {
public:
  explicit CVMDebug(IVMDebugTarget* target) : m_target(target) {}
  int32_t GetCodeOffset() override;
  void Pause() override;
  void Resume() override;
  void Step() override;
  bool IsRunning() override;
  void LeaveSlowState() override;
  void EnterSlowState() override;

private:
  IVMDebugTarget* m_target;
};

class CVMDebugAinFile final : public IVMDebugAinFile {
public:
  void SetImage(const CAinFile* image) { m_image = image; }
  const char* GetFunctionName(int32_t function) override;
  const char* GetStructName(int32_t structNumber) override;
  int32_t GetLocalCount(int32_t function) override;
  const CObjType* GetLocalType(int32_t function, int32_t local) override;
  const char* GetLocalName(int32_t function, int32_t local) override;
  int32_t GetGlobalCount() override;
  const CObjType* GetGlobalType(int32_t global) override;
  const char* GetGlobalName(int32_t global) override;
  int32_t GetMemberCount(int32_t structNumber) override;
  const CObjType* GetMemberType(int32_t structNumber, int32_t member) override;
  const char* GetMemberName(int32_t structNumber, int32_t member) override;

private:
  const CAinFile* m_image = nullptr;
};

class CVMDebugPage final : public IVMDebugPage {
public:
  explicit CVMDebugPage(IVMDebugTarget* target) : m_target(target) {}
  void SetPages(CPageTable* pages, const CAinFile* image) {
    m_pages = pages;
    m_image = image;
  }
  int32_t GetPageSlotCount() override;
  IMemory* GetPageMemory(int32_t page) override;
  int32_t GetCurrentLocalPage() override;
  int32_t GetCurrentStructPage() override;
  int32_t GetPageKind(int32_t page) override;
  int32_t GetFunctionNumber(int32_t functionPage) override;
  int32_t GetStructNumber(int32_t structPage) override;
  int32_t GetGlobalPage() override;
  int32_t GetArrayDepth(int32_t arrayPage) override;
  const CObjType* GetArrayElementType(int32_t arrayPage) override;
  int32_t GetLocalStackDepth() override;
  int32_t GetLocalStackEntry(int32_t index) override;
  int32_t GetArrayCount(int32_t arrayPage) override;
  int32_t GetRefCount(int32_t page) override;
  int32_t GetThisPage(int32_t functionPage) override;
  int32_t GetStructStackDepth() override;
  int32_t GetStructStackEntry(int32_t index) override;
  int32_t GetReturnStackDepth() override;
  int32_t GetReturnStackEntry(int32_t index) override;

private:
  int32_t Depth(EVMStack stack);
  int32_t FromTop(EVMStack stack, int32_t index);

  IVMDebugTarget* m_target;
  CPageTable* m_pages = nullptr;
  const CAinFile* m_image = nullptr;
};

class CVMGameMsg final : public IVMGameMsg {
public:
  void SetImage(const CAinFile* image) { m_image = image; }
  int GetMessageCount() override;

private:
  const CAinFile* m_image = nullptr;
};

// The four views of one machine and the identifiers they answer to.
class CVMDebugViews {
public:
  static constexpr common::SInterfaceId kGameMsgId =
      common::SInterfaceId::Parse("{87BCFA9C-1BD0-4D1C-B07A-F0F2954CAB81}");
  static constexpr common::SInterfaceId kDebugPageIds[] = {
      common::SInterfaceId::Parse("{4CD9EBA2-DE24-462C-AA48-8D73EA5E55ED}"),
      common::SInterfaceId::Parse("{C32436B0-82EA-481E-B434-E06B59D6432F}"),
      common::SInterfaceId::Parse("{C7890BD2-C402-42A9-8F97-A4EFEAD0477B}"),
  };
  static constexpr common::SInterfaceId kDebugId =
      common::SInterfaceId::Parse("{C005D7FC-F815-4D2B-9B6A-575EFABE1C9F}");
  static constexpr common::SInterfaceId kDebugAinFileId =
      common::SInterfaceId::Parse("{EF95E861-D06A-4BA5-88B2-B00E73A8131E}");

  explicit CVMDebugViews(IVMDebugTarget* target) : m_debug(target), m_page(target) {}

  // Called once the program is loaded (and with nulls when it goes).
  void Attach(const CAinFile* image, CPageTable* pages);

  // The game message view for its identifier; the debug page view, the
  // debug view and the debug program view for theirs only in debug mode;
  // null otherwise.  No reference is taken.
  void* QueryInterface(const common::SInterfaceId& id, bool debugMode);

  CVMDebug& Debug() { return m_debug; }
  CVMDebugAinFile& AinFile() { return m_ainFile; }
  CVMDebugPage& Page() { return m_page; }
  CVMGameMsg& GameMsg() { return m_gameMsg; }

private:
  CVMDebug m_debug;
  CVMDebugAinFile m_ainFile;
  CVMDebugPage m_page;
  CVMGameMsg m_gameMsg;
};

// The machine's start-up check in debug mode: the debug information must
// describe exactly as many functions as the program has.  True outside
// debug mode (debugMode false) whatever the counts.  The machine fails its
// initialisation on false ("VMの初期化に失敗しました").
bool DebugInfoMatchesProgram(bool debugMode, int32_t debugFunctionCount, const CAinFile& image);

}  // namespace qeb43vm
