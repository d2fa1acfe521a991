/*
 * Keeps a script array as one flat buffer of 32-bit words, m_words per element, with the element
 * type in m_element and m_allocated marking whether a buffer is held. The element count is derived
 * from the buffer size. Typed accessors check the index, classify the unwrapped element type, and
 * then read or write the element's words or go through the page table for the page a word names.
 * Elements are built through InitValue or CopyValue and given up through ReleaseValue. Those calls
 * may run script code that changes this array, so elements are built or held aside and the index
 * is checked again before their words are written back.
 */
#include "vm/pages/arraypage.h"

#include <algorithm>
#include <cstring>

#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/typesave.h"
#include "vm/pages/valueops.h"

namespace qeb43vm {

namespace {

// The element type the typed accessors classify: option layers skipped.
const CObjType& Unwrapped(const CObjType& type) {
  // Walks down code-86 layers while each has a first subtype; a code-86 type with no subtype is
  // returned as it is.
  const CObjType* t = &type;
  while (t->GetType() == 86 && t->GetFirstSubType())
    t = t->GetFirstSubType();
  return *t;
}

bool IsIntLike(const CObjType& type) {
  const int32_t c = Unwrapped(type).GetType();
  // GetIntPointer and SetInt accept only these three codes, after unwrapping.
  return c == 10 || c == 47 || c == 92;
}

bool IsFloat(const CObjType& type) { return Unwrapped(type).GetType() == 11; }

bool IsStringElement(const CObjType& type) {
  const CObjType& t = Unwrapped(type);
  const int32_t c = t.GetType();
  // Code 82 is judged by its reference code, so a code-82 type whose reference code is 20 passes
  // like a direct code-20 element.
  return c == 12 || c == 20 || (c == 82 && t.GetRefCode() == 20);
}

bool IsStructElement(const CObjType& type) {
  const CObjType& t = Unwrapped(type);
  const int32_t c = t.GetType();
  // For code 82 only the reference code decides; the direct code list below is not consulted.
  if (c == 82)
    return t.GetRefCode() == 21 || t.GetRefCode() == 89;
  return c == 13 || c == 21 || c == 89 || c == 100;
}

bool IsArrayElement(const CObjType& type) {
  const CObjType& t = Unwrapped(type);
  const int32_t c = t.GetType();
  return c == 79 || c == 80 || (c == 82 && t.GetRefCode() == 80);
}

bool IsPageWordElement(const CObjType& type) { return IsPageRefType(Unwrapped(type).GetType()); }

bool IsSecondWordElement(const CObjType& type) {
  const CObjType& t = Unwrapped(type);
  switch (t.GetType()) {
    case 18:
    case 19:
    case 51:
    case 87:
    case 89:
    case 93:
      return true;
    case 82:
      // A code-82 element has a second word exactly when its type is two words wide.
      return t.GetWordCount() == 2;
    default:
      return false;
  }
}

// No element type takes more words than this (an option of a two-word
// reference takes three); a descriptor claiming more makes an unusable array.
constexpr int32_t kMaxElementWords = 8;

// One element's words, held aside while script code may change the array.
struct SHeldElement {
  // Fixed size: SetElementType sets m_words to 0 for wider types, so Hold never copies more than
  // this.
  int32_t words[kMaxElementWords];
};

SHeldElement Hold(const int32_t* from, int32_t count) {
  SHeldElement held;
  std::memcpy(held.words, from, size_t(count) * 4);
  return held;
}

// Element codes whose words copy as plain numbers.
bool IsBlockCopied(int32_t code) { return code == 10 || code == 11 || code == 47 || code == 92; }

}  // namespace

void CArrayPage::SetElementType(const CObjType& element) {
  m_element = element;
  m_words = element.GetWordCount();
  // With m_words at 0, Numof returns 0 and SizeElements fails, so such an array stays empty.
  if (m_words > kMaxElementWords)
    m_words = 0;
}

int32_t CArrayPage::Numof() {
  if (!m_allocated || m_words <= 0)
    return 0;
  // Example: with m_words 2 and a 24-byte buffer, 24 / 8 gives 3 elements.
  return int32_t(m_data.Size()) / (4 * m_words);
}

// Numof is not const, hence the cast. Negative and past-end indices give false here without the
// report that CheckIndex makes.
bool CArrayPage::InRange(int32_t index) const { return const_cast<CArrayPage*>(this)->Numof() > index && index >= 0; }

bool CArrayPage::CheckIndex(int32_t index) {
  if (InRange(index))
    return true;
  m_table->Report("データ範囲外のアクセス【 CArrayPage 】");
  return false;
}

bool CArrayPage::SizeElements(int32_t count) {
  // Computed in 64 bits, so count 300000000 with 2 words (2400000000 bytes) is rejected instead of
  // wrapping.
  const int64_t bytes = int64_t(count) * m_words * 4;
  if (count < 0 || m_words <= 0 || bytes > INT32_MAX)
    return false;
  return m_data.Resize(int32_t(bytes));
}

int32_t CArrayPage::GetElementTypeCode() {
  // A code-82 element reports its reference code; any other type reports its own code.
  return m_element.GetType() == 82 ? m_element.GetRefCode() : m_element.GetType();
}

const char* CArrayPage::GetElementStructName() {
  IPageHeapHost* host = m_table->GetHost();
  if (!host)
    return "";
  // The name is kept in m_structName, so the returned pointer lasts until the next call. A failed
  // lookup gives "struct", and no host gives an empty string.
  if (!host->GetTableName(EHeapNameTable::Struct, m_element.GetIndex(), m_structName))
    m_structName = "struct";
  return m_structName.c_str();
}

int32_t* CArrayPage::GetIntPointer(int32_t index) {
  if (!CheckIndex(index) || !IsIntLike(m_element))
    return nullptr;
  return ElementWords(index);
}

float* CArrayPage::GetFloatPointer(int32_t index) {
  if (!CheckIndex(index) || !IsFloat(m_element))
    return nullptr;
  return reinterpret_cast<float*>(ElementWords(index));
}

IString* CArrayPage::GetString(int32_t index) {
  if (!CheckIndex(index) || !IsStringElement(m_element))
    return nullptr;
  // The element's first word is the page number handed to the page table.
  return m_table->GetStringPage(ElementWords(index)[0]);
}

IVMStruct* CArrayPage::GetStruct(int32_t index) {
  if (!CheckIndex(index) || !IsStructElement(m_element))
    return nullptr;
  return m_table->GetStructPage(ElementWords(index)[0]);
}

IVMArray* CArrayPage::GetArray(int32_t index) {
  if (!CheckIndex(index) || !IsArrayElement(m_element))
    return nullptr;
  return m_table->GetArrayPage(ElementWords(index)[0]);
}

int32_t CArrayPage::GetPageNumber(int32_t index) {
  if (!CheckIndex(index) || !IsPageWordElement(m_element))
    return -1;
  return ElementWords(index)[0];
}

int32_t CArrayPage::GetSecondWord(int32_t index) {
  // The element must be classified as having a second word and also be at least two words wide;
  // otherwise the result is 0.
  if (!CheckIndex(index) || !IsSecondWordElement(m_element) || m_words < 2)
    return 0;
  return ElementWords(index)[1];
}

int32_t CArrayPage::GetNullLevel(int32_t index) {
  if (!CheckIndex(index) || m_element.GetType() != 86)
    return 0;
  // The null level is the last word of a code-86 element.
  return ElementWords(index)[m_words - 1];
}

bool CArrayPage::SetInt(int32_t index, int32_t value) {
  if (!CheckIndex(index) || !IsIntLike(m_element))
    return false;
  ElementWords(index)[0] = value;
  return true;
}

bool CArrayPage::SetFloat(int32_t index, float value) {
  if (!CheckIndex(index) || !IsFloat(m_element))
    return false;
  std::memcpy(ElementWords(index), &value, 4);
  return true;
}

bool CArrayPage::SetString(int32_t index, const char* text) {
  if (!CheckIndex(index) || !IsStringElement(m_element))
    return false;
  CStringPage* page = m_table->GetStringPage(ElementWords(index)[0]);
  // Writes into the existing string page the element names; a null text is stored as empty, and a
  // missing page gives false.
  return page && page->AssignText(text ? text : "");
}

bool CArrayPage::SetPageNumber(int32_t index, int32_t page) {
  if (!CheckIndex(index) || !IsPageWordElement(m_element))
    return false;
  const int32_t old = ElementWords(index)[0];
  // The new page is counted up before the old one is counted down, so assigning the page already
  // held never drops its count to zero in between; negative numbers are not counted.
  if (page >= 0 && !m_table->PageInc(page))
    return false;
  if (old >= 0 && !m_table->PageDec(old))
    return false;
  // Releasing the old page may have run script code that changed this array.
  if (!InRange(index))
    return false;
  ElementWords(index)[0] = page;
  return true;
}

bool CArrayPage::SetSecondWord(int32_t index, int32_t value) {
  if (!CheckIndex(index) || !IsSecondWordElement(m_element) || m_words < 2)
    return false;
  ElementWords(index)[1] = value;
  return true;
}

bool CArrayPage::SetNullLevel(int32_t index, int32_t level) {
  if (!CheckIndex(index) || m_element.GetType() != 86)
    return false;
  const CObjType* inner = m_element.GetFirstSubType();
  const int32_t w = m_words;
  if (!inner || w < 1)
    return false;
  // Edited as a copy, so script code run by InitValue or ReleaseValue cannot move the words being
  // changed.
  SHeldElement value = Hold(ElementWords(index), w);
  const int32_t old = value.words[w - 1];
  // A move from a positive level to 0 builds the inner value, and a move from 0 to a positive
  // level releases it and sets its words to -1. Any other change only stores the new level.
  if (level == 0 && old > 0) {
    if (!InitValue(value.words, *inner, *m_table, true))
      return false;
  } else if (level > 0 && old == 0) {
    if (!ReleaseValue(value.words, *inner, *m_table))
      return false;
    for (int32_t i = 0; i < w - 1; ++i)
      value.words[i] = -1;
  }
  if (!InRange(index))
    return false;
  value.words[w - 1] = level;
  std::memcpy(ElementWords(index), value.words, size_t(w) * 4);
  return true;
}

bool CArrayPage::Alloc(int32_t count) {
  Free();
  return AllocElements(count, true);
}

bool CArrayPage::Free() {
  if (m_allocated)
    ReleaseContents();
  return true;
}

bool CArrayPage::AllocElements(int32_t count, bool runConstructor) {
  if (m_allocated)
    return false;
  // Bytes left in an unallocated buffer are dropped. A count of zero or less leaves an empty,
  // unallocated array and still succeeds.
  m_data.Resize(0);
  if (count <= 0)
    return true;
  if (!SizeElements(count)) {
    m_data.Resize(0);
    return false;
  }
  m_allocated = true;
  // Fresh words: -1 keeps a half-made array safe to release.
  std::memset(m_data.Data(), 0xFF, size_t(int32_t(m_data.Size())));
  for (int32_t i = 0; i < count; ++i) {
    if (InitElement(i, runConstructor))
      continue;
    // The elements already made are given up again, not leaked.
    const int32_t made = std::min(i, Numof());
    // The built words are copied out and the array is emptied before they are released, last
    // first, as in ReleaseContents.
    std::vector<int32_t> held(Words(), Words() + size_t(made) * size_t(m_words));
    m_data.Resize(0);
    m_allocated = false;
    for (int32_t k = made; k-- > 0;)
      ReleaseValue(held.data() + size_t(k) * size_t(m_words), m_element, *m_table);
    return false;
  }
  return true;
}

// Sizes the buffer but neither fills nor builds its words, so the caller must write every element.
// If SizeElements fails, m_allocated stays false.
bool CArrayPage::AllocRaw(int32_t count) {
  if (m_allocated)
    return false;
  if (count <= 0) {
    m_data.Resize(0);
    return true;
  }
  if (!SizeElements(count))
    return false;
  m_allocated = true;
  return true;
}

bool CArrayPage::InitElement(int32_t index, bool runConstructor) {
  if (!InRange(index))
    return false;
  SHeldElement value = Hold(ElementWords(index), m_words);
  // Made aside: a constructor may run script code that changes this array.
  if (!InitValue(value.words, m_element, *m_table, runConstructor))
    return false;
  if (!InRange(index))
    return false;
  std::memcpy(ElementWords(index), value.words, size_t(m_words) * 4);
  return true;
}

bool CArrayPage::CopyElement(int32_t index, CArrayPage* source, int32_t sourceIndex) {
  // The two element types must compare equal. CopyValue writes straight into this array's words,
  // which are not held aside.
  if (!source || !InRange(index) || !source->InRange(sourceIndex) || !(source->m_element == m_element))
    return false;
  return CopyValue(ElementWords(index), source->ElementWords(sourceIndex), m_element, *m_table);
}

bool CArrayPage::ReleaseElement(int32_t index) {
  if (!InRange(index))
    return false;
  // The element is released from a copy, so this array's words are left as they were.
  const SHeldElement value = Hold(ElementWords(index), m_words);
  return ReleaseValue(value.words, m_element, *m_table);
}

bool CArrayPage::ReleaseContents() {
  if (!m_allocated)
    return true;
  // The array is emptied before its elements go, so destructors that look
  // at it find it empty rather than half released.
  const int32_t count = Numof();
  std::vector<int32_t> held(Words(), Words() + size_t(count) * size_t(m_words));
  m_data.Resize(0);
  m_allocated = false;
  for (int32_t i = count; i-- > 0;)
    ReleaseValue(held.data() + size_t(i) * size_t(m_words), m_element, *m_table);
  return true;
}

bool CArrayPage::Resize(int32_t count) {
  if (!m_allocated)
    return Alloc(count);
  // A count below 1 releases every element and leaves the array unallocated.
  if (count < 1)
    return ReleaseContents();
  const int32_t old = Numof();
  if (count == old)
    return true;
  if (count < old) {
    // The trailing elements are copied out before the buffer shrinks and are then released last
    // first; the first failed release stops the rest.
    std::vector<int32_t> held(ElementWords(count), ElementWords(old));
    if (!SizeElements(count))
      return false;
    for (int32_t i = old - count; i-- > 0;) {
      if (!ReleaseValue(held.data() + size_t(i) * size_t(m_words), m_element, *m_table))
        return false;
    }
    return true;
  }
  if (!SizeElements(count))
    return false;
  // New tail words start as -1 and are built one at a time with constructors. A failure keeps the
  // elements built so far.
  std::memset(ElementWords(old), 0xFF, size_t(count - old) * size_t(m_words) * 4);
  for (int32_t i = old; i < count; ++i) {
    if (!InitElement(i, true))
      return false;
  }
  return true;
}

bool CArrayPage::Insert(int32_t index) {
  if (!m_allocated) {
    // On an unallocated array the index is ignored, and one element is made without its
    // constructor.
    if (!AllocElements(1, false)) {
      m_table->Report("array.Insertでの配列確保に失敗しました");
      return false;
    }
    return true;
  }
  const int32_t old = Numof();
  if (index < 0 || index > old)
    return false;
  if (!SizeElements(old + 1)) {
    m_table->Report("array.Insertでのメモリサイズ変更に失敗しました");
    return false;
  }
  // Moves the elements from index onward up one slot; an index equal to the count appends.
  std::memmove(ElementWords(index + 1), ElementWords(index), size_t(old - index) * size_t(m_words) * 4);
  std::memset(ElementWords(index), 0xFF, size_t(m_words) * 4);
  return InitElement(index, false);
}

bool CArrayPage::Erase(int32_t index) {
  if (!InRange(index))
    return false;
  const int32_t old = Numof();
  // Removing the only element frees the buffer and leaves the array unallocated.
  if (old == 1)
    return Free();
  // The element leaves the array before its references go.
  const SHeldElement held = Hold(ElementWords(index), m_words);
  std::memmove(ElementWords(index), ElementWords(index + 1), size_t(old - index - 1) * size_t(m_words) * 4);
  SizeElements(old - 1);
  if (!ReleaseValue(held.words, m_element, *m_table)) {
    m_table->Report("array.Eraseでのオブジェクト削除に失敗しました");
    return false;
  }
  return true;
}

bool CArrayPage::Swap(int32_t a, int32_t b) {
  if (!CheckIndex(a) || !CheckIndex(b))
    return false;
  const SHeldElement held = Hold(ElementWords(a), m_words);
  // memmove, because a and b may be the same index.
  std::memmove(ElementWords(a), ElementWords(b), size_t(m_words) * 4);
  std::memcpy(ElementWords(b), held.words, size_t(m_words) * 4);
  return true;
}

bool CArrayPage::CopyFrom(CArrayPage* source) {
  if (!source || !(source->m_element == m_element))
    return false;
  if (source == this)
    return true;
  // If the page table's nesting guard cannot be entered, the copy is refused before this array is
  // touched.
  CPageTable::CNestingGuard guard(*m_table);
  if (!guard.Entered())
    return false;
  ReleaseContents();
  const int32_t count = source->Numof();
  if (!AllocElements(count, false))
    return false;
  // Block-copied types take the source's words in one memcpy. Other types go element by element
  // through CopyValue, checking both ranges at each step because copying may run script code.
  if (IsBlockCopied(m_element.GetType())) {
    if (count > 0)
      std::memcpy(Words(), source->Words(), size_t(count) * size_t(m_words) * 4);
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!InRange(i) || !source->InRange(i))
      return false;
    if (!CopyValue(ElementWords(i), source->ElementWords(i), m_element, *m_table))
      return false;
  }
  return true;
}

