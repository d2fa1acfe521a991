// Variable-list pages: a row of 32-bit slots, one per variable of a list the
// program defines.  A value of more than one word occupies its variable's
// slot and those of the void placeholder variables after it.
//
// CGlobalPage holds the program's globals, CFuncPage the arguments and locals
// of one call; structs and arrays build on the same base in their own files.
#pragma once

#include <cstdint>
#include <string>

#include "vm/pages/page.h"
#include "vm/pages/pageheaphost.h"
#include "vm/pages/vminterfaces.h"

namespace qeb43vm {

class CVarListPage : public CPage {
public:
  using CPage::CPage;

  // The page's variable list; null when unbound (and for arrays).
  virtual const HeapVariables* GetVariables() { return nullptr; }
  const CObjType* GetVarType(int32_t index) override;
};

class CGlobalPage final : public CVarListPage, public IVMGlobal {
public:
  explicit CGlobalPage(CPageTable* table) : CVarListPage(kGlobalPage), m_table(table) {}

  // The machine binds the program's globals after creating the page.
  void BindVariables(const HeapVariables* globals) { m_globals = globals; }
  const HeapVariables* GetVariables() override { return m_globals; }

  bool ReleaseContents() override;

  // IVMGlobal
  const char* GetVariableName(int32_t index) override;
  int32_t GetGlobalCount() override { return int32_t(m_data.Size()) / 4; }
  int32_t GetVariableType(int32_t index) override;
  void* GetVariablePointer(int32_t index) override;
  bool SetVariable(int32_t index, const void* value) override;

protected:
  bool SaveBody(memory::CMemoryStream& stream) override { return SaveDataBytes(stream); }
  bool LoadBody(memory::CMemoryStream& stream) override;
  void ResetForReuse() override;

private:
  bool CheckIndex(int32_t index);

  CPageTable* m_table;
  const HeapVariables* m_globals = nullptr;
};

class CFuncPage final : public CVarListPage {
public:
  explicit CFuncPage(CPageTable* table) : CVarListPage(kFuncPage), m_table(table) {}

  const HeapVariables* GetVariables() override;
  bool ReleaseContents() override;

  // Stores the argument words as they lie on the interpreter's stack (the
  // last argument word first) into the first count variables; references
  // among them gain a count.
  bool SetArguments(const int32_t* values, int32_t count);

  int32_t GetFunction() const { return m_function; }
  int32_t GetObjectPage() const { return m_objectPage; }
  void SetObjectPage(int32_t page) { m_objectPage = page; }
  int32_t GetParentPage() const { return m_parentPage; }
  void SetParentPage(int32_t page) { m_parentPage = page; }

protected:
  bool SaveBody(memory::CMemoryStream& stream) override;
  bool LoadBody(memory::CMemoryStream& stream) override;
  void ResetForReuse() override;

private:
  friend class CPageTable;
  const SHeapFunction* Record();

  CPageTable* m_table;
  int32_t m_function = -1;
  int32_t m_objectPage = -1;
  int32_t m_parentPage = -1;
};

}  // namespace qeb43vm
