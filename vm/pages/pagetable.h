// The page table: maps page numbers to pages, hands out and takes back
// numbers, counts references, releases pages whose last reference goes,
// keeps released page objects for reuse, copies pages, and writes and reads
// the whole heap as one block of the resume state.
//
// Numbers are 32-bit; -1 means no page.  A number is valid when it lies
// below the number of slots and its slot holds a page.  Freed numbers are
// handed out again last-in first-out, and released page objects wait in one
// idle pool per kind, so a call, a temporary string or a struct costs no new
// page object once one of its kind has been released.  Only the thread that
// runs the machine touches the table.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "vm/pages/page.h"
#include "vm/pages/pageheaphost.h"
#include "vm/pages/varlistpage.h"

namespace qeb43vm {

class CArrayPage;
class CDelegatePage;
class CFuncPage;
class CGlobalPage;
class CStringPage;
class CStructPage;
class CVarListPage;

class CPageTable {
public:
  // Releases and copies nested deeper than this are refused (copies) or
  // finished iteratively (releases), so no chain of pages can exhaust the
  // native stack.
  static constexpr int32_t kMaxNesting = 200;
  // At most this many pages live at once (page numbers in use); a creation
  // beyond it fails as one without memory does, and the machine reports it.
  static constexpr int32_t kMaxLivePages = 1 << 24;

  explicit CPageTable(IPageHeapHost* host);
  CPageTable(const CPageTable&) = delete;
  CPageTable& operator=(const CPageTable&) = delete;
  // Destroys every page without releasing its contents.
  ~CPageTable();

  IPageHeapHost* GetHost() const { return m_host; }
  // A user notice from the heap (IPageHeapHost::ShowNotice).
  void Report(const char* utf8Text);

  int32_t CreateGlobalPage();
  int32_t CreateFuncPage(int32_t function);
  // The page of a call of a function whose slots all hold plain values,
  // its slots set to the `count` words of `fresh` (what InitLocals makes for
  // that function).  The same as CreateFuncPage for such a function without
  // walking its variables.  -1 when no number or memory can be had.
  int32_t CreateFuncPageFrom(int32_t function, const int32_t* fresh, int32_t count, CFuncPage*& page) {
    // The common case, an idle page and a free number at hand, stays inline.
    std::vector<std::unique_ptr<CPage>>& pool = m_idle[kFuncPage];
    if (!pool.empty() && !m_freeNumbers.empty() && count >= 0) {
      const int32_t number = m_freeNumbers.back();
      CPage* idle = pool.back().get();
      if (uint32_t(number) < m_slots.size() && !m_slots[size_t(number)] &&
          size_t(count) * 4 < idle->m_data.Allocated()) {
        m_freeNumbers.pop_back();
        m_slots[size_t(number)] = std::move(pool.back());
        pool.pop_back();
        auto* call = static_cast<CFuncPage*>(idle);
        call->m_function = function;
        if (call->m_data.Size() != size_t(count) * 4)
          call->m_data.Resize(size_t(count) * 4);
        int32_t* words = call->Words();
        for (int32_t i = 0; i < count; ++i)
          words[i] = fresh[i];
        page = call;
        return number;
      }
    }
    return CreateFuncPageFromSlow(function, fresh, count, page);
  }
  // What creating a temporary page of the kind and releasing it again does
  // to the table (a number taken and given back, an idle page object of
  // the kind), for code that needs no such page.  False, with nothing done,
  // when the temporary's number or release would not be the plain ones
  // (a damaged free list, releases nested too deep, no numbers left).
  bool CycleTemporaryPage(int32_t kind);
  int32_t CreateEmptyString();
  int32_t CreateString(std::string_view text);
  int32_t CreateArray(const CObjType& elementType);
  int32_t AllocStruct(int32_t structIndex);
  int32_t CreateStruct(int32_t structIndex, bool runConstructor);
  int32_t CreateDelegate();
  int32_t CopyPage(int32_t number);

  bool PageInc(int32_t number);
  bool PageDec(int32_t number);
  // PageDec of the last reference to function page `number` (`page`), whose
  // slots hold no references, so releasing its contents does nothing: the
  // page goes straight back to the idle pool.  False, with nothing done,
  // when that does not hold (the count is above 1, the page is not that
  // number's, releases are nested too deep): the caller then uses PageDec.
  bool ReleasePlainFuncPage(int32_t number, CFuncPage* page) {
    if (!page || GetPage(number) != page || page->m_releasing || page->m_refCount != 1 || m_releaseDepth >= kMaxNesting)
      return false;
    // What ResetForReuse does for a function page, without the calls; the
    // slots keep their size until the page is taken again, which sizes them.
    if (page->m_memoryInterface)
      page->m_memoryInterface.reset();
    page->m_function = -1;
    page->m_objectPage = -1;
    page->m_parentPage = -1;
    m_idle[kFuncPage].push_back(std::move(m_slots[size_t(number)]));
    m_freeNumbers.push_back(number);
    return true;
  }

