/*
 * Implements a struct instance as a variable-list page. Its words follow the member list of a
 * struct record that the host looks up by index, and it also keeps a list of the delegate page
 * numbers holding entries bound to it. Accessors check the index against the record and the
 * member's type code before touching a word. Copying goes member by member through CopyValue,
 * after which CopyBindings moves the delegate entries over, and releasing runs the record's
 * destructor, releases the members and then unbinds every listed delegate. Saving writes the
 * delegate list, the struct's name and the raw words; loading resolves the name back to an index
 * and checks the word count against the members.
 */
#include "vm/pages/structpage.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/valueops.h"

namespace qeb43vm {

namespace {

// The delegate list holds one occurrence per bound entry, but each delegate has to be visited only
// once, so a sorted, duplicate-free copy is walked.
std::vector<int32_t> DistinctAscending(std::vector<int32_t> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return numbers;
}

using DelegateAction = std::function<bool(CDelegatePage*)>;

// Visits every delegate reachable from a value: struct members, delegate
// values, and arrays whose innermost element type is a delegate.  Structs
// inside arrays are not entered.
bool WalkDelegates(CPageTable& table, int32_t code, int32_t word, const DelegateAction& action, int32_t depth) {
  // The depth bounds recursion through nested structs and arrays. Going past the table's limit
  // fails the whole walk.
  if (depth > CPageTable::kMaxNesting)
    return false;
  switch (code) {
    case 13: {
      CStructPage* page = table.GetStructPage(word);
      if (!page)
        return false;
      const HeapVariables* members = page->GetVariables();
      if (!members)
        return true;
      const int32_t slots = page->GetWordCapacity();
      // Stops at whichever is smaller, the record's member count or the page's word capacity, so a
      // short buffer is never read past.
      for (size_t i = 0; i < members->size() && int32_t(i) < slots; ++i) {
        // Re-read the page each time: an action may run script code.
        int32_t member = 0;
        page->GetDataWord(int32_t(i), member);
        if (!WalkDelegates(table, (*members)[i].type.GetType(), member, action, depth + 1))
          return false;
      }
      return true;
    }
    case 63: {
      CDelegatePage* page = table.GetDelegatePage(word);
      // A missing delegate page fails the walk, while an unallocated array is simply treated as
      // empty.
      return page ? action(page) : false;
    }
    case 79: {
      CArrayPage* page = table.GetArrayPage(word);
      if (!page)
        return false;
      if (!page->IsAllocated())
        return true;
      const CObjType& element = page->GetElementTypeRef();
      // Only arrays whose base element code is a delegate are walked.
      if (element.GetArrayBaseCode() != 63)
        return true;
      for (int32_t i = 0; i < page->Numof(); ++i) {
        int32_t value = -1;
        // Elements sit GetWordsPerElement words apart, and the first word of each element is the
        // one passed on.
        page->GetDataWord(i * page->GetWordsPerElement(), value);
        if (!WalkDelegates(table, element.GetType(), value, action, depth + 1))
          return false;
      }
      return true;
    }
    default:
      return true;
  }
}

}  // namespace

const SHeapStruct* CStructPage::Record() {
  IPageHeapHost* host = m_table->GetHost();
  // Null when no host is set or no struct index is held: -1 after reuse, or when a loaded name was
  // not found.
  return host && m_structIndex >= 0 ? host->GetStruct(m_structIndex) : nullptr;
}

const HeapVariables* CStructPage::GetVariables() {
  const SHeapStruct* record = Record();
  return record ? &record->members : nullptr;
}

void CStructPage::RemoveDelegate(int32_t delegatePage) {
  // Searches from the end, so the last occurrence is the one removed.
  for (size_t i = m_delegates.size(); i-- > 0;) {
    if (m_delegates[i] == delegatePage) {
      m_delegates.erase(m_delegates.begin() + ptrdiff_t(i));
      return;
    }
  }
}

bool CStructPage::UnbindFromDelegates() {
  if (m_delegates.empty())
    return true;
  // Stops at the first delegate that fails to drop this struct; delegates handled before it stay
  // changed.
  for (int32_t number : DistinctAscending(m_delegates)) {
    CDelegatePage* delegate = m_table->GetDelegatePage(number);
    if (delegate && !delegate->RemoveObject(m_ownNumber))
      return false;
  }
  return true;
}

bool CStructPage::ReleaseContents() {
  const SHeapStruct* record = Record();
  if (!record)
    return false;
  // A destructor index above 0 runs that method with this page's number as the object. Any failure
  // stops the release before the members are touched.
  if (record->destructor > 0) {
    IPageHeapHost* host = m_table->GetHost();
    if (!host || !host->RunMethod(record->destructor, m_ownNumber))
      return false;
  }
  // Members are released before the delegates are unbound.
  if (!ReleaseLocals(m_data, record->members, *m_table))
    return false;
  return UnbindFromDelegates();
}

bool CStructPage::ReleaseMembers() {
  const SHeapStruct* record = Record();
  if (!record)
    return false;
  // The same steps as ReleaseContents, without running the destructor.
  return ReleaseLocals(m_data, record->members, *m_table) && UnbindFromDelegates();
}

bool CStructPage::CopyFrom(IVMStruct* other) {
  // Every IVMStruct of this machine is a struct page.
  return CopyFromPage(static_cast<CStructPage*>(other));
}

bool CStructPage::CopyFromPage(CStructPage* other) {
  const SHeapStruct* record = Record();
  // The layouts are compared through buffer sizes, one word per member.
  if (!other || !record || other->GetMemberCount() != GetMemberCount())
    return false;
  // A copy onto itself returns here, before UnbindFromDelegates could drop this struct's own
  // bindings.
  if (other == this)
    return true;
  CPageTable::CNestingGuard guard(*m_table);
  if (!guard.Entered())
    return false;
  // This struct's own bindings are dropped first; the ones it ends up with come from the source's
  // CopyBindings.
  if (!UnbindFromDelegates())
    return false;
  const int32_t slots = GetMemberCount();
  // A value of n words fills slot i and the following placeholder slots. Placeholders report no
  // words and are skipped; a value running past the slots fails the copy.
  for (size_t i = 0; i < record->members.size(); ++i) {
    const CObjType& type = record->members[i].type;
    const int32_t n = type.GetWordCount();
    if (n <= 0)
      continue;
    if (int32_t(i) + n > slots)
      return false;
    if (!CopyValue(Words() + i, other->Words() + i, type, *m_table))
      return false;
  }
  return other->CopyBindings(m_ownNumber);
}

bool CStructPage::CopyBindings(int32_t destinationPage) {
  const int32_t source = m_ownNumber;
  // Each delegate bound to the source also gets the source's entries duplicated for the
  // destination.
  for (int32_t number : DistinctAscending(m_delegates)) {
    CDelegatePage* delegate = m_table->GetDelegatePage(number);
    if (delegate && !delegate->DuplicateBindings(destinationPage, source))
      return false;
  }
  // Delegates reachable from the destination's members hold the source's entries after the member
  // copy. There the entries are duplicated to the destination and the source's ones removed.
  const bool moved = WalkDelegates(
      *m_table, 13, destinationPage,
      [&](CDelegatePage* delegate) {
        return delegate->DuplicateBindings(destinationPage, source) && delegate->RemoveObject(source);
      },
      0);
  if (!moved)
    return false;
  // Delegates reachable from the source's own members drop any entry bound to the destination.
  return WalkDelegates(
      *m_table, 13, source, [&](CDelegatePage* delegate) { return delegate->RemoveObject(destinationPage); }, 0);
}

const char* CStructPage::GetStructName() {
  const SHeapStruct* record = Record();
  return record ? record->name.c_str() : nullptr;
}

bool CStructPage::CheckIndex(int32_t index) {
  const HeapVariables* members = GetVariables();
  // Valid indexes run from 0 to the member count minus 1; anything else is reported through the
  // table.
  if (members && index >= 0 && size_t(index) < members->size())
    return true;
  m_table->Report("データ範囲外のアクセス【 CStructPage 】");
  return false;
}

// Makes no checks: callers run CheckIndex first, since GetVariables may return null.
int32_t CStructPage::MemberCode(int32_t index) { return (*GetVariables())[size_t(index)].type.GetType(); }

int32_t CStructPage::GetMemberType(int32_t index) { return CheckIndex(index) ? MemberCode(index) : -1; }

int32_t* CStructPage::GetIntPointer(int32_t index) {
  if (!CheckIndex(index))
    return nullptr;
  const int32_t code = MemberCode(index);
  // The int, bool and enum codes from the word list share the one-word form. The capacity check
  // keeps the pointer inside the buffer.
  if ((code != 10 && code != 47 && code != 92) || index >= GetWordCapacity())
    return nullptr;
  return Words() + index;
}

float* CStructPage::GetFloatPointer(int32_t index) {
  if (!CheckIndex(index))
    return nullptr;
  if (MemberCode(index) != 11 || index >= GetWordCapacity())
    return nullptr;
  // A float member's word holds the float's bit pattern.
  return reinterpret_cast<float*>(Words() + index);
}

IString* CStructPage::GetString(int32_t index) {
  if (!CheckIndex(index) || MemberCode(index) != 12 || index >= GetWordCapacity())
    return nullptr;
  // The member word is a string page number, and that page itself is returned.
  return m_table->GetStringPage(Words()[index]);
}

IVMStruct* CStructPage::GetStruct(int32_t index) {
  if (!CheckIndex(index) || MemberCode(index) != 13 || index >= GetWordCapacity())
    return nullptr;
  return m_table->GetStructPage(Words()[index]);
}

IVMArray* CStructPage::GetArray(int32_t index) {
  if (!CheckIndex(index) || MemberCode(index) != 79 || index >= GetWordCapacity())
    return nullptr;
  return m_table->GetArrayPage(Words()[index]);
}

bool CStructPage::SetInt(int32_t index, int32_t value) {
  if (!CheckIndex(index))
    return false;
  const int32_t code = MemberCode(index);
  return (code == 10 || code == 47 || code == 92) && SetDataWord(index, value);
}

bool CStructPage::SetFloat(int32_t index, float value) {
  if (!CheckIndex(index) || MemberCode(index) != 11)
    return false;
  int32_t word = 0;
  // The float's bits are stored unchanged in the int32 word.
  std::memcpy(&word, &value, 4);
  return SetDataWord(index, word);
}

bool CStructPage::SetString(int32_t index, const char* text) {
  if (!CheckIndex(index) || MemberCode(index) != 12 || index >= GetWordCapacity())
    return false;
  CStringPage* page = m_table->GetStringPage(Words()[index]);
  // The text goes into the member's existing string page; a null text stores an empty string.
  return page && page->AssignText(text ? text : "");
}

bool CStructPage::SaveBody(memory::CMemoryStream& stream) {
  const SHeapStruct* record = Record();
  if (!record)
    return false;
  // The order written here (count, numbers, name, words) is the order LoadBody reads.
  if (!stream.WriteInt(int32_t(m_delegates.size())))
    return false;
  for (int32_t number : m_delegates) {
    if (!stream.WriteInt(number))
      return false;
  }
  return stream.WriteString(record->name) && SaveDataBytes(stream);
}

bool CStructPage::LoadBody(memory::CMemoryStream& stream) {
  int32_t count = 0;
  // The count is bounded by the remaining bytes, 4 per number, before anything is reserved.
  if (!stream.ReadInt(count) || count < 0 || count > stream.Remaining() / 4)
    return false;
  m_delegates.resize(size_t(count));
  for (int32_t& number : m_delegates) {
    if (!stream.ReadInt(number))
      return false;
  }
  std::string name;
  if (!stream.ReadString(name))
    return false;
  IPageHeapHost* host = m_table->GetHost();
  // The saved name, not an index, picks the record, so an unknown name leaves -1 and fails the
  // load.
  m_structIndex = host ? host->FindTableName(EHeapNameTable::Struct, name) : -1;
  const SHeapStruct* record = Record();
  if (!record)
    return false;
  if (!LoadDataBytes(stream))
    return false;
  // Succeeds only when the buffer holds exactly one word per member of the found record.
  return record->members.size() * 4 == size_t(int32_t(m_data.Size()));
}

void CStructPage::ResetForReuse() {
  // Clears the inherited state first, then the fields this class adds.
  CVarListPage::ResetForReuse();
  m_ownNumber = -1;
  m_structIndex = -1;
  // The buffers stay allocated for the next struct made from this object.
  m_delegates.clear();
}

}  // namespace qeb43vm
