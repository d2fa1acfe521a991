// Struct pages: the members of one struct instance, plus the list of
// delegates that hold entries bound to this struct (one occurrence per such
// entry), which keeps those delegates consistent when the struct is copied
// or released.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/pages/varlistpage.h"

namespace qeb43vm {

class CDelegatePage;

class CStructPage final : public CVarListPage, public IVMStruct {
public:
  explicit CStructPage(CPageTable* table) : CVarListPage(kStructPage), m_table(table) {}

  const HeapVariables* GetVariables() override;
  // Runs the destructor, releases the members, then unbinds this struct from
  // every delegate that calls its methods.
  bool ReleaseContents() override;
  // Releases the members only (a struct whose construction failed).
  bool ReleaseMembers();

  // IVMStruct
  int32_t* GetData() override { return int32_t(m_data.Size()) == 0 ? nullptr : Words(); }
  bool CopyFrom(IVMStruct* other) override;
  bool CopyBindings(int32_t destinationPage) override;
  const char* GetStructName() override;
  int32_t GetMemberCount() override { return int32_t(m_data.Size()) / 4; }
  int32_t GetMemberType(int32_t index) override;
  int32_t* GetIntPointer(int32_t index) override;
  float* GetFloatPointer(int32_t index) override;
  IString* GetString(int32_t index) override;
  IVMStruct* GetStruct(int32_t index) override;
  IVMArray* GetArray(int32_t index) override;
  bool SetInt(int32_t index, int32_t value) override;
  bool SetFloat(int32_t index, float value) override;
  bool SetString(int32_t index, const char* text) override;

  // Member-by-member copy of another struct of the same layout, then the
  // binding copy from it: afterwards this struct's own delegate members call
  // this struct's methods where the source's called the source's.
  bool CopyFromPage(CStructPage* other);

  int32_t GetStructIndex() const { return m_structIndex; }
  int32_t GetOwnPageNumber() const { return m_ownNumber; }
  const std::vector<int32_t>& GetDelegateList() const { return m_delegates; }
  void AddDelegate(int32_t delegatePage) { m_delegates.push_back(delegatePage); }
  // Removes the last occurrence; nothing when absent.
  void RemoveDelegate(int32_t delegatePage);

protected:
  bool SaveBody(memory::CMemoryStream& stream) override;
  bool LoadBody(memory::CMemoryStream& stream) override;
  void ResetForReuse() override;

private:
  friend class CPageTable;
  const SHeapStruct* Record();
  bool CheckIndex(int32_t index);
  int32_t MemberCode(int32_t index);
  // Every distinct delegate of the list, ascending, drops entries bound here.
  bool UnbindFromDelegates();

  CPageTable* m_table;
  int32_t m_ownNumber = -1;
  int32_t m_structIndex = -1;
  std::vector<int32_t> m_delegates;
};

}  // namespace qeb43vm