  bool IsPage(int32_t number) const { return GetPage(number) != nullptr; }
  bool IsVarListPage(int32_t number) const;
  bool IsArrayPage(int32_t number) const;
  CPage* GetPage(int32_t number) const {
    return uint32_t(number) < m_slots.size() ? m_slots[size_t(number)].get() : nullptr;
  }
  CVarListPage* GetVarListPage(int32_t number) const {
    CPage* page = GetPage(number);
    if (!page)
      return nullptr;
    const int32_t kind = page->GetKind();
    return kind == kGlobalPage || kind == kFuncPage || kind == kArrayPage || kind == kStructPage
               ? static_cast<CVarListPage*>(page)
               : nullptr;
  }
  CGlobalPage* GetGlobalPage(int32_t number) const;
  CFuncPage* GetFuncPage(int32_t number) const {
    CPage* page = GetPage(number);
    return page && page->GetKind() == kFuncPage ? static_cast<CFuncPage*>(page) : nullptr;
  }
  CStringPage* GetStringPage(int32_t number) const;
  CArrayPage* GetArrayPage(int32_t number) const;
  CStructPage* GetStructPage(int32_t number) const;
  CDelegatePage* GetDelegatePage(int32_t number) const;

  bool GetPageSlot(int32_t number, int32_t slot, int32_t& value) const;
  bool SetPageSlot(int32_t number, int32_t slot, int32_t value);
  int32_t GetVariableCount(int32_t number) const;

  int32_t GetGlobalPageNumber() const { return m_globalPage; }
  void SetGlobalPageNumber(int32_t number) { m_globalPage = number; }

  int32_t CountPages() const;
  int64_t TotalDataSize() const;
  int32_t GetSlotCount() const { return int32_t(m_slots.size()); }
  // Free numbers, the next one to be handed out last.
  const std::vector<int32_t>& GetFreeNumbers() const { return m_freeNumbers; }
  int32_t GetIdleCount(int32_t kind) const;
  // A lower limit than kMaxLivePages (tests).
  void SetPageLimit(int32_t limit) { m_pageLimit = std::clamp(limit, 0, kMaxLivePages); }
  void RebuildFreeNumbers();
  void Clear();

  bool Save(memory::CMemoryStream& stream);
  // Replaces the whole heap.  On failure the heap is left empty: no page of
  // a damaged block stays reachable.
  bool Load(memory::CMemoryStream& stream);

  // Bounds the nesting of copies and walks that follow page numbers.
  class CNestingGuard {
  public:
    explicit CNestingGuard(CPageTable& table) : m_table(table) { ++m_table.m_nesting; }
    ~CNestingGuard() { --m_table.m_nesting; }
    bool Entered() const { return m_table.m_nesting <= kMaxNesting; }

  private:
    CPageTable& m_table;
  };

private:
  int32_t CreateFuncPageFromSlow(int32_t function, const int32_t* fresh, int32_t count, CFuncPage*& page);
  int32_t TakeNumber();
  std::unique_ptr<CPage> TakePage(int32_t kind);
  // Null when there is no memory for it.
  std::unique_ptr<CPage> NewPage(int32_t kind);
  std::unique_ptr<CPage> NewPageObject(int32_t kind);
  // Into the idle pool of its kind (or gone, when the pool cannot grow).
  void Recycle(std::unique_ptr<CPage> page);
  int32_t Place(std::unique_ptr<CPage> page);
  void SetOwnNumber(CPage* page, int32_t number);
  void ReleaseNow(int32_t number);
  // Gives up a page whose making failed: its members go, no destructor runs.
  void Discard(int32_t number);

  IPageHeapHost* m_host;
  std::vector<std::unique_ptr<CPage>> m_slots;
  int32_t m_globalPage = -1;
  std::vector<int32_t> m_freeNumbers;
  std::vector<std::unique_ptr<CPage>> m_idle[kPageKindCount];
  int32_t m_releaseDepth = 0;
  std::vector<int32_t> m_pendingRelease;
  int32_t m_nesting = 0;
  int32_t m_pageLimit = kMaxLivePages;
};

}  // namespace qeb43vm
