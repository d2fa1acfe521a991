/*
 * Moves single elements between script array pages and call values, choosing each path by the code
 * of the array's element descriptor. SetElement and CopyElement write a non-optional element
 * through SetByCode or CopyByCode. For an optional element they first write its state word and
 * write the contained value only when that state is 0. MakeValue decodes an element's raw words
 * into a CHLLValue, calling itself for the contained type of an optional, and ElementReference
 * builds a reference to an element in place. A failure shows a message through usernotice and
 * leaves the element unchanged or answers a zero value, so the script keeps running.
 */
#include "scriptlibs/builtin/arrayelements.h"

#include <cstring>

#include "base/format/format.h"
#include "base/istring.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/vminterfaces.h"

namespace arraylib {

using qeb43vm::CArrayPage;
using qeb43vm::CHLLArg;
using qeb43vm::CHLLValue;
using qeb43vm::CObjType;

namespace {

// Walks the first sub-type through option layers, at most kMaxDepth + 1 of them. An option without
// a sub-type is returned as it stands. For an option of an option of int, the walk ends at int.
const CObjType* Contained(const CObjType& type) {
  const CObjType* t = &type;
  for (int depth = 0; t->GetCode() == qeb43vm::kTypeOption && depth <= CObjType::kMaxDepth; ++depth) {
    const CObjType* inner = t->GetFirstSubType();
    if (!inner)
      break;
    t = inner;
  }
  return t;
}

// The code of the wrap's first sub-type, or kTypeNone when the descriptor has none; MakeWrapValue
// picks the reference kind from it.
int32_t WrapTarget(const CObjType& type) {
  const CObjType* target = type.GetFirstSubType();
  return target ? target->GetCode() : qeb43vm::kTypeNone;
}

// Valid indices run from 0 to Numof() - 1, so an empty array has none.
bool InRange(CArrayPage& array, int32_t index) { return index >= 0 && index < array.Numof(); }

// Shared by the three element getters; the message carries the page number, the index and the
// current element count.
void ReportGetFailure(CArrayPage& array, int32_t index) {
  usernotice::Error(common::FormatString(SJIS("配列要素の取得に失敗しました\n(Page : %d, Index : %d)\n要素数 = %d"),
                                         array.GetOwnPageNumber(), index, array.Numof()));
}

// The page and slot a reference argument carries; -1 and 0 when it carries
// none.
int32_t PageOf(const CHLLArg& value) {
  int32_t page = -1;
  return value.GetPageNumber(page) ? page : -1;
}

int32_t SlotOf(const CHLLArg& value) {
  int32_t slot = 0;
  return value.GetSlotIndex(slot) ? slot : 0;
}

// An argument counts as optional when its own code is the option code, or when it is generic with
// the option bit set. SetElement reads a state from it only then, and otherwise writes state 0.
bool IsOptionalArg(const CHLLArg& value) {
  return value.GetTypeCode() == qeb43vm::kTypeOption ||
         (value.GetTypeCode() == qeb43vm::kTypeGeneric && (value.GetFlags() & qeb43vm::kGenericOptionBit) != 0);
}

// Nothing happens when either struct is missing or both are the same object, so copying a struct
// onto itself never runs CopyFrom.
void AssignStruct(qeb43vm::IVMStruct* target, qeb43vm::IVMStruct* source) {
  if (target && source && target != source)
    target->CopyFrom(source);
}

// The codes SetByCode and CopyByCode store as a page word followed by a slot word; the slot is
// written only after the page write succeeds.
bool IsSlotPairCode(int32_t code) {
  return code == 18 || code == 19 || code == 51 || code == 87 || code == 89 || code == 93;
}

// The codes stored as a single page word, with no slot.
bool IsWholePageRefCode(int32_t code) { return code == 20 || code == 21 || code == 67 || code == 80; }

// The setter's table for one element type; `code` is the element type, or
// the contained type of an optional element (the page's accessors see
// through the optional layers).
void SetByCode(int32_t code, CArrayPage& array, int32_t index, const CHLLArg& value) {
  // Named types are handled in the switch. Any other code falls through to the two-word and
  // one-word reference groups, and a code in neither only shows the message and leaves the element
  // unchanged.
  switch (code) {
    case qeb43vm::kTypeInt:
    case qeb43vm::kTypeBool:
    case qeb43vm::kTypeEnum:
      array.SetInt(index, value.GetInt());
      return;
    case qeb43vm::kTypeFloat:
      array.SetFloat(index, value.GetFloat());
      return;
    case qeb43vm::kTypeString:
      array.SetString(index, value.GetString().c_str());
      return;
    case qeb43vm::kTypeStruct:
      AssignStruct(array.GetStruct(index), value.GetStructPage());
      return;
    case qeb43vm::kTypeWrap:
      // A wrap writes its slot only when the element is two words wide; a one-word wrap keeps just
      // the page.
      if (array.SetPageNumber(index, PageOf(value)) && array.GetWordsPerElement() == 2)
        array.SetSecondWord(index, SlotOf(value));
      return;
    default:
      break;
  }
  if (IsSlotPairCode(code)) {
    if (array.SetPageNumber(index, PageOf(value)))
      array.SetSecondWord(index, SlotOf(value));
    return;
  }
  if (IsWholePageRefCode(code)) {
    array.SetPageNumber(index, PageOf(value));
    return;
  }
  ShowTypeMessage(SJIS("コピー出来ない型【 %d 】です"), code);
}

void CopyByCode(int32_t code, CArrayPage& destination, int32_t di, CArrayPage& source, int32_t si) {
  switch (code) {
    case qeb43vm::kTypeInt:
    case qeb43vm::kTypeBool:
    case qeb43vm::kTypeEnum:
      // Read through the getter, so a source element that cannot be read shows its message and
      // copies 0 (0.0 for float, the empty text for string).
      destination.SetInt(di, GetIntElement(source, si));
      return;
    case qeb43vm::kTypeFloat:
      destination.SetFloat(di, GetFloatElement(source, si));
      return;
    case qeb43vm::kTypeString: {
      // Copied aside: the source text lives in a page the write may touch.
      const std::string text(GetTextElement(source, si));
      destination.SetString(di, text.c_str());
      return;
    }
    case qeb43vm::kTypeStruct:
      // AssignStruct skips the copy when either page accessor gives no struct.
      AssignStruct(destination.GetStruct(di), source.GetStruct(si));
      return;
    case qeb43vm::kTypeWrap:
      if (destination.SetPageNumber(di, source.GetPageNumber(si)) && destination.GetWordsPerElement() == 2)
        destination.SetSecondWord(di, source.GetSecondWord(si));
      return;
    default:
      break;
  }
  if (IsSlotPairCode(code)) {
    const int32_t slot = source.GetSecondWord(si);
    if (destination.SetPageNumber(di, source.GetPageNumber(si)))
      destination.SetSecondWord(di, slot);
    return;
  }
  if (IsWholePageRefCode(code)) {
    destination.SetPageNumber(di, source.GetPageNumber(si));
    return;
  }
  ShowTypeMessage(SJIS("コピー出来ない型【 %d 】です"), code);
}

// A wrapped element as a reference of its target's kind: to the stored page
// (one word) or to the stored page and slot (two words).
bool MakeWrapValue(int32_t target, int32_t page, int32_t slot, int32_t width, CHLLValue& value) {
  // One word holds only a page. String, struct and delegate targets get their own reference kind,
  // and every other target is referred to as an array.
  if (width == 1) {
    switch (target) {
      case qeb43vm::kTypeString:
        value = CHLLValue::ConstructRefString(page);
        return true;
      case qeb43vm::kTypeStruct:
        value = CHLLValue::ConstructRefStruct(page);
        return true;
      case qeb43vm::kTypeDelegate:
        value = CHLLValue::ConstructRefDelegate(page);
        return true;
      default:
        value = CHLLValue::ConstructRefArray(page);
        return true;
    }
  }
  // Two words hold a page and a slot; a target not listed, int and enum among them, becomes an int
  // reference.
  if (width == 2) {
    switch (target) {
      case qeb43vm::kTypeFloat:
        value = CHLLValue::ConstructRefFloat(page, slot);
        return true;
      case qeb43vm::kTypeBool:
        value = CHLLValue::ConstructRefBool(page, slot);
        return true;
      case qeb43vm::kTypeOption:
        value = CHLLValue::ConstructRefOptional(page, slot);
        return true;
      case qeb43vm::kTypeStructTarget:
        value = CHLLValue::ConstructRefType89(page, slot);
        return true;
      case qeb43vm::kTypeWrap:
        value = CHLLValue::ConstructReference(page, slot, qeb43vm::kTypeWrap);
        return true;
      default:  // int and enum
        value = CHLLValue::ConstructRefInt(page, slot);
        return true;
    }
  }
  // Any width other than 1 or 2 has no reference form: the message names the width and no value is
  // set.
  ShowTypeMessage(SJIS("不正なサイズ【 %d 】のアドレス型が現れました"), width);
  return false;
}

// The value of `type` held in `words` (a value of `width` words).
bool MakeValue(const CObjType& type, const int32_t* words, int32_t width, CHLLValue& value) {
  // The second word is read only for a value wider than one word, so a one-word element never
  // reads past its own word.
  const int32_t w0 = words[0];
  const int32_t w1 = width > 1 ? words[1] : 0;
  switch (type.GetCode()) {
    case qeb43vm::kTypeInt:
    case qeb43vm::kTypeEnum:
      value = CHLLValue::ConstructInt(w0);
      return true;
    case qeb43vm::kTypeFloat: {
      float f;
      // The word's bits are reinterpreted as a float, not converted.
      std::memcpy(&f, &w0, sizeof(f));
      value = CHLLValue::ConstructFloat(f);
      return true;
    }
    case qeb43vm::kTypeBool:
      value = CHLLValue::ConstructBool(w0 != 0);
      return true;
    case qeb43vm::kTypeString: {
      qeb43vm::CPageTable* table = qeb43vm::GetNativePageTable();
      qeb43vm::CStringPage* text = table ? table->GetStringPage(w0) : nullptr;
      // The text is built from its stored length rather than up to a zero byte. A missing page
      // table or string page gives the empty string.
      value = CHLLValue::ConstructString(text ? std::string(text->Text(), size_t(text->TextLength())) : std::string());
      return true;
    }
    case qeb43vm::kTypeStruct:
    case qeb43vm::kTypeRefStruct:
      value = CHLLValue::ConstructRefStruct(w0);
      return true;
    case qeb43vm::kTypeDelegate:
      value = CHLLValue::ConstructDelegateCopy(w0);
      return true;
    case qeb43vm::kTypeArray:
      value = CHLLValue::ConstructArrayCopy(w0);
      return true;
    case qeb43vm::kTypeRefInt:
    case qeb43vm::kTypeRefEnum:
      value = CHLLValue::ConstructRefInt(w0, w1);
      return true;
    case qeb43vm::kTypeRefFloat:
      value = CHLLValue::ConstructRefFloat(w0, w1);
      return true;
    case qeb43vm::kTypeRefBool:
      value = CHLLValue::ConstructRefBool(w0, w1);
      return true;
    case qeb43vm::kTypeRefOption:
      value = CHLLValue::ConstructRefOptional(w0, w1);
      return true;
    case qeb43vm::kTypeRefStructSlot:
      value = CHLLValue::ConstructRefType89(w0, w1);
      return true;
    case qeb43vm::kTypeRefString:
      value = CHLLValue::ConstructRefString(w0);
      return true;
    case qeb43vm::kTypeRefDelegate:
      value = CHLLValue::ConstructRefDelegate(w0);
      return true;
    case qeb43vm::kTypeRefArray:
      value = CHLLValue::ConstructRefArray(w0);
      return true;
    case qeb43vm::kTypeWrap:
      return MakeWrapValue(WrapTarget(type), w0, w1, width, value);
    case qeb43vm::kTypeOption: {
      // The last word is the optional's state. A nonzero state is an empty optional that keeps the
      // state and the width of what it would hold. For state 0, the first width - 1 words are
      // decoded as the contained type. With width 3, words[2] is the state and words[0] and
      // words[1] hold the contained value.
      const int32_t state = words[width - 1];
      if (state != 0) {
        value = CHLLValue::ConstructEmptyOption(state, width - 1);
        return true;
      }
      CHLLValue inner;
      // Contained() skips every option layer at once, so nested optionals share the one state word
      // and decode straight to the innermost type. A width below 2 leaves no word for a value and
      // answers false.
      if (width < 2 || !MakeValue(*Contained(type), words, width - 1, inner))
        return false;
      value = CHLLValue::ConstructOption(std::move(inner));
      return true;
    }
    default:
      ShowTypeMessage(SJIS("型【 %d 】の値取得に失敗しました"), type.GetCode());
      return false;
  }
}

}  // namespace

// Each listed code maps to the reference kind used for it; -1 tells EmplaceBack and
// ElementReference that the type has no reference.
int32_t ReferenceKind(int32_t code) {
  switch (code) {
    case 10:
    case 18:
    case 92:
    case 93:
      return qeb43vm::kTypeRefInt;
    case 11:
    case 19:
      return qeb43vm::kTypeRefFloat;
    case 12:
    case 20:
      return qeb43vm::kTypeRefString;
    case 13:
    case 21:
      return qeb43vm::kTypeRefStruct;
    case 47:
    case 51:
      return qeb43vm::kTypeRefBool;
    case 63:
    case 67:
      return qeb43vm::kTypeRefDelegate;
    case 79:
    case 80:
      return qeb43vm::kTypeRefArray;
    case 86:
    case 87:
      return qeb43vm::kTypeRefOption;
    case 89:
      return qeb43vm::kTypeRefStructSlot;
    default:
      return -1;
  }
}

void ShowTypeMessage(const std::string& format, int32_t code) { usernotice::Error(common::FormatString(format, code)); }

// Null when there is no native page table or the argument carries no page number; otherwise
// whatever the table gives for that page.
CArrayPage* ArrayArg(const CHLLArg& arg) {
  qeb43vm::CPageTable* table = qeb43vm::GetNativePageTable();
  int32_t page = -1;
  if (!table || !arg.GetPageNumber(page))
    return nullptr;
  return table->GetArrayPage(page);
}

int32_t ElementCode(CArrayPage& array) { return array.GetElementTypeRef().GetCode(); }

int32_t ContainedCode(CArrayPage& array) { return Contained(array.GetElementTypeRef())->GetCode(); }

// A null pointer from the page is the failed read: the index is outside the array or the element
// is not an int.
int32_t GetIntElement(CArrayPage& array, int32_t index) {
  if (const int32_t* word = array.GetIntPointer(index))
    return *word;
  ReportGetFailure(array, index);
  return 0;
}

float GetFloatElement(CArrayPage& array, int32_t index) {
  if (const float* word = array.GetFloatPointer(index))
    return *word;
  ReportGetFailure(array, index);
  return 0.0f;
}

std::string_view GetTextElement(CArrayPage& array, int32_t index) {
  // A string page behind an element of a string array is a CStringPage.
  if (IString* text = array.GetString(index))
    return static_cast<qeb43vm::CStringPage*>(text)->Text();
  ReportGetFailure(array, index);
  // The empty view is the failure value; a successful view points into the string page itself.
  return {};
}

void SetElement(CArrayPage& array, int32_t index, const CHLLArg& value) {
  // An element type that is not optional takes the argument directly, with no state word.
  const int32_t code = ElementCode(array);
  if (code != qeb43vm::kTypeOption) {
    SetByCode(code, array, index, value);
    return;
  }
  // The optional's one state word serves every nested layer.
  const int32_t state = IsOptionalArg(value) ? value.GetValue() : 0;
  // Stops when the state cannot be written, or when the state is nonzero, which leaves the element
  // an empty optional without touching its value words. Only state 0 goes on to write the
  // contained value.
  if (!array.SetNullLevel(index, state) || state != 0)
    return;
  SetByCode(ContainedCode(array), array, index, value);
}

void CopyElement(CArrayPage& destination, int32_t di, CArrayPage& source, int32_t si) {
  // Copying an element onto itself is skipped before any page write, so nothing is released and
  // rewritten.
  if (&destination == &source && di == si)
    return;
  // The destination's element type picks the copy path, and the source is read by the same code.
  const int32_t code = ElementCode(destination);
  if (code != qeb43vm::kTypeOption) {
    CopyByCode(code, destination, di, source, si);
    return;
  }
  // The source's state is copied first; a nonzero state empties the destination element and no
  // value is copied.
  const int32_t state = source.GetNullLevel(si);
  if (!destination.SetNullLevel(di, state) || state != 0)
    return;
  CopyByCode(ContainedCode(destination), destination, di, source, si);
}

bool MakeElementValue(CArrayPage& array, int32_t index, CHLLValue& value) {
  const int32_t width = array.GetWordsPerElement();
  // An index outside the array, or a page reporting no element words, answers false without a
  // message and before any word is read.
  if (!InRange(array, index) || width < 1)
    return false;
  return MakeValue(array.GetElementTypeRef(), array.ElementWords(index), width, value);
}

CHLLValue ElementReference(CArrayPage& array, int32_t index) {
  const int32_t code = ElementCode(array);
  // Out of range, a type with a reference kind still gets an empty reference of that kind; only a
  // type without one shows the message.
  if (!InRange(array, index)) {
    const int32_t kind = ReferenceKind(code);
    if (kind < 0) {
      usernotice::Error(SJIS("配列要素の取得に失敗しました"));
      return CHLLValue::ConstructNone();
    }
    return CHLLValue::ConstructEmptyReference(kind);
  }
  const int32_t page = array.GetOwnPageNumber();
  const int32_t width = array.GetWordsPerElement();
  const int32_t* words = array.ElementWords(index);
  // The first cases refer to the element by this array's page and the index. The later ones hand
  // on the page, or the page and slot, stored in the element's own words.
  switch (code) {
    case 10:
    case 92:
      return CHLLValue::ConstructRefInt(page, index);
    case 11:
      return CHLLValue::ConstructRefFloat(page, index);
    case 47:
      return CHLLValue::ConstructRefBool(page, index);
    case 12:
    case 20:
      return CHLLValue::ConstructRefString(words[0]);
    case 13:
    case 21:
      return CHLLValue::ConstructRefStruct(words[0]);
    case 63:
    case 67:
      return CHLLValue::ConstructRefDelegate(words[0]);
    case 79:
    case 80:
      return CHLLValue::ConstructRefArray(words[0]);
    case 18:
    case 93:
      return CHLLValue::ConstructRefInt(words[0], words[1]);
    case 19:
      return CHLLValue::ConstructRefFloat(words[0], words[1]);
    case 51:
      return CHLLValue::ConstructRefBool(words[0], words[1]);
    case 87:
      return CHLLValue::ConstructRefOptional(words[0], words[1]);
    case 89:
      return CHLLValue::ConstructRefType89(words[0], words[1]);
    case 86:
      // An optional element is referred to by word offset rather than by index: with two words per
      // element, index 3 becomes slot 6.
      return CHLLValue::ConstructRefOptional(page, index * width);
    default:
      usernotice::Error(SJIS("配列要素の取得に失敗しました"));
      return CHLLValue::ConstructNone();
  }
}

}  // namespace arraylib
