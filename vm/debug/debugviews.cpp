/*
 * Implements the debugger views by forwarding each query either to the machine through
 * IVMDebugTarget or to the program image and page table that CVMDebugViews::Attach hands in.
 * Lookups in the program's tables go through ViewAt, which turns a bad index into null. Each
 * method then turns a null into its own fail value: null, 0 or -1. The target numbers stack
 * entries from the bottom, so the local and struct stacks are converted to top-based indexes by
 * FromTop. QueryInterface picks which view a caller receives and hides the three debug views
 * outside debug mode.
 */
#include "vm/debug/debugviews.h"

#include "vm/machine/jaffavm.h"

#include "vm/pages/arraypage.h"
#include "vm/pages/objtype.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/structpage.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"

namespace qeb43vm {

namespace {

// Gives a pointer to the element or null when the index is negative or past the end, so callers
// can chain lookups; index 3 in a three-element list gives null. The sign test runs before the
// cast, so -1 is never turned into a huge unsigned index.
template <class T>
const T* ViewAt(const std::vector<T>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size())
    return nullptr;
  return &list[static_cast<size_t>(index)];
}

}  // namespace

// ===========================================================================
// Run control

int32_t CVMDebug::GetCodeOffset() { return m_target->GetCodeOffset(); }

// Clears go first; EnterSlowState then changes only a fast state in debug mode, so a stopped state
// is left as it is.
void CVMDebug::Pause() {
  m_target->SetGo(false);
  EnterSlowState();
}

// Clearing single step matters after a Step, otherwise the machine would halt again after one
// instruction.
void CVMDebug::Resume() {
  m_target->SetGo(true);
  m_target->SetSingleStep(false);
}

void CVMDebug::Step() {
  m_target->SetGo(true);
  m_target->SetSingleStep(true);
}

bool CVMDebug::IsRunning() { return m_target->GetGo(); }

// Only slow becomes fast; fast and stopped are left unchanged.
void CVMDebug::LeaveSlowState() {
  if (m_target->GetRunState() == kStateSlow)
    m_target->SetRunState(kStateFast);
}

void CVMDebug::EnterSlowState() {
  if (m_target->IsDebugMode() && m_target->GetRunState() == kStateFast)
    m_target->SetRunState(kStateSlow);
}

// ===========================================================================
// The program

const char* CVMDebugAinFile::GetFunctionName(int32_t function) {
  // m_image is null before Attach or after Attach with nulls, and every program query then answers
  // its fail value.
  const SFunction* record = m_image ? ViewAt(m_image->GetFunctions(), function) : nullptr;
  return record ? record->name.c_str() : nullptr;
}

const char* CVMDebugAinFile::GetStructName(int32_t structNumber) {
  const SStruct* record = m_image ? ViewAt(m_image->GetStructs(), structNumber) : nullptr;
  return record ? record->name.c_str() : nullptr;
}

int32_t CVMDebugAinFile::GetLocalCount(int32_t function) {
  const SFunction* record = m_image ? ViewAt(m_image->GetFunctions(), function) : nullptr;
  // A function whose code offset is 0 has no code, so it answers -1 rather than 0; this keeps it
  // apart from a real function that has no locals.
  if (!record || record->codeOffset == 0)
    return -1;
  return static_cast<int32_t>(record->variables.size());
}

const CObjType* CVMDebugAinFile::GetLocalType(int32_t function, int32_t local) {
  const SFunction* record = m_image ? ViewAt(m_image->GetFunctions(), function) : nullptr;
  const SVariable* variable = record ? ViewAt(record->variables, local) : nullptr;
  return variable ? &variable->type : nullptr;
}

const char* CVMDebugAinFile::GetLocalName(int32_t function, int32_t local) {
  const SFunction* record = m_image ? ViewAt(m_image->GetFunctions(), function) : nullptr;
  const SVariable* variable = record ? ViewAt(record->variables, local) : nullptr;
  return variable ? variable->name.c_str() : nullptr;
}

// Without an image this answers 0, the same as an empty global table.
int32_t CVMDebugAinFile::GetGlobalCount() { return m_image ? static_cast<int32_t>(m_image->GetGlobals().size()) : 0; }

