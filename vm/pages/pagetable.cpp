/*
 * Implements the page table. Pages get numbers through TakeNumber, which reuses freed numbers
 * last-in first-out before it grows the slot vector, and page objects come from per-kind idle
 * pools through TakePage before new ones are allocated. Creation functions take a page, fill its
 * fields and Place it under a number; function and struct pages then initialize their variables,
 * and the placement is undone if that fails. PageDec releases a page when its last reference goes,
 * and queues releases nested past kMaxNesting for the outermost call; ReleaseNow returns the
 * object to its pool and the number to the free list. Numbers reserved for host call frames keep
 * empty slots until a lookup materializes their page from the host's frame words.
 */
#include "vm/pages/pagetable.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/memoryreserve.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/valueops.h"
#include "vm/pages/varlistpage.h"

namespace qeb43vm {

// The reserve taken here is what the allocation failures below give up through
// ReleaseMemoryReserve.
CPageTable::CPageTable(IPageHeapHost* host) : m_host(host) { HoldMemoryReserve(); }

CPageTable::~CPageTable() = default;

void CPageTable::Report(const char* utf8Text) {
  if (m_host)
    m_host->ShowNotice(utf8Text);
}

// ---------------------------------------------------------------- numbers and objects

int32_t CPageTable::TakeNumber() {
  // A free entry is usable only when it is below the slot count and its slot is empty; any other
  // entry is dropped with a notice and the next one is tried.
  while (!m_freeNumbers.empty()) {
    const int32_t number = m_freeNumbers.back();
    m_freeNumbers.pop_back();
    if (number >= 0 && size_t(number) < m_slots.size() && !m_slots[size_t(number)])
      return number;
    Report("ページNULLチェックエラー");
  }
  // Free numbers are handed out first, so the slots only grow while that
  // many pages live at once.
  if (m_slots.size() >= size_t(m_pageLimit))
    return -1;
  // Example: with 5 slots and a free-list capacity of 4, the list reserves max(6, 8) = 8 entries
  // before slot 5 is added, so the push_back in ReleaseNow never has to grow it.
  try {
    // The free numbers keep room for every slot, so a release never has to
    // allocate to give its number back.
    if (m_freeNumbers.capacity() < m_slots.size() + 1)
      m_freeNumbers.reserve(std::max<size_t>(m_slots.size() + 1, m_freeNumbers.capacity() * 2));
    m_slots.emplace_back();
  } catch (const std::bad_alloc&) {
    // Running out of memory gives the same -1 as reaching the page limit, after the reserve is let
    // go.
    ReleaseMemoryReserve();
    return -1;
  }
  return int32_t(m_slots.size() - 1);
}

// Callers read a null page as no memory; the reserve has already been released by then.
std::unique_ptr<CPage> CPageTable::NewPage(int32_t kind) {
  try {
    return NewPageObject(kind);
  } catch (const std::bad_alloc&) {
    ReleaseMemoryReserve();
    return nullptr;
  }
}

// Kinds that work with the table get a pointer back to it, while a string page gets only the host.
// An unknown kind yields null.
std::unique_ptr<CPage> CPageTable::NewPageObject(int32_t kind) {
  switch (kind) {
    case kGlobalPage:
      return std::make_unique<CGlobalPage>(this);
    case kFuncPage:
      return std::make_unique<CFuncPage>(this);
    case kStringPage: {
      auto page = std::make_unique<CStringPage>();
      page->m_host = m_host;
      return page;
    }
    case kArrayPage:
      return std::make_unique<CArrayPage>(this);
    case kStructPage:
      return std::make_unique<CStructPage>(this);
    case kDelegatePage:
      return std::make_unique<CDelegatePage>(this);
    default:
      return nullptr;
  }
}

// The kind indexes m_idle directly, so it must lie in 0..kPageKindCount-1. The most recently
// recycled object of that kind is reused first.
std::unique_ptr<CPage> CPageTable::TakePage(int32_t kind) {
  auto& pool = m_idle[kind];
  if (pool.empty())
    return NewPage(kind);
  std::unique_ptr<CPage> page = std::move(pool.back());
  pool.pop_back();
  return page;
}

// Only array, struct and delegate pages record their own number; other kinds keep none.
void CPageTable::SetOwnNumber(CPage* page, int32_t number) {
  switch (page->GetKind()) {
    case kArrayPage:
      static_cast<CArrayPage*>(page)->m_ownNumber = number;
      break;
    case kStructPage:
      static_cast<CStructPage*>(page)->m_ownNumber = number;
      break;
    case kDelegatePage:
      static_cast<CDelegatePage*>(page)->m_ownNumber = number;
      break;
    default:
      break;
  }
}

// When no number can be had, the page object dies with the unique_ptr instead of going back to its
// pool.
int32_t CPageTable::Place(std::unique_ptr<CPage> page) {
  if (!page)
    return -1;
  const int32_t number = TakeNumber();
  if (number < 0)
    return -1;
  SetOwnNumber(page.get(), number);
  m_slots[size_t(number)] = std::move(page);
  return number;
}

// ---------------------------------------------------------------- creation

int32_t CPageTable::CreateGlobalPage() {
  // The number is stored even when it is -1, so a failed creation leaves the table with no global
  // page.
  const int32_t number = Place(TakePage(kGlobalPage));
  m_globalPage = number;
  return number;
}

// An unknown function fails before any page is taken. `call` stays valid after Place, because the
// slot owns the same object.
int32_t CPageTable::CreateFuncPage(int32_t function) {
  const SHeapFunction* record = m_host ? m_host->GetFunction(function) : nullptr;
  if (!record)
    return -1;
  std::unique_ptr<CPage> page = TakePage(kFuncPage);
  auto* call = static_cast<CFuncPage*>(page.get());
  if (!call)
    return -1;
  call->m_function = function;
  const int32_t number = Place(std::move(page));
  if (number < 0)
    return -1;
  if (!InitLocals(record->variables, call->m_data, *this)) {
    // Its slots are half made: give up what they hold, then the page itself.
    call->ReleaseContents();
    // The object is destroyed rather than pooled, and its number goes straight back to the free
    // list.
    m_slots[size_t(number)].reset();
    m_freeNumbers.push_back(number);
    return -1;
  }
  return number;
}

// TakeNumber either skips damaged free entries or grows the slots, and it leaves the slot empty,
// which is what marks the number as reserved.
int32_t CPageTable::ReserveFrameNumberSlow() {
  const int32_t number = TakeNumber();
  if (number < 0)
    return -1;
  return number;
}

// True only when frame numbers are enabled, the slot is in range and empty, and the host reports
// words for that number. The uint32_t cast puts negative numbers out of range.
bool CPageTable::IsReservedFrameNumber(int32_t number) const {
  int32_t function = -1, count = 0;
  const int32_t* words = nullptr;
  return m_frameNumbers && uint32_t(number) < m_slots.size() && !m_slots[size_t(number)] && m_host &&
         m_host->GetFrameWords(number, function, words, count);
}

CPage* CPageTable::MaterializeFrame(int32_t number) const {
  // A lookup is const to its callers; making the page a reserved number
  // stands for changes nothing they can see.
  auto* self = const_cast<CPageTable*>(this);
  // HoldsFrameNumbers is asked before GetFrameWords because it is the cheap question.
  if (!m_frameNumbers || !m_host || uint32_t(number) >= m_slots.size() || !m_host->HoldsFrameNumbers())
    return nullptr;
  int32_t function = -1;
  const int32_t* words = nullptr;
  int32_t count = 0;
  // count is in 32-bit words, and a negative count is refused.
  if (!m_host->GetFrameWords(number, function, words, count) || count < 0)
    return nullptr;
  std::unique_ptr<CPage> page = self->TakePage(kFuncPage);
  auto* call = static_cast<CFuncPage*>(page.get());
  if (!call)
    return nullptr;
  // Example: a 3-word frame resizes the data to 12 bytes and copies them in. If the resize fails,
  // the object goes back to its pool, the slot stays empty and the number stays reserved.
  if (!call->m_data.Resize(size_t(count) * 4)) {
    self->Recycle(std::move(page));
    return nullptr;
  }
  if (count > 0)
    std::memcpy(call->m_data.Data(), words, size_t(count) * 4);
  call->m_function = function;
  // Place is not used: the number is already taken, and function pages keep no own number. The
  // host is told at once so that its frame works on the page's words from then on.
  self->m_slots[size_t(number)] = std::move(page);
  m_host->OnFrameMaterialized(number, call);
  return call;
}

// Only numbers whose slot is still empty are materialized, so numbers that already have pages are
// skipped.
void CPageTable::MaterializeFrames() {
  if (!m_frameNumbers || !m_host || !m_host->HoldsFrameNumbers())
    return;
  std::vector<int32_t> numbers;
  m_host->GetFrameNumbers(numbers);
  for (const int32_t number : numbers)
    if (uint32_t(number) < m_slots.size() && !m_slots[size_t(number)])
      MaterializeFrame(number);
}

// Leaves a valid number on top of the free list and an idle object of the kind in its pool, as a
// temporary's creation and release would. The call is refused at kMaxNesting release depth,
// because a release there would be queued instead of done.
bool CPageTable::CycleTemporaryPage(int32_t kind) {
  if (kind < 0 || kind >= kPageKindCount || m_releaseDepth >= kMaxNesting)
    return false;
  if (!m_freeNumbers.empty()) {
    const int32_t number = m_freeNumbers.back();
    // A damaged top entry is left as it is, since TakeNumber would drop it with a notice and the
    // cycle would not be the plain one.
    if (number < 0 || size_t(number) >= m_slots.size() || m_slots[size_t(number)])
      return false;
  } else {
    const int32_t number = TakeNumber();
    if (number < 0)
      return false;
    // With an empty list the number is taken and pushed straight back, which grows the slots by
    // one.
    m_freeNumbers.push_back(number);
  }
  if (m_idle[kind].empty()) {
    std::unique_ptr<CPage> page = NewPage(kind);
    if (!page)
      return false;
    Recycle(std::move(page));
    // If the pool could not take the new page, the page is gone and the result is false.
    return !m_idle[kind].empty();
  }
  return true;
}

int32_t CPageTable::CreateEmptyString() { return CreateString(std::string_view()); }

int32_t CPageTable::CreateString(std::string_view text) {
  // A length of INT32_MAX or more cannot be passed on as int32_t.
  if (text.size() >= size_t(INT32_MAX))
    return -1;
  std::unique_ptr<CPage> page = TakePage(kStringPage);
  if (!page)
    return -1;
  if (!static_cast<CStringPage*>(page.get())->Reset(text.data(), int32_t(text.size()))) {
    ReleaseMemoryReserve();  // no memory for the text
    return -1;
  }
  return Place(std::move(page));
}

int32_t CPageTable::CreateArray(const CObjType& elementType) {
  std::unique_ptr<CPage> page = TakePage(kArrayPage);
  if (!page)
    return -1;
  // Copying the element type may allocate; on failure the page dies with the local unique_ptr.
  try {
    static_cast<CArrayPage*>(page.get())->SetElementType(elementType);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return Place(std::move(page));
}

// Members are initialized as locals are and no constructor runs; when that initialization fails,
// Discard releases the members without a destructor.
int32_t CPageTable::AllocStruct(int32_t structIndex) {
  if (!m_host || structIndex < 0 || structIndex >= m_host->GetStructCount())
    return -1;
  const SHeapStruct* record = m_host->GetStruct(structIndex);
  if (!record)
    return -1;
  std::unique_ptr<CPage> page = TakePage(kStructPage);
  auto* instance = static_cast<CStructPage*>(page.get());
  if (!instance)
    return -1;
  instance->m_structIndex = structIndex;
  const int32_t number = Place(std::move(page));
  if (number < 0)
    return -1;
  if (!InitLocals(record->members, instance->m_data, *this)) {
    Discard(number);
    return -1;
  }
  return number;
}

int32_t CPageTable::CreateStruct(int32_t structIndex, bool runConstructor) {
  // A struct type that contains itself would otherwise be made for ever.
  CNestingGuard guard(*this);
  // Entered turns false once guards nest past kMaxNesting; the guard's destructor restores the
  // count on every return.
  if (!guard.Entered())
    return -1;
  const int32_t number = AllocStruct(structIndex);
  if (number < 0)
    return -1;
  const SHeapStruct* record = m_host->GetStruct(structIndex);
  // Constructor numbers below 1 mean there is none. When the constructor fails, the page is
  // discarded and no destructor runs.
  if (runConstructor && record->constructor > 0) {
    if (!m_host->RunMethod(record->constructor, number)) {
      Discard(number);
      return -1;
    }
    return number;
  }
  // Each member's value is built in a local buffer of up to 8 words, all -1 at first. A member
  // wider than 8 words, or one that would not fit in the page's words, fails the whole creation.
  for (size_t i = 0; i < record->members.size(); ++i) {
    CStructPage* instance = GetStructPage(number);
    const int32_t n = record->members[i].type.GetWordCount();
    if (!instance || (n > 0 && i + size_t(n) > size_t(instance->GetWordCapacity()))) {
      Discard(number);
      return -1;
    }
    int32_t value[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    if (n > 8 || !InitValue(value, record->members[i].type, *this, false)) {
      Discard(number);
      return -1;
    }
    // Made aside, stored afterwards: making a member may grow the table.
    instance = GetStructPage(number);
    for (int32_t k = 0; k < n; ++k)
      instance->SetDataWord(int32_t(i) + k, value[k]);
  }
  return number;
}

int32_t CPageTable::CreateDelegate() { return Place(TakePage(kDelegatePage)); }

// Struct pages are taken down by hand so that only their members are released. Every other kind
// goes through PageDec, which releases the page when its reference was the only one.
void CPageTable::Discard(int32_t number) {
  CPage* page = GetPage(number);
  if (!page)
    return;
  if (page->GetKind() == kStructPage) {
    // While the flag is set, references dropped as the members go only count down, so the page is
    // never released a second time.
    page->m_releasing = true;
    static_cast<CStructPage*>(page)->ReleaseMembers();
    std::unique_ptr<CPage> held = std::move(m_slots[size_t(number)]);
    held->ResetForReuse();
    Recycle(std::move(held));
    m_freeNumbers.push_back(number);
    return;
  }
  PageDec(number);
}

// Makes a new page of the same kind with equal contents. Global and function pages cannot be
// copied and give -1.
int32_t CPageTable::CopyPage(int32_t number) {
  CPage* source = GetPage(number);
  if (!source)
    return -1;
  switch (source->GetKind()) {
    case kStringPage: {
      auto* text = static_cast<CStringPage*>(source);
      return CreateString(std::string_view(text->Text(), size_t(text->TextLength())));
    }
    case kArrayPage: {
      const CObjType element = static_cast<CArrayPage*>(source)->GetElementTypeRef();
      const int32_t copy = CreateArray(element);
      if (copy < 0)
        return -1;
      CArrayPage* from = GetArrayPage(number);
      // Only an allocated source has contents to copy; a failed copy drops the new array through
      // PageDec.
      if (from->IsAllocated() && !GetArrayPage(copy)->CopyFrom(from)) {
        PageDec(copy);
        return -1;
      }
      return copy;
    }
    case kStructPage: {
      // The copy skips the constructor, and CopyFromPage then fills it from the source; on failure
      // Discard makes sure no destructor runs.
      const int32_t copy = CreateStruct(static_cast<CStructPage*>(source)->GetStructIndex(), false);
      if (copy < 0)
        return -1;
      if (!GetStructPage(copy)->CopyFromPage(GetStructPage(number))) {
        Discard(copy);
        return -1;
      }
      return copy;
    }
    case kDelegatePage: {
      const int32_t copy = CreateDelegate();
      if (copy < 0)
        return -1;
      CDelegatePage* to = GetDelegatePage(copy);
      // The new delegate is cleared before the source's entries are appended.
      to->Clear();
      if (!to->AppendAll(GetDelegatePage(number))) {
        PageDec(copy);
        return -1;
      }
      return copy;
    }
    default:
      return -1;
  }
}

// ---------------------------------------------------------------- counting

bool CPageTable::PageInc(int32_t number) {
  // A reserved frame number is materialized by the lookup before its count rises; negative or
  // unknown numbers fail.
  CPage* page = GetPage(number);
  if (!page)
    return false;
  ++page->m_refCount;
  return true;
}

// Example: a count of 3 drops to 2 and the page stays. A count of 1 marks the page releasing, sets
// it to 0, and either releases it now or, at depth 200 or more, queues it.
bool CPageTable::PageDec(int32_t number) {
  CPage* page = GetPage(number);
  if (!page)
    return false;
  // While a page is being released (its count already spent) a reference
  // taken and dropped by its destructor or its own bookkeeping only counts.
  if (page->m_releasing || page->m_refCount != 1) {
    --page->m_refCount;
    return true;
  }
  page->m_releasing = true;
  page->m_refCount = 0;
  if (m_releaseDepth >= kMaxNesting) {
    // Deep chains finish in the outermost release instead of recursing.
    m_pendingRelease.push_back(number);
    return true;
  }
  ++m_releaseDepth;
  ReleaseNow(number);
  // Only the outermost release drains the queue, so queued pages are released at depth 1 and
  // whatever they trigger nests afresh from there.
  if (m_releaseDepth == 1) {
    while (!m_pendingRelease.empty()) {
      const int32_t next = m_pendingRelease.back();
      m_pendingRelease.pop_back();
      ReleaseNow(next);
    }
  }
  --m_releaseDepth;
  return true;
}

// The object is pooled and its number freed only after its contents are released, and only if its
// slot still holds that same object.
void CPageTable::ReleaseNow(int32_t number) {
  CPage* page = GetPage(number);
  if (!page)
    return;
  page->ReleaseContents();
  // The release may have cleared the table (a resume): the page is then gone.
  if (GetPage(number) != page)
    return;
  std::unique_ptr<CPage> held = std::move(m_slots[size_t(number)]);
  held->ResetForReuse();
  Recycle(std::move(held));
  m_freeNumbers.push_back(number);  // room was kept when the slot was made
}

void CPageTable::Recycle(std::unique_ptr<CPage> page) {
  try {
    m_idle[page->GetKind()].push_back(std::move(page));
  } catch (const std::bad_alloc&) {
    // No room in the pool: the page object goes instead of waiting there.
  }
}

// ---------------------------------------------------------------- lookups

bool CPageTable::IsVarListPage(int32_t number) const { return GetVarListPage(number) != nullptr; }

bool CPageTable::IsArrayPage(int32_t number) const { return GetArrayPage(number) != nullptr; }

namespace {
// Casts only when the page has the given kind, otherwise gives null; the typed lookups below all
// use it.
template <class T>
T* PageOfKind(CPage* page, int32_t kind) {
  return page && page->GetKind() == kind ? static_cast<T*>(page) : nullptr;
}
}  // namespace

CGlobalPage* CPageTable::GetGlobalPage(int32_t n) const { return PageOfKind<CGlobalPage>(GetPage(n), kGlobalPage); }
CStringPage* CPageTable::GetStringPage(int32_t n) const { return PageOfKind<CStringPage>(GetPage(n), kStringPage); }
CArrayPage* CPageTable::GetArrayPage(int32_t n) const { return PageOfKind<CArrayPage>(GetPage(n), kArrayPage); }
CStructPage* CPageTable::GetStructPage(int32_t n) const { return PageOfKind<CStructPage>(GetPage(n), kStructPage); }
CDelegatePage* CPageTable::GetDelegatePage(int32_t n) const {
  return PageOfKind<CDelegatePage>(GetPage(n), kDelegatePage);
}

// Only global, function, array and struct pages have slots; the page's own data-word check decides
// whether the slot is in range.
bool CPageTable::GetPageSlot(int32_t number, int32_t slot, int32_t& value) const {
  CVarListPage* page = GetVarListPage(number);
  return page && page->GetDataWord(slot, value);
}

bool CPageTable::SetPageSlot(int32_t number, int32_t slot, int32_t value) {
  CVarListPage* page = GetVarListPage(number);
  return page && page->SetDataWord(slot, value);
}

// Gives the size of the page's variable list, or the element count for an array. A function page
// with no list counts as 0, any other page without a list as -1, and strings and delegates as -1.
int32_t CPageTable::GetVariableCount(int32_t number) const {
  CPage* page = GetPage(number);
  if (!page)
    return -1;
  switch (page->GetKind()) {
    case kGlobalPage:
    case kFuncPage:
    case kStructPage: {
      const HeapVariables* variables = static_cast<CVarListPage*>(page)->GetVariables();
      if (!variables)
        return page->GetKind() == kFuncPage ? 0 : -1;
      return int32_t(variables->size());
    }
    case kArrayPage:
      return static_cast<CArrayPage*>(page)->Numof();
    default:
      return -1;
  }
}

// Each number reported by the host's frames counts once, and so does each filled slot.
int32_t CPageTable::CountPages() const {
  int32_t count = 0;
  if (m_frameNumbers && m_host && m_host->HoldsFrameNumbers()) {
    std::vector<int32_t> numbers;
    m_host->GetFrameNumbers(numbers);
    count = int32_t(numbers.size());
  }
  for (const auto& page : m_slots)
    count += page ? 1 : 0;
  return count;
}

// Frames are materialized first so that their words are counted as page data.
int64_t CPageTable::TotalDataSize() {
  MaterializeFrames();
  int64_t total = 0;
  for (const auto& page : m_slots) {
    if (page)
      total += page->GetDataSize();
  }
  return total;
}

int32_t CPageTable::GetIdleCount(int32_t kind) const {
  return kind >= 0 && kind < kPageKindCount ? int32_t(m_idle[kind].size()) : 0;
}

// Every empty slot not held by a host frame becomes free, in ascending order, so the highest free
// number is handed out next.
void CPageTable::RebuildFreeNumbers() {
  m_freeNumbers.clear();
  for (size_t i = 0; i < m_slots.size(); ++i) {
    if (!m_slots[i] && !IsReservedFrameNumber(int32_t(i)))
      m_freeNumbers.push_back(int32_t(i));
  }
}

void CPageTable::Clear() {
  // Frames that hold numbers get their pages first, which then go with the
  // rest: no frame is left holding a number the table forgot.
  MaterializeFrames();
  // Pages in the slots and in the pools are destroyed without ReleaseContents, so reference counts
  // are not touched.
  m_slots.clear();
  m_freeNumbers.clear();
  m_pendingRelease.clear();
  for (auto& pool : m_idle)
    pool.clear();
}

// ---------------------------------------------------------------- heap block

bool CPageTable::Save(memory::CMemoryStream& stream) {
  // The saved heap holds every frame's page, as it always did.
  MaterializeFrames();
  // Layout: the global page number, the slot count, then one record per slot, which is -1 for an
  // empty slot and otherwise the page's own save.
  if (!stream.WriteInt(m_globalPage) || !stream.WriteInt(int32_t(m_slots.size())))
    return false;
  for (const auto& page : m_slots) {
    if (!page) {
      if (!stream.WriteInt(-1))
        return false;
      continue;
    }
    if (!page->Save(stream))
      return false;
  }
  return true;
}

// The heap is cleared whether or not the header reads, so a failed header leaves an empty heap
// with no global page.
bool CPageTable::Load(memory::CMemoryStream& stream) {
  int32_t globalPage = -1;
  int32_t count = 0;
  const bool header = stream.ReadInt(globalPage) && stream.ReadInt(count);
  Clear();
  m_globalPage = header ? globalPage : -1;
  if (!header)
    return false;
  // A count of zero or less loads an empty heap that keeps the global page number as read.
  if (count < 1)
    return true;
  // Every record takes at least its 4-byte kind: a larger count is damage.
  if (count > stream.Remaining() / 4) {
    m_globalPage = -1;
    return false;
  }
  try {
    m_slots.reserve(size_t(count));
    m_freeNumbers.reserve(size_t(count));
  } catch (const std::bad_alloc&) {
    m_globalPage = -1;
    return false;
  }
  // A count above the page limit is refused just as damage is.
  if (count > m_pageLimit) {
    m_globalPage = -1;
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t kind = 0;
    bool ok = stream.ReadInt(kind) && kind >= -1 && kind < kPageKindCount;
    // An empty record becomes an empty slot, and its number goes on the free list in ascending
    // order.
    if (ok && kind == -1) {
      m_slots.emplace_back();
      m_freeNumbers.push_back(i);
      continue;
    }
    // Kind -1 was handled above, so by here the kind indexes within range; a null page means there
    // was no memory.
    std::unique_ptr<CPage> page = ok ? NewPage(kind) : nullptr;
    ok = ok && page;
    if (ok) {
      SetOwnNumber(page.get(), i);
      // The table owns the page while it reads, so nothing leaks on failure.
      m_slots.push_back(std::move(page));
      ok = m_slots.back()->Load(stream);
    }
    if (!ok) {
      // Nothing of a damaged block stays reachable.
      Clear();
      m_globalPage = -1;
      return false;
    }
  }
  return true;
}

}  // namespace qeb43vm