bool CArrayPage::CopySelected(CArrayPage* source, const std::vector<int32_t>& indices) {
  if (!source || !(source->m_element == m_element) || source == this)
    return false;
  // Every index is checked before this array is released, so a bad index leaves it unchanged; a
  // repeated index copies the same element again.
  for (int32_t index : indices) {
    if (!source->InRange(index))
      return false;
  }
  if (indices.size() > size_t(INT32_MAX))
    return false;
  ReleaseContents();
  const int32_t count = int32_t(indices.size());
  if (!AllocElements(count, false))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!InRange(i) || !source->InRange(indices[size_t(i)]))
      return false;
    if (!CopyValue(ElementWords(i), source->ElementWords(indices[size_t(i)]), m_element, *m_table))
      return false;
  }
  return true;
}

void CArrayPage::SwapContents(CArrayPage& other) {
  SwapBuffers(m_data, other.m_data);
  std::swap(m_element, other.m_element);
  std::swap(m_allocated, other.m_allocated);
  // m_words is recomputed from each side's new element type rather than swapped.
  m_words = m_element.GetWordCount();
  other.m_words = other.m_element.GetWordCount();
}

int32_t CArrayPage::GetInnermostStructIndex() const {
  const CObjType* t = &m_element;
  // Steps through codes 79 and 80 to the innermost type and returns its index.
  while ((t->GetType() == 79 || t->GetType() == 80) && t->GetFirstSubType())
    t = t->GetFirstSubType();
  return t->GetIndex();
}