const CObjType* CVMDebugAinFile::GetGlobalType(int32_t global) {
  const SVariable* variable = m_image ? ViewAt(m_image->GetGlobals(), global) : nullptr;
  return variable ? &variable->type : nullptr;
}

const char* CVMDebugAinFile::GetGlobalName(int32_t global) {
  const SVariable* variable = m_image ? ViewAt(m_image->GetGlobals(), global) : nullptr;
  return variable ? variable->name.c_str() : nullptr;
}

int32_t CVMDebugAinFile::GetMemberCount(int32_t structNumber) {
  const SStruct* record = m_image ? ViewAt(m_image->GetStructs(), structNumber) : nullptr;
  // Answers 0 both for an unknown struct and for a struct with no members; unlike GetLocalCount,
  // there is no -1 here.
  return record ? static_cast<int32_t>(record->members.size()) : 0;
}

const CObjType* CVMDebugAinFile::GetMemberType(int32_t structNumber, int32_t member) {
  const SStruct* record = m_image ? ViewAt(m_image->GetStructs(), structNumber) : nullptr;
  const SVariable* variable = record ? ViewAt(record->members, member) : nullptr;
  return variable ? &variable->type : nullptr;
}

const char* CVMDebugAinFile::GetMemberName(int32_t structNumber, int32_t member) {
  const SStruct* record = m_image ? ViewAt(m_image->GetStructs(), structNumber) : nullptr;
  const SVariable* variable = record ? ViewAt(record->members, member) : nullptr;
  return variable ? variable->name.c_str() : nullptr;
}

int32_t CVMGameMsg::GetMessageCount() { return m_image ? static_cast<int32_t>(m_image->GetMessages().size()) : 0; }

// ===========================================================================
// Pages and stacks

int32_t CVMDebugPage::Depth(EVMStack stack) {
  // A negative depth from the target is clamped to 0, so the callers treat that stack as empty.
  const int32_t depth = m_target->GetStackDepth(stack);
  return depth < 0 ? 0 : depth;
}

// Maps a top-based index to the bottom-based one the target expects: with depth 4, index 0 reads
// entry 3 and index 3 reads entry 0. On an empty stack every index answers -1.
int32_t CVMDebugPage::FromTop(EVMStack stack, int32_t index) {
  const int32_t depth = Depth(stack);
  if (index < 0 || index >= depth)
    return -1;
  return m_target->GetStackEntry(stack, depth - 1 - index);
}

int32_t CVMDebugPage::GetPageSlotCount() { return m_pages ? m_pages->GetSlotCount() : 0; }

IMemory* CVMDebugPage::GetPageMemory(int32_t page) {
  CPage* record = m_pages ? m_pages->GetPage(page) : nullptr;
  return record ? record->GetMemoryInterface() : nullptr;
}

// Answers -1 while the local-page stack is empty.
int32_t CVMDebugPage::GetCurrentLocalPage() { return FromTop(EVMStack::kLocalPage, 0); }

int32_t CVMDebugPage::GetCurrentStructPage() { return FromTop(EVMStack::kStructPage, 0); }

int32_t CVMDebugPage::GetPageKind(int32_t page) {
  CPage* record = m_pages ? m_pages->GetPage(page) : nullptr;
  return record ? record->GetKind() : -1;
}

int32_t CVMDebugPage::GetFunctionNumber(int32_t functionPage) {
  CFuncPage* record = m_pages ? m_pages->GetFuncPage(functionPage) : nullptr;
  return record ? record->GetFunction() : -1;
}

int32_t CVMDebugPage::GetStructNumber(int32_t structPage) {
  CStructPage* record = m_pages ? m_pages->GetStructPage(structPage) : nullptr;
  // Needs both the page and the program. The struct is found by name, and its number is its
  // position in the program's struct table.
  if (!record || !m_image)
    return -1;
  const char* name = record->GetStructName();
  const SStruct* found = name ? m_image->FindStruct(name) : nullptr;
  if (!found)
    return -1;
  // The pointer difference is an index only because FindStruct's result points into the vector
  // that GetStructs returns; a match on the third record gives 2.
  return static_cast<int32_t>(found - m_image->GetStructs().data());
}

