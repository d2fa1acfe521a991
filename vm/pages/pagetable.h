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
  // Numbers of call frames that hold their words outside the heap.  A
  // reserved number is taken exactly as a new page's number would be, and
  // given back exactly as a released page's (so it is never on the free
  // list while reserved); meanwhile it counts as a function page with one
  // reference.  The first lookup that reaches it by number (any GetPage, a
  // count, a copy, a save) makes that page from the frame's words through
  // the host (IPageHeapHost::GetFrameWords), so nothing can tell a reserved
  // number from the page it stands for.  -1 when no number can be had.
  int32_t ReserveFrameNumber() {
    // The common case, a plain free number at hand, stays inline.
    if (!m_freeNumbers.empty()) {
      const int32_t number = m_freeNumbers.back();
      if (uint32_t(number) < m_slots.size() && !m_slots[size_t(number)]) {
        m_freeNumbers.pop_back();
        return number;
      }
    }
    return ReserveFrameNumberSlow();
  }
  // Gives a reserved number back as the release of its page would.  Only
  // for a number the host still holds without its page.
  void ReleaseFrameNumber(int32_t number) { m_freeNumbers.push_back(number); }
  // True when a frame of the host holds the number without its page.
  bool IsReservedFrameNumber(int32_t number) const;
  // Makes the page of every reserved number.
  void MaterializeFrames();
  // Only the table of the running machine holds frame numbers: the host's
  // frames are asked about only by a table it enabled (a scratch table
  // over the same host never is).
  void EnableFrameNumbers() { m_frameNumbers = true; }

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
  bool IsPage(int32_t number) const { return GetPage(number) != nullptr; }
  bool IsVarListPage(int32_t number) const;
  bool IsArrayPage(int32_t number) const;
  CPage* GetPage(int32_t number) const {
    if (uint32_t(number) >= m_slots.size())
      return nullptr;
    CPage* page = m_slots[size_t(number)].get();
    if (page || !m_frameNumbers)
      return page;
    return MaterializeFrame(number);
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

  // Reserved frame numbers count as the pages they stand for.
  int32_t CountPages() const;
  int64_t TotalDataSize();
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
  int32_t ReserveFrameNumberSlow();
  // The page of reserved number `number`, made now; null for a number that
  // is not reserved or whose frame the host does not know.
  CPage* MaterializeFrame(int32_t number) const;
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
  bool m_frameNumbers = false;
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
