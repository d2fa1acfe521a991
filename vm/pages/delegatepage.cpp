/*
 * Keeps delegate entries as packed 12-byte records (object, function, captured) in the page's byte
 * buffer, so the entry count is the buffer size divided by 12. Every change goes through AddEntry,
 * RemoveAt or Clear, which keep the counted reference on each captured page and register or
 * unregister this delegate with the target struct page. Erase, Clear, EraseAll and RemoveObject
 * hold this page alive while references are released. A call pass runs from BeginCall through
 * NextEntry on m_cursor and m_end, which RemoveAt shifts so removals do not skip entries. Saving
 * writes function signatures instead of numbers, and loading resolves them through the host.
 */
#include "vm/pages/delegatepage.h"

#include <cstring>
#include <string>

#include "base/istring.h"

#include "vm/pages/pagetable.h"
#include "vm/pages/structpage.h"

namespace qeb43vm {

// Gives a snapshot that stays valid while the page itself changes; the bytes are copied straight
// into SDelegateEntry records of three int32 fields.
std::vector<SDelegateEntry> CDelegatePage::Entries() {
  std::vector<SDelegateEntry> entries(static_cast<size_t>(Numof()));
  if (!entries.empty())
    std::memcpy(entries.data(), m_data.Data(), entries.size() * kEntryBytes);
  return entries;
}

bool CDelegatePage::GetEntry(int32_t index, SDelegateEntry& entry) {
  if (index < 0 || index >= Numof())
    return false;
  // Records are read by byte offset: index 2 reads bytes 24 to 35.
  std::memcpy(&entry, m_data.Data() + size_t(index) * kEntryBytes, kEntryBytes);
  return true;
}

bool CDelegatePage::SetEntry(int32_t index, int32_t object, int32_t function, int32_t captured) {
  if (index < 0 || index >= Numof())
    return false;
  const SDelegateEntry entry{object, function, captured};
  std::memcpy(m_data.Data() + size_t(index) * kEntryBytes, &entry, kEntryBytes);
  return true;
}

int32_t CDelegatePage::GetObject(int32_t index) {
  SDelegateEntry entry;
  // -1 for an index out of range, the same as an unset entry's object.
  return GetEntry(index, entry) ? entry.object : -1;
}

int32_t CDelegatePage::GetFunction(int32_t index) {
  SDelegateEntry entry;
  return GetEntry(index, entry) ? entry.function : -1;
}

int32_t CDelegatePage::GetCaptured(int32_t index) {
  SDelegateEntry entry;
  return GetEntry(index, entry) ? entry.captured : -1;
}

// Linear scan that returns the first match; there is at most one, because no two entries share an
// object and function.
int32_t CDelegatePage::Find(int32_t object, int32_t function) {
  const int32_t n = Numof();
  SDelegateEntry entry;
  for (int32_t i = 0; i < n; ++i) {
    // This cannot fail here: i stays below n, and nothing changes the list during the scan.
    GetEntry(i, entry);
    if (entry.object == object && entry.function == function)
      return i;
  }
  return -1;
}

bool CDelegatePage::Exist(int32_t object, int32_t function) { return Find(object, function) >= 0; }

void CDelegatePage::HoldSelf() {
  if (m_ownNumber >= 0)
    m_table->PageInc(m_ownNumber);
}

void CDelegatePage::DropSelf() {
  if (m_ownNumber >= 0)
    m_table->PageDec(m_ownNumber);
}

bool CDelegatePage::RemoveAt(int32_t index) {
  SDelegateEntry entry;
  if (!GetEntry(index, entry))
    return false;
  // The next entry to call sits at m_cursor. If the cursor is 3 and index 1 is removed, everything
  // shifts down one slot and the cursor becomes 2, so the entry that was at 3 is still called
  // next.
  if (index < m_cursor)
    --m_cursor;
  --m_end;
  // The entry leaves the list before its references go: dropping them may
  // run script code that looks at this delegate.
  const int32_t n = Numof();
  uint8_t* base = m_data.Data();
  // Closes the gap by moving the n - index - 1 later records down: with n = 5 and index 1, three
  // records move.
  std::memmove(base + size_t(index) * kEntryBytes, base + size_t(index + 1) * kEntryBytes,
               size_t(n - index - 1) * kEntryBytes);
  m_data.Resize((n - 1) * kEntryBytes);
  // The entry's struct registration and its captured-page count are released only after it has
  // left the list.
  if (CStructPage* target = m_table->GetStructPage(entry.object))
    target->RemoveDelegate(m_ownNumber);
  if (entry.captured != -1)
    m_table->PageDec(entry.captured);
  return true;
}

bool CDelegatePage::Erase(int32_t object, int32_t function) {
  // RemoveAt may release pages; holding this one keeps it from being freed partway through.
  HoldSelf();
  const int32_t index = Find(object, function);
  // A pair that is not present counts as success.
  const bool ok = index < 0 || RemoveAt(index);
  DropSelf();
  return ok;
}

bool CDelegatePage::Clear() {
  HoldSelf();
  // The list is emptied before any reference is released, so code run by those releases sees an
  // empty delegate.
  const std::vector<SDelegateEntry> entries = Entries();
  m_data.Resize(0);
  m_cursor = 0;
  m_end = 0;
  for (const SDelegateEntry& entry : entries) {
    if (CStructPage* target = m_table->GetStructPage(entry.object))
      target->RemoveDelegate(m_ownNumber);
    if (entry.captured != -1)
      m_table->PageDec(entry.captured);
  }
  DropSelf();
  return true;
}

bool CDelegatePage::AddEntry(int32_t object, int32_t function, int32_t captured) {
  // New references are taken before Erase drops an old entry with the same pair. When that entry
  // names the same captured page or struct, the counts therefore never reach zero in between.
  if (CStructPage* target = m_table->GetStructPage(object))
    target->AddDelegate(m_ownNumber);
  if (captured != -1)
    m_table->PageInc(captured);
  if (!Erase(object, function))
    return false;
  const int32_t n = Numof();
  // Refuses growth whose (n + 1) * 12 bytes would not fit in int32.
  if (n >= INT32_MAX / kEntryBytes - 1 || !m_data.Resize((n + 1) * kEntryBytes))
    return false;
  return SetEntry(n, object, function, captured);
}

bool CDelegatePage::Set(int32_t object, int32_t function) {
  // Replaces every entry with the single new one.
  Clear();
  return Add(object, function);
}

bool CDelegatePage::Add(int32_t object, int32_t function) {
  // Function numbers below 1 mean no function; this succeeds without adding anything.
  if (function < 1)
    return true;
  int32_t captured = -1;
  IPageHeapHost* host = m_table->GetHost();
  const SHeapFunction* record = host ? host->GetFunction(function) : nullptr;
  // For a nested function, the host's current local page is recorded as the captured page, and
  // AddEntry takes a counted reference on it.
  if (record && record->nested)
    captured = host->GetCurrentLocalPage();
  return AddEntry(object, function, captured);
}

bool CDelegatePage::EraseAll(CDelegatePage* source) {
  if (!source)
    return false;
  // The source is copied before anything is erased, so the source may be this same page.
  const std::vector<SDelegateEntry> entries = source->Entries();
  HoldSelf();
  bool ok = true;
  for (const SDelegateEntry& entry : entries) {
    if (!Erase(entry.object, entry.function)) {
      ok = false;
      break;
    }
  }
  DropSelf();
  return ok;
}

bool CDelegatePage::AppendAll(CDelegatePage* source) {
  if (!source)
    return false;
  const std::vector<SDelegateEntry> entries = source->Entries();
  if (entries.empty())
    return true;
  for (const SDelegateEntry& entry : entries) {
    // The records are appended byte for byte rather than through AddEntry, so every reference they
    // need is taken here first. EraseAll then removes any existing copies of the same pairs, which
    // keeps the pairs unique.
    if (CStructPage* target = m_table->GetStructPage(entry.object))
      target->AddDelegate(m_ownNumber);
    if (entry.captured != -1)
      m_table->PageInc(entry.captured);
  }
  if (!EraseAll(source))
    return false;
  const int32_t n = Numof();
  // Computed in 64 bits so that the byte size can be checked against INT32_MAX without overflow.
  const int64_t total = int64_t(n) + int64_t(entries.size());
  if (total * kEntryBytes > INT32_MAX || !m_data.Resize(int32_t(total * kEntryBytes)))
    return false;
  std::memcpy(m_data.Data() + size_t(n) * kEntryBytes, entries.data(), entries.size() * kEntryBytes);
  return true;
}

bool CDelegatePage::DuplicateBindings(int32_t newObject, int32_t oldObject) {
  const int32_t n = Numof();
  // n is fixed at the start, so entries appended by AddEntry are not visited again. The second
  // bound stops the loop if AddEntry's Erase has shortened the list.
  for (int32_t i = 0; i < n && i < Numof(); ++i) {
    SDelegateEntry entry;
    GetEntry(i, entry);
    if (entry.object != oldObject)
      continue;
    if (!AddEntry(newObject, entry.function, entry.captured))
      return false;
  }
  return true;
}

bool CDelegatePage::RemoveObject(int32_t object) {
  HoldSelf();
  bool ok = true;
  // Walks backwards so that removing entry i does not move any entry still to be visited.
  for (int32_t i = Numof() - 1; i >= 0; --i) {
    SDelegateEntry entry;
    if (!GetEntry(i, entry) || entry.object != object)
      continue;
    if (!Erase(entry.object, entry.function)) {
      ok = false;
      break;
    }
  }
  DropSelf();
  return ok;
}

void CDelegatePage::BeginCall() {
  m_cursor = 0;
  // Entries added during the pass lie at or beyond this end and are not called in this pass.
  m_end = Numof();
}

bool CDelegatePage::NextEntry(SDelegateEntry& entry) {
  // GetEntry also stops the pass if the list has shrunk below the cursor.
  if (m_cursor >= m_end || !GetEntry(m_cursor, entry))
    return false;
  ++m_cursor;
  return true;
}

void CDelegatePage::GetFunctionNames(IString* names) {
  if (!names)
    return;
  std::string text;
  IPageHeapHost* host = m_table->GetHost();
  const int32_t n = Numof();
  for (int32_t i = 0; i < n; ++i) {
    // Functions the host does not know are left out; the names are joined with ", ".
    const SHeapFunction* record = host ? host->GetFunction(GetFunction(i)) : nullptr;
    if (!record)
      continue;
    if (!text.empty())
      text += ", ";
    text += record->name;
  }
  names->Set(text.c_str());
}

bool CDelegatePage::SaveBody(memory::CMemoryStream& stream) {
  // The stream holds cursor, end and count, then for each entry its object, its function signature
  // (empty when the function is unknown) and its captured page.
  if (!stream.WriteInt(m_cursor) || !stream.WriteInt(m_end) || !stream.WriteInt(Numof()))
    return false;
  IPageHeapHost* host = m_table->GetHost();
  for (const SDelegateEntry& entry : Entries()) {
    const SHeapFunction* record = host ? host->GetFunction(entry.function) : nullptr;
    if (!stream.WriteInt(entry.object) || !stream.WriteString(record ? record->signature : std::string()) ||
        !stream.WriteInt(entry.captured))
      return false;
  }
  return true;
}

bool CDelegatePage::LoadBody(memory::CMemoryStream& stream) {
  int32_t cursor = 0, end = 0, count = 0;
  if (!stream.ReadInt(cursor) || !stream.ReadInt(end) || !stream.ReadInt(count))
    return false;
  // Each entry takes at least 9 bytes: check the count before reserving.
  if (count < 0 || count > stream.Remaining() / 9)
    return false;
  if (!m_data.Resize(count * kEntryBytes))
    return false;
  IPageHeapHost* host = m_table->GetHost();
  for (int32_t i = 0; i < count; ++i) {
    SDelegateEntry entry;
    std::string signature;
    if (!stream.ReadInt(entry.object) || !stream.ReadString(signature) || !stream.ReadInt(entry.captured))
      return false;
    // Function 0 is used when the signature is empty, there is no host, or the lookup fails; Add
    // treats numbers below 1 as no function.
    entry.function = 0;
    if (!signature.empty() && host) {
      const int32_t number = host->FindFunctionBySignature(signature);
      entry.function = number < 0 ? 0 : number;
    }
    // Stored raw: no captured-page counts or struct registrations are taken here.
    SetEntry(i, entry.object, entry.function, entry.captured);
  }
  m_cursor = cursor;
  m_end = end;
  return true;
}

void CDelegatePage::ResetForReuse() {
  // Base reset first, then the page's own number and its call-pass state.
  CPage::ResetForReuse();
  m_ownNumber = -1;
  m_cursor = 0;
  m_end = 0;
}

}  // namespace qeb43vm
