// Reading native call arguments: the converting accessors, the slot
// pointers, the page views and method invocation of CHLLArg.
//
// Accessors never report: an argument that holds nothing readable (an empty
// option, a reference to a page or slot that does not exist, a kind that
// does not convert) reads as 0, 0.0, false, "" or null.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/format/format.h"
#include "base/utility.h"
#include "vm/hll/nativemachine.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/delegatepage.h"
#include "vm/pages/hllvalue.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"

namespace qeb43vm {

namespace {

enum class EClass { None, Int, Float, Bool, String };

EClass ClassOf(int32_t code) {
  switch (code) {
    case kTypeInt:
    case kTypeRefInt:
    case kTypeEnum:
    case kTypeRefEnum:
      return EClass::Int;
    case kTypeFloat:
    case kTypeRefFloat:
      return EClass::Float;
    case kTypeBool:
    case kTypeRefBool:
      return EClass::Bool;
    case kTypeString:
    case kTypeRefString:
      return EClass::String;
    default:
      return EClass::None;
  }
}

float WordToFloat(int32_t word) {
  float value;
  std::memcpy(&value, &word, sizeof(value));
  return value;
}

// Truncation toward zero, saturated; NaN reads as 0.
int32_t ArgFloatToInt(float value) {
  if (std::isnan(value))
    return 0;
  if (value >= 2147483648.0f)
    return INT32_MAX;
  if (value <= -2147483648.0f)
    return INT32_MIN;
  return static_cast<int32_t>(value);
}

// The text scanned as "%d" does: leading blanks, a sign, digits; 0 when no
// number is found.  Out-of-range numbers saturate.
int32_t ScanInt(const std::string& text) { return common::ScanIntSaturated(text.c_str()); }

float ScanFloat(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const float value = std::strtof(begin, &end);
  return end == begin ? 0.0f : value;
}


}  // namespace

// Where the value of a converting read lies.
struct CHLLArg::SRead {
  EClass kind = EClass::None;  // effective class; None for a generic read
  bool generic = false;
  enum class EPlace { Value, PageField, Slot, StringPage } place = EPlace::Value;
};

bool CHLLArg::Resolve(SRead& read) const {
  const int32_t code = m_type.GetCode();
  if (code == kTypeGeneric) {
    if (GenericOption(m_flags) && m_value != 0)
      return false;
    read.generic = true;
    const int32_t kind = GenericKind(m_flags);
    if (kind == kGenericPage) {
      read.place = SRead::EPlace::StringPage;
    } else if (kind == kGenericSlot || (kind == kGenericScalar && GenericRef(m_flags))) {
      read.place = SRead::EPlace::Slot;
    } else if (kind == kGenericScalar) {
      read.place = GenericOption(m_flags) ? SRead::EPlace::PageField : SRead::EPlace::Value;
    } else {
      return false;
    }
    return true;
  }

  int32_t effective = code;
  bool option = false;
  if (code == kTypeOption) {
    if (m_value > 0)
      return false;
    option = true;
    effective = Innermost().GetCode();
    if (effective == kTypeWrap)
      effective = Innermost().GetRefCode();
  } else if (code == kTypeWrap) {
    effective = m_type.GetRefCode();
  }
  read.kind = ClassOf(effective);
  if (read.kind == EClass::None)
    return false;
  if (read.kind == EClass::String) {
    read.place = SRead::EPlace::StringPage;
  } else if (IsRefType(effective)) {
    read.place = SRead::EPlace::Slot;
  } else {
    read.place = option ? SRead::EPlace::PageField : SRead::EPlace::Value;
  }
  return true;
}

int32_t* CHLLArg::SlotPointer() const {
  CPageTable* table = GetNativePageTable();
  CVarListPage* page = table ? table->GetVarListPage(m_page) : nullptr;
  if (!page || m_slot < 0 || m_slot >= page->GetWordCapacity())
    return nullptr;
  return page->Words() + m_slot;
}

bool CHLLArg::ReadScalarWord(const SRead& read, int32_t& word) const {
  switch (read.place) {
    case SRead::EPlace::Value:
      word = m_value;
      return true;
    case SRead::EPlace::PageField:
      word = m_page;
      return true;
    case SRead::EPlace::Slot: {
      const int32_t* slot = SlotPointer();
      if (!slot)
        return false;
      word = *slot;
      return true;
    }
    default:
      return false;
  }
}

bool CHLLArg::ReadText(const SRead& read, std::string& text) const {
  if (read.place != SRead::EPlace::StringPage)
    return false;
  CPageTable* table = GetNativePageTable();
  CStringPage* page = table ? table->GetStringPage(m_page) : nullptr;
  if (!page)
    return false;
  text = page->Text();
  return true;
}

// The accessors first answer the plain value kinds a compiled call passes
// most (int, float, bool by value) straight from the stored word; every
// other kind goes through Resolve.  Both give the same value.

bool CHLLArg::GetBool() const {
  switch (m_type.GetCode()) {
    case kTypeInt:
    case kTypeBool:
      return m_value != 0;
    case kTypeFloat:
      return WordToFloat(m_value) != 0.0f;
    default:
      break;
  }
  SRead read;
  if (!Resolve(read))
    return false;
  int32_t word = 0;
  if (read.generic || read.kind == EClass::Int || read.kind == EClass::Bool)
    return ReadScalarWord(read, word) && word != 0;
  if (read.kind == EClass::Float)
    return ReadScalarWord(read, word) && WordToFloat(word) != 0.0f;
  std::string text;
  return ReadText(read, text) && !text.empty();
}

int32_t CHLLArg::GetInt() const {
  switch (m_type.GetCode()) {
    case kTypeInt:
      return m_value;
    case kTypeBool:
      return m_value != 0 ? 1 : 0;
    case kTypeFloat:
      return ArgFloatToInt(WordToFloat(m_value));
    default:
      break;
  }
  SRead read;
  if (!Resolve(read))
    return 0;
  int32_t word = 0;
  if (read.generic || read.kind == EClass::Int)
    return ReadScalarWord(read, word) ? word : 0;
  if (read.kind == EClass::Bool)
    return ReadScalarWord(read, word) && word != 0 ? 1 : 0;
  if (read.kind == EClass::Float)
    return ReadScalarWord(read, word) ? ArgFloatToInt(WordToFloat(word)) : 0;
  std::string text;
  return ReadText(read, text) ? ScanInt(text) : 0;
}

float CHLLArg::GetFloat() const {
  switch (m_type.GetCode()) {
    case kTypeFloat:
      return WordToFloat(m_value);
    case kTypeInt:
      return static_cast<float>(m_value);
    case kTypeBool:
      return m_value != 0 ? 1.0f : 0.0f;
    default:
      break;
  }
  SRead read;
  if (!Resolve(read))
    return 0.0f;
  int32_t word = 0;
  if (read.generic || read.kind == EClass::Float)
    return ReadScalarWord(read, word) ? WordToFloat(word) : 0.0f;
  if (read.kind == EClass::Int)
    return ReadScalarWord(read, word) ? static_cast<float>(word) : 0.0f;
  if (read.kind == EClass::Bool)
    return ReadScalarWord(read, word) && word != 0 ? 1.0f : 0.0f;
  std::string text;
  return ReadText(read, text) ? ScanFloat(text) : 0.0f;
}

void CHLLArg::GetString(std::string& text) const {
  text.clear();
  SRead read;
  if (!Resolve(read))
    return;
  int32_t word = 0;
  if (read.generic || read.kind == EClass::String) {
    if (!ReadText(read, text))
      text.clear();
    return;
  }
  if (!ReadScalarWord(read, word))
    return;
  switch (read.kind) {
    case EClass::Int:
      text = common::FormatString("%d", word);
      break;
    case EClass::Float:
      text = common::FormatString("%f", double(WordToFloat(word)));
      break;
    case EClass::Bool:
      if (word != 0)
        text = "1";
      break;
    default:
      break;
  }
}

std::string CHLLArg::GetString() const {
  std::string text;
  GetString(text);
  return text;
}

namespace {
// The reference code a slot pointer is judged by: option layers followed,
// a wrap taken as its reference code.
int32_t RefCodeForPointer(const CObjType& innermost) {
  const int32_t code = innermost.GetCode();
  return code == kTypeWrap ? innermost.GetRefCode() : code;
}
}  // namespace

int32_t* CHLLArg::GetRefIntPtr() const {
  const int32_t code = m_type.GetCode();
  if (code == kTypeRefInt || code == kTypeRefBool || code == kTypeRefEnum)
    return SlotPointer();
  if (code == kTypeGeneric)
    return GenericKind(m_flags) == kGenericScalar && GenericRef(m_flags) ? SlotPointer() : nullptr;
  const int32_t innermost = RefCodeForPointer(Innermost());
  return innermost == kTypeRefInt || innermost == kTypeRefBool || innermost == kTypeRefEnum ? SlotPointer() : nullptr;
}

float* CHLLArg::GetRefFloatPtr() const {
  int32_t* slot = nullptr;
  const int32_t code = m_type.GetCode();
  if (code == kTypeRefFloat) {
    slot = SlotPointer();
  } else if (code == kTypeGeneric) {
    if (GenericKind(m_flags) == kGenericScalar && GenericRef(m_flags))
      slot = SlotPointer();
  } else if (RefCodeForPointer(Innermost()) == kTypeRefFloat) {
    slot = SlotPointer();
  }
  // Slots are 32-bit words that hold either kind; the script reads them back
  // by type.
  return reinterpret_cast<float*>(slot);
}

int32_t* CHLLArg::GetRefBoolPtr() const {
  if (m_type.GetCode() == kTypeGeneric)
    return GenericKind(m_flags) == kGenericScalar && GenericRef(m_flags) ? SlotPointer() : nullptr;
  return RefCodeForPointer(Innermost()) == kTypeRefBool ? SlotPointer() : nullptr;
}

bool CHLLArg::GetPageNumber(int32_t& page) const {
  if (!OwnsPageRef())
    return false;
  page = m_page;
  return true;
}

bool CHLLArg::GetSlotIndex(int32_t& slot) const {
  if (!IsSlotRef())
    return false;
  slot = m_slot;
  return true;
}

// Page views answer only for arguments that hold a page: the page field of a
// scalar argument is no page number, and must not name some unrelated page.
IString* CHLLArg::GetStringPage() const {
  CPageTable* table = GetNativePageTable();
  return table && OwnsPageRef() ? table->GetStringPage(m_page) : nullptr;
}

IVMArray* CHLLArg::GetArrayPage() const {
  CPageTable* table = GetNativePageTable();
  return table && OwnsPageRef() ? table->GetArrayPage(m_page) : nullptr;
}

IVMStruct* CHLLArg::GetStructPage() const {
  CPageTable* table = GetNativePageTable();
  return table && OwnsPageRef() ? table->GetStructPage(m_page) : nullptr;
}

IVMDelegate* CHLLArg::GetDelegatePage() const {
  CPageTable* table = GetNativePageTable();
  return table && OwnsPageRef() ? table->GetDelegatePage(m_page) : nullptr;
}

CHLLArg CHLLArg::InvokeMethod(std::vector<CHLLValue>& arguments) const {
  CHLLArg result;
  if (m_type.GetCode() != kTypeMethod)
    return result;
  INativeMachine* machine = GetNativeMachine();
  if (!machine)
    return result;
  machine->RunMethod(m_value, m_page, arguments, result);
  return result;
}

}  // namespace qeb43vm