int32_t CArrayPage::GetExtraDimensions() const {
  if (m_element.GetType() != 79 || !m_element.GetFirstSubType())
    return 0;
  // Only a code-79 element with a subtype counts: that subtype's depth plus 2.
  return m_element.GetFirstSubType()->GetArrayDepth() + 2;
}

bool CArrayPage::SaveBody(memory::CMemoryStream& stream) {
  // Writes the type, the allocated flag as 1 or 0, and then the raw bytes; LoadBody reads them
  // back in the same order.
  return SaveTypeNamed(stream, m_element, m_table->GetHost()) && stream.WriteInt(m_allocated ? 1 : 0) &&
         SaveDataBytes(stream);
}

bool CArrayPage::LoadBody(memory::CMemoryStream& stream) {
  CObjType element;
  int32_t allocated = 0;
  if (!LoadTypeNamed(stream, element, m_table->GetHost()) || !stream.ReadInt(allocated))
    return false;
  SetElementType(element);
  m_allocated = allocated != 0;
  if (!LoadDataBytes(stream))
    return false;
  // The bytes must be whole elements of the loaded type.
  const int32_t size = int32_t(m_data.Size());
  if (size == 0)
    return true;
  // A nonempty buffer is accepted only if the allocated flag was set and it holds whole elements.
  // For example, 12 bytes with 2 words fails because 12 % 8 is 4.
  return m_allocated && m_words > 0 && size % (4 * m_words) == 0;
}

void CArrayPage::ResetForReuse() {
  CVarListPage::ResetForReuse();
  // Clears the page's own number, element type, allocated flag and word width after the base class
  // reset, so a reused page starts out unallocated.
  m_ownNumber = -1;
  m_element = CObjType();
  m_allocated = false;
  m_words = 0;
}

}  // namespace qeb43vm
