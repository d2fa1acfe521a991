// Delegate pages: an ordered list of callable entries (object, function,
// captured page), called one after another in list order.
//
// Invariants kept by every operation:
//   - no two entries have the same object and function;
//   - every captured page other than -1 holds one counted reference for each
//     entry that names it;
//   - for every entry whose object is a struct page, that struct's delegate
//     list holds this delegate's number once for that entry.
// While the machine calls the entries, erasures keep the cursor and the end
// consistent, so an entry that removes itself or an earlier one causes no
// skip; entries added during the calls lie beyond the end of that pass.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/pages/page.h"
#include "vm/pages/vminterfaces.h"

namespace qeb43vm {

struct SDelegateEntry {
  int32_t object = -1;
  int32_t function = 0;
  int32_t captured = -1;
};

class CDelegatePage final : public CPage, public IVMDelegate {
public:
  static constexpr int32_t kEntryBytes = 12;

  explicit CDelegatePage(CPageTable* table) : CPage(kDelegatePage), m_table(table) {}

  // IVMDelegate
  bool Clear() override;
  bool Set(int32_t object, int32_t function) override;
  bool Add(int32_t object, int32_t function) override;
  bool Erase(int32_t object, int32_t function) override;
  int32_t Numof() override { return int32_t(m_data.Size()) / kEntryBytes; }
  int32_t GetObject(int32_t index) override;
  int32_t GetFunction(int32_t index) override;
  bool Exist(int32_t object, int32_t function) override;
  void GetFunctionNames(IString* names) override;

  bool AddEntry(int32_t object, int32_t function, int32_t captured);
  bool AppendAll(CDelegatePage* source);
  bool EraseAll(CDelegatePage* source);
  bool DuplicateBindings(int32_t newObject, int32_t oldObject);
  bool RemoveObject(int32_t object);

  // Starts a call pass over the entries present now.
  void BeginCall();
  bool NextEntry(SDelegateEntry& entry);
  int32_t GetCursor() const { return m_cursor; }
  int32_t GetEnd() const { return m_end; }
  void SetCursor(int32_t cursor, int32_t end) {
    m_cursor = cursor;
    m_end = end;
  }

  // Raw entry access, without any counting; false for an index out of range.
  bool GetEntry(int32_t index, SDelegateEntry& entry);
  int32_t GetCaptured(int32_t index);
  bool SetEntry(int32_t index, int32_t object, int32_t function, int32_t captured);

  int32_t GetOwnPageNumber() const { return m_ownNumber; }

  bool ReleaseContents() override { return Clear(); }

protected:
  bool SaveBody(memory::CMemoryStream& stream) override;
  bool LoadBody(memory::CMemoryStream& stream) override;
  void ResetForReuse() override;

private:
  friend class CPageTable;

  std::vector<SDelegateEntry> Entries();
  int32_t Find(int32_t object, int32_t function);
  bool RemoveAt(int32_t index);
  // Keeps this page alive while erasures may release other pages.
  void HoldSelf();
  void DropSelf();

  CPageTable* m_table;
  int32_t m_ownNumber = -1;
  int32_t m_cursor = 0;
  int32_t m_end = 0;
};

}  // namespace qeb43vm