int32_t CVMDebugPage::GetGlobalPage() { return m_pages ? m_pages->GetGlobalPageNumber() : -1; }

int32_t CVMDebugPage::GetArrayDepth(int32_t arrayPage) {
  CArrayPage* record = m_pages ? m_pages->GetArrayPage(arrayPage) : nullptr;
  // Adds one to the element type's own array depth, so an element depth of 0 gives 1.
  return record ? record->GetElementTypeRef().GetArrayDepth() + 1 : -1;
}

const CObjType* CVMDebugPage::GetArrayElementType(int32_t arrayPage) {
  CArrayPage* record = m_pages ? m_pages->GetArrayPage(arrayPage) : nullptr;
  return record ? &record->GetElementTypeRef() : nullptr;
}

int32_t CVMDebugPage::GetLocalStackDepth() { return Depth(EVMStack::kLocalPage); }

int32_t CVMDebugPage::GetLocalStackEntry(int32_t index) { return FromTop(EVMStack::kLocalPage, index); }

int32_t CVMDebugPage::GetArrayCount(int32_t arrayPage) {
  CArrayPage* record = m_pages ? m_pages->GetArrayPage(arrayPage) : nullptr;
  return record ? record->Numof() : -1;
}

int32_t CVMDebugPage::GetRefCount(int32_t page) {
  CPage* record = m_pages ? m_pages->GetPage(page) : nullptr;
  return record ? record->GetRefCount() : -1;
}

int32_t CVMDebugPage::GetThisPage(int32_t functionPage) {
  CFuncPage* record = m_pages ? m_pages->GetFuncPage(functionPage) : nullptr;
  return record ? record->GetObjectPage() : -1;
}

int32_t CVMDebugPage::GetStructStackDepth() { return Depth(EVMStack::kStructPage); }

int32_t CVMDebugPage::GetStructStackEntry(int32_t index) { return FromTop(EVMStack::kStructPage, index); }

int32_t CVMDebugPage::GetReturnStackDepth() { return Depth(EVMStack::kReturnAddress); }

// Unlike the other two stacks, this index is passed through from the bottom, so index 0 is the
// oldest entry.
int32_t CVMDebugPage::GetReturnStackEntry(int32_t index) {
  if (index < 0 || index >= Depth(EVMStack::kReturnAddress))
    return -1;
  return m_target->GetStackEntry(EVMStack::kReturnAddress, index);
}

// ===========================================================================
// The set of views

void CVMDebugViews::Attach(const CAinFile* image, CPageTable* pages) {
  // All views get the same image, so names and struct numbers agree across them; passing nulls
  // makes every query answer its fail value.
  m_ainFile.SetImage(image);
  m_page.SetPages(pages, image);
  m_gameMsg.SetImage(image);
}

void* CVMDebugViews::QueryInterface(const common::SInterfaceId& id, bool debugMode) {
  // The game message view is answered whatever debugMode is.
  if (id == kGameMsgId)
    return static_cast<IVMGameMsg*>(&m_gameMsg);
  const bool debugPage = id == kDebugPageIds[0] || id == kDebugPageIds[1] || id == kDebugPageIds[2];
  // Identifiers that belong to no view answer null before the mode is looked at. All three page
  // identifiers lead to the same page view.
  if (!debugPage && id != kDebugId && id != kDebugAinFileId)
    return nullptr;
  if (!debugMode)
    return nullptr;
  if (debugPage)
    return static_cast<IVMDebugPage*>(&m_page);
  if (id == kDebugId)
    return static_cast<IVMDebug*>(&m_debug);
  // The only identifier left at this point is kDebugAinFileId.
  return static_cast<IVMDebugAinFile*>(&m_ainFile);
}

bool DebugInfoMatchesProgram(bool debugMode, int32_t debugFunctionCount, const CAinFile& image) {
  if (!debugMode)
    return true;
  // The counts must match exactly and the count must not be negative: 12 against 12 program
  // functions is true, 11 against 12 is false.
  return static_cast<size_t>(debugFunctionCount) == image.GetFunctions().size() && debugFunctionCount >= 0;
}

}  // namespace qeb43vm
