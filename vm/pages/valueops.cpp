/*
 * Provides the per-type operations on value words shared by struct members and variable lists:
 * making a default value, releasing one, and copying one onto another. Owned pages (string,
 * struct, delegate, array) are copied by content into the destination's own page. Counted
 * reference codes are copied word for word, with page counts adjusted, and code 86 is handled
 * through its trailing state word. InitLocals and ReleaseLocals apply these over a variable list
 * whose slot i starts the value of variable i.
 */
#include "vm/pages/valueops.h"

#include <cstring>

#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"

namespace qeb43vm {

namespace {

bool IsCountedReference(int32_t code) { return IsRefType(code); }

// Codes whose value is one page the value owns.
bool IsOwnedPage(int32_t code) { return code == 12 || code == 13 || code == 63 || code == 79; }

}  // namespace

bool InitValue(int32_t* words, const CObjType& type, CPageTable& table, bool runConstructor) {
  const int32_t code = type.GetType();
  switch (code) {
    case 0:
      return true;
    case 10:
    case 11:
    case 47:
    case 92:
      // int, float, bool and enum start at zero, and an all-zero float word is 0.0.
      words[0] = 0;
      return true;
    case 12: {
      const int32_t page = table.CreateEmptyString();
      words[0] = page;
      // The table's result is stored even when creation fails.
      return page >= 0;
    }
    case 13: {
      // The constructor may run script code: the number is stored afterwards.
      const int32_t page = table.CreateStruct(type.GetIndex(), runConstructor);
      words[0] = page;
      return page >= 0;
    }
    case 63: {
      const int32_t page = table.CreateDelegate();
      words[0] = page;
      return page >= 0;
    }
    case 79: {
      const CObjType* element = type.GetFirstSubType();
      // An array value needs its element type as the first sub-type.
      if (!element)
        return false;
      const int32_t page = table.CreateArray(*element);
      words[0] = page;
      return page >= 0;
    }
    case 18:
    case 19:
    case 20:
    case 21:
    case 51:
    case 67:
    case 80:
    case 82:
    case 87:
    case 89:
    case 93: {
      const int32_t n = type.GetWordCount();
      if (n < 1)
        return false;
      // Reference codes start with no page (-1) in the first word and the remaining words zeroed.
      words[0] = -1;
      for (int32_t i = 1; i < n; ++i)
        words[i] = 0;
      return true;
    }
    case 86: {
      const int32_t n = type.GetWordCount();
      if (n < 1)
        return false;
      for (int32_t i = 0; i < n - 1; ++i)
        words[i] = -1;
      // The last word is the state, and above 0 means empty: depth 0 gives 1. The payload words
      // start at -1.
      words[n - 1] = type.GetOptionDepth() + 1;
      return true;
    }
    default:
      return false;
  }
}

bool ReleaseValue(const int32_t* words, const CObjType& type, CPageTable& table) {
  const int32_t code = type.GetType();
  if (code == 0 || IsValueType(code))
    return true;
  // -1 holds no page; any other number drops one count.
  if (IsPageRefType(code))
    return words[0] == -1 ? true : table.PageDec(words[0]);
  if (code == 86) {
    const int32_t n = type.GetWordCount();
    const CObjType* inner = type.GetFirstSubType();
    if (n < 1 || !inner)
      return false;
    // An empty value has no inner value to release.
    if (words[n - 1] > 0)
      return true;
    return ReleaseValue(words, *inner, table);
  }
  return false;
}

bool CopyValue(int32_t* destination, const int32_t* source, const CObjType& type, CPageTable& table) {
  if (!destination || !source)
    return false;
  const int32_t code = type.GetType();
  switch (code) {
    case 0:
      return true;
    case 10:
    case 11:
    case 47:
    case 92:
      destination[0] = source[0];
      return true;
    case 12: {
      CStringPage* to = table.GetStringPage(destination[0]);
      CStringPage* from = table.GetStringPage(source[0]);
      if (!to || !from)
        return false;
      // Copying a page onto itself is skipped.
      if (to == from)
        return true;
      return to->AssignText(from->Text(), from->TextLength());
    }
    case 13: {
      CStructPage* to = table.GetStructPage(destination[0]);
      CStructPage* from = table.GetStructPage(source[0]);
      if (!to || !from)
        return false;
      return to->CopyFromPage(from);
    }
    case 63: {
      CDelegatePage* to = table.GetDelegatePage(destination[0]);
      CDelegatePage* from = table.GetDelegatePage(source[0]);
      if (!to || !from)
        return false;
      if (to == from)
        return true;
      // The destination's entries are replaced, not merged.
      to->Clear();
      return to->AppendAll(from);
    }
    case 79: {
      CArrayPage* to = table.GetArrayPage(destination[0]);
      CArrayPage* from = table.GetArrayPage(source[0]);
      if (!to || !from)
        return false;
      if (to == from)
        return true;
      return to->CopyFrom(from);
    }
    case 86: {
      const int32_t n = type.GetWordCount();
      const CObjType* inner = type.GetFirstSubType();
      if (n < 1 || !inner)
        return false;
      // The emptiness of the destination is read before the state word is overwritten.
      const bool destinationEmpty = destination[n - 1] > 0;
      destination[n - 1] = source[n - 1];
      if (source[n - 1] <= 0) {
        // Going from empty to full, the inner default is made first so that the inner copy has
        // pages to copy into.
        if (destinationEmpty && !InitValue(destination, *inner, table, true))
          return false;
        return CopyValue(destination, source, *inner, table);
      }
      if (destinationEmpty)
        return true;
      // Going from full to empty, the inner value is released and the payload set back to -1.
      if (!ReleaseValue(destination, *inner, table))
        return false;
      for (int32_t i = 0; i < n - 1; ++i)
        destination[i] = -1;
      return true;
    }
    default:
      break;
  }
  // Any other code must be a counted reference to be copied.
  if (!IsCountedReference(code))
    return false;
  const int32_t n = type.GetWordCount();
  if (n < 1)
    return false;
  const int32_t old = destination[0];
  // The new page is counted up before the old one is counted down, so copying a reference onto one
  // to the same page never takes the count through zero.
  std::memmove(destination, source, size_t(n) * 4);
  if (destination[0] >= 0 && !table.PageInc(destination[0]))
    return false;
  if (old >= 0 && !table.PageDec(old))
    return false;
  return true;
}

bool InitLocals(const HeapVariables& variables, memory::CFastMemory& data, CPageTable& table) {
  const size_t count = variables.size();
  // The word count is bounded so that count * 4 fits in int32_t.
  if (count > size_t(INT32_MAX / 4) || !data.Resize(int32_t(count * 4)))
    return false;
  // Every slot starts as -1, so a list whose making fails half way can be
  // released without touching pages it never made.
  if (count > 0)
    std::memset(data.Data(), 0xFF, count * 4);
  for (size_t i = 0; i < count; ++i) {
    const CObjType& type = variables[i].type;
    const int32_t n = type.GetWordCount();
    // A value must fit in its own and the following placeholder slots.
    if (n > 0 && i + size_t(n) > count)
      return false;
    int32_t* words = reinterpret_cast<int32_t*>(data.Data()) + i;
    // Owned page codes are not made here and keep -1.
    if (IsOwnedPage(type.GetType())) {
      words[0] = -1;
      continue;
    }
    int32_t value[64];
    // Values wider than the 64-word scratch buffer are refused.
    if (n > 64)
      return false;
    // The value is made aside: making it may run script code.
    std::memcpy(value, words, size_t(n > 0 ? n : 0) * 4);
    if (!InitValue(value, type, table, false))
      return false;
    if (n > 0)
      std::memcpy(reinterpret_cast<int32_t*>(data.Data()) + i, value, size_t(n) * 4);
  }
  return true;
}

bool ReleaseLocals(memory::CFastMemory& data, const HeapVariables& variables, CPageTable& table) {
  const size_t slots = size_t(int32_t(data.Size()) / 4);
  // Released from last to first, the reverse of InitLocals' order. A value running past the buffer
  // stops the release.
  for (size_t i = variables.size(); i-- > 0;) {
    const CObjType& type = variables[i].type;
    const int32_t n = type.GetWordCount();
    // Placeholder slots report no words and hold nothing of their own.
    if (n <= 0)
      continue;
    if (i + size_t(n) > slots)
      return false;
    int32_t value[64];
    if (n > 64)
      return false;
    // Releasing may run a destructor that changes this buffer: work on a copy.
    std::memcpy(value, reinterpret_cast<int32_t*>(data.Data()) + i, size_t(n) * 4);
    if (!ReleaseValue(value, type, table))
      return false;
  }
  return true;
}

int32_t FindVariable(const HeapVariables& variables, const std::string& text) {
  // An empty name never matches.
  if (text.empty())
    return -1;
  for (size_t i = 0; i < variables.size(); ++i) {
    // The first match wins when names repeat.
    if (variables[i].name == text)
      return int32_t(i);
  }
  return -1;
}

}  // namespace qeb43vm
