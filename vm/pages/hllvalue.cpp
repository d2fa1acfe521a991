// Native value records: construction, write-back, flattening, and reading
// arguments off the machine's stack.  The converting accessors of CHLLArg
// live in vm/program/hllarg.cpp.
#include "vm/pages/hllvalue.h"

#include <cstring>

#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"

namespace qeb43vm {

namespace {
// Table used by every native value helper. While it is null, constructors that need pages give
// none values and no pages are released.
CPageTable* g_nativePageTable = nullptr;

// These codes keep their whole value in m_value and own no page, which is what lets the destructor
// skip Destroy.
bool IsPlainHLLWordCode(int32_t code) {
  return code == kTypeNone || code == kTypeVoid || code == kTypeInt || code == kTypeFloat || code == kTypeBool;
}

// A new int-like array page holding `words`, one word per element; -1 on
// failure (nothing left behind).
int32_t MakeWordArray(CPageTable& table, int32_t elementCode, const int32_t* words, size_t count) {
  // Counts above INT32_MAX / 4 are refused, so the int32 casts below keep the value.
  if (count > size_t(INT32_MAX / 4))
    return -1;
  const int32_t page = table.CreateArray(CObjType(elementCode));
  if (page < 0)
    return -1;
  CArrayPage* array = table.GetArrayPage(page);
  // An empty source gives an unallocated array page (Numof 0).
  if (count == 0)
    return page;
  // The memcpy below needs exactly one word per element; otherwise the page is dropped again and
  // nothing is left behind.
  if (!array || !array->AllocElements(int32_t(count), false) || array->GetWordsPerElement() != 1) {
    table.PageDec(page);
    return -1;
  }
  std::memcpy(array->Words(), words, count * sizeof(int32_t));
  return page;
}

int32_t MakeStringArray(CPageTable& table, const std::vector<std::string>& texts) {
  if (texts.size() > size_t(INT32_MAX / 4))
    return -1;
  const int32_t page = table.CreateArray(CObjType(kTypeString));
  if (page < 0)
    return -1;
  if (texts.empty())
    return page;
  CArrayPage* array = table.GetArrayPage(page);
  bool ok = array && array->AllocElements(int32_t(texts.size()), false);
  for (size_t i = 0; ok && i < texts.size(); ++i)
    ok = array->SetString(int32_t(i), texts[i].c_str());
  if (ok)
    return page;
  table.PageDec(page);
  return -1;
}
}  // namespace

CPageTable* GetNativePageTable() { return g_nativePageTable; }

CPageTable* SetNativePageTable(CPageTable* table) {
  CPageTable* previous = g_nativePageTable;
  g_nativePageTable = table;
  // Returns the previous table so that a caller can restore it.
  return previous;
}

// ===========================================================================
// CHLLValue
// ===========================================================================
CHLLValue::CHLLValue(CHLLValue&& other) noexcept
    : m_type(other.m_type),
      m_value(other.m_value),
      m_page(other.m_page),
      m_slot(other.m_slot),
      m_host(other.m_host),
      m_hostKind(other.m_hostKind),
      m_nested(std::move(other.m_nested)) {
  // The moved-from value becomes a none value with no host or nested value, so its destructor
  // takes the early return: nothing is written back and no page is dropped.
  other.m_type = kTypeNone;
  other.m_host = nullptr;
  other.m_hostKind = EHost::None;
}

CHLLValue& CHLLValue::operator=(CHLLValue&& other) noexcept {
  if (this == &other)
    return *this;
  // This value's own write-back and page reference are settled before its fields are overwritten.
  Destroy();
  m_type = other.m_type;
  m_value = other.m_value;
  m_page = other.m_page;
  m_slot = other.m_slot;
  m_host = other.m_host;
  m_hostKind = other.m_hostKind;
  m_nested = std::move(other.m_nested);
  other.m_type = kTypeNone;
  other.m_host = nullptr;
  other.m_hostKind = EHost::None;
  return *this;
}

// Most values a library answers are plain numbers, which hold no page (not
// IsPageRefType), write nothing back (no reference code) and nest nothing:
// those go without the walk through Destroy.
CHLLValue::~CHLLValue() {
  if (!m_host && !m_nested && IsPlainHLLWordCode(m_type))
    return;
  Destroy();
}

void CHLLValue::Destroy() {
  // Write-back comes before PageDec because it reads the page this value still holds.
  WriteBack();
  if (IsPageRefType(m_type) && m_page >= 0) {
    if (CPageTable* table = GetNativePageTable())
      table->PageDec(m_page);
  }
  // After the reset the value meets the destructor's early-return test, so destroying it a second
  // time does nothing.
  m_type = kTypeNone;
  m_host = nullptr;
  m_hostKind = EHost::None;
  DeleteNested();
}

float CHLLValue::GetFloatValue() const {
  float value;
  // Float values are kept as their bit pattern in the int32 word.
  std::memcpy(&value, &m_value, sizeof(value));
  return value;
}

CHLLValue CHLLValue::ConstructNone() { return CHLLValue(); }

CHLLValue CHLLValue::ConstructTyped(int32_t code) {
  CHLLValue value;
  value.m_type = code;
  // Page -1 means a reference code here names no page to drop.
  value.m_page = -1;
  return value;
}

CHLLValue CHLLValue::ConstructBool(bool flag) {
  CHLLValue value;
  value.m_type = kTypeBool;
  value.m_value = flag ? 1 : 0;
  return value;
}

CHLLValue CHLLValue::ConstructInt(int32_t number) {
  CHLLValue value;
  value.m_type = kTypeInt;
  value.m_value = number;
  return value;
}

CHLLValue CHLLValue::ConstructFloat(float number) {
  CHLLValue value;
  value.m_type = kTypeFloat;
  std::memcpy(&value.m_value, &number, sizeof(number));
  return value;
}

CHLLValue CHLLValue::OwningPage(int32_t code, int32_t page) {
  // A negative page, such as a failed creation, gives a none value instead.
  if (page < 0)
    return ConstructNone();
  CHLLValue value;
  value.m_type = code;
  value.m_page = page;
  return value;
}

CHLLValue CHLLValue::ConstructString(const std::string& text) {
  CPageTable* table = GetNativePageTable();
  const int32_t page = table ? table->CreateString(text) : -1;
  return OwningPage(kTypeString, page);
}

CHLLValue CHLLValue::ConstructStringFromText(const char* text) { return ConstructString(text ? text : ""); }

CHLLValue CHLLValue::ConstructBoundScalar(int32_t code, int32_t word, void* host, EHost kind) {
  CPageTable* table = GetNativePageTable();
  if (!host || !table)
    return ConstructNone();
  // The one-element backing array uses float for RefFloat, bool for RefBool and int for every
  // other code.
  const int32_t elementCode = code == kTypeRefFloat ? kTypeFloat : code == kTypeRefBool ? kTypeBool : kTypeInt;
  const int32_t page = MakeWordArray(*table, elementCode, &word, 1);
  if (page < 0)
    return ConstructNone();
  CHLLValue value = OwningPage(code, page);
  // Slot 0 is the array's only word; WriteBack copies Words()[0] back into the host variable.
  value.m_slot = 0;
  value.m_host = host;
  value.m_hostKind = kind;
  return value;
}

CHLLValue CHLLValue::ConstructRefIntBound(int32_t* host) {
  // A null host yields word 0, but ConstructBoundScalar then returns none anyway.
  return ConstructBoundScalar(kTypeRefInt, host ? *host : 0, host, EHost::Int);
}

CHLLValue CHLLValue::ConstructRefFloatBound(float* host) {
  int32_t word = 0;
  if (host)
    std::memcpy(&word, host, sizeof(word));
  return ConstructBoundScalar(kTypeRefFloat, word, host, EHost::Float);
}

CHLLValue CHLLValue::ConstructRefBoolBound(bool* host) {
  return ConstructBoundScalar(kTypeRefBool, host && *host ? 1 : 0, host, EHost::Bool);
}

CHLLValue CHLLValue::ConstructRefStringBound(std::string* host) {
  CPageTable* table = GetNativePageTable();
  if (!host || !table)
    return ConstructNone();
  const int32_t page = table->CreateString(*host);
  if (page < 0)
    return ConstructNone();
  CHLLValue value = OwningPage(kTypeRefString, page);
  value.m_host = host;
  value.m_hostKind = EHost::String;
  return value;
}

CHLLValue CHLLValue::ConstructRefIntArrayBound(std::vector<int32_t>* host) {
  CPageTable* table = GetNativePageTable();
  if (!host || !table)
    return ConstructNone();
  const int32_t page = MakeWordArray(*table, kTypeInt, host->data(), host->size());
  if (page < 0)
    return ConstructNone();
  CHLLValue value = OwningPage(kTypeRefArray, page);
  value.m_host = host;
  value.m_hostKind = EHost::IntArray;
  return value;
}

CHLLValue CHLLValue::ConstructRefStringArrayBound(std::vector<std::string>* host) {
  CPageTable* table = GetNativePageTable();
  if (!host || !table)
    return ConstructNone();
  const int32_t page = MakeStringArray(*table, *host);
  if (page < 0)
    return ConstructNone();
  CHLLValue value = OwningPage(kTypeRefArray, page);
  value.m_host = host;
  value.m_hostKind = EHost::StringArray;
  return value;
}

CHLLValue CHLLValue::ConstructIntArray(const std::vector<int32_t>& values) {
  CPageTable* table = GetNativePageTable();
  const int32_t page = table ? MakeWordArray(*table, kTypeInt, values.data(), values.size()) : -1;
  return OwningPage(kTypeArray, page);
}

CHLLValue CHLLValue::ConstructStringArray(const std::vector<std::string>& texts) {
  CPageTable* table = GetNativePageTable();
  const int32_t page = table ? MakeStringArray(*table, texts) : -1;
  return OwningPage(kTypeArray, page);
}

CHLLValue CHLLValue::ConstructCopy(int32_t code, int32_t source) {
  CPageTable* table = GetNativePageTable();
  const int32_t page = table ? table->CopyPage(source) : -1;
  return OwningPage(code, page);
}

CHLLValue CHLLValue::ConstructRef(int32_t code, int32_t page, int32_t slot) {
  // Page -1 takes no reference. Any other page gets one count here, which Destroy later drops; if
  // the count cannot be taken, the result is none.
  if (page != -1) {
    CPageTable* table = GetNativePageTable();
    if (!table || !table->PageInc(page))
      return ConstructNone();
  }
  CHLLValue value;
  value.m_type = code;
  value.m_page = page;
  value.m_slot = slot;
  return value;
}

CHLLValue CHLLValue::ConstructReference(int32_t page, int32_t slot, int32_t elementCode) {
  // Element codes not listed below fall back to kTypeWrap.
  int32_t code = kTypeWrap;
  switch (elementCode) {
    case kTypeInt:
      code = kTypeRefInt;
      break;
    case kTypeFloat:
      code = kTypeRefFloat;
      break;
    case kTypeString:
      code = kTypeRefString;
      break;
    case kTypeStruct:
      code = kTypeRefStruct;
      break;
    case kTypeBool:
      code = kTypeRefBool;
      break;
    case kTypeArray:
      code = kTypeRefArray;
      break;
    case kTypeOption:
      code = kTypeRefOption;
      break;
    case kTypeStructTarget:
      code = kTypeRefStructSlot;
      break;
    default:
      break;
  }
  return ConstructRef(code, page, slot);
}

CHLLValue CHLLValue::ConstructArraySelection(int32_t source, const std::vector<int32_t>& indices) {
  CPageTable* table = GetNativePageTable();
  CArrayPage* from = table ? table->GetArrayPage(source) : nullptr;
  if (!from)
    return ConstructNone();
  const int32_t elementCode = from->GetElementTypeRef().GetCode();
  // Arrays of arrays are refused, so only flat arrays are copied by selection.
  if (elementCode == kTypeArray || elementCode == kTypeRefArray)
    return ConstructNone();
  const int32_t page = table->CreateArray(from->GetElementTypeRef());
  if (page < 0)
    return ConstructNone();
  CArrayPage* copy = table->GetArrayPage(page);
  // With no indices the copy stays unallocated and is still returned.
  if (!indices.empty() && (!copy || !copy->CopySelected(from, indices))) {
    table->PageDec(page);
    return ConstructNone();
  }
  CHLLValue value;
  value.m_type = kTypeArray;
  value.m_page = page;
  return value;
}

CHLLValue CHLLValue::ConstructArrayOfReferences(int32_t source) {
  CPageTable* table = GetNativePageTable();
  CArrayPage* from = table ? table->GetArrayPage(source) : nullptr;
  if (!from)
    return ConstructNone();
  const CObjType element = from->GetElementTypeRef();
  const int32_t elementCode = element.GetCode();
  // byPage elements are themselves page numbers, so the reference names that page. bySlot elements
  // are referred to as (source array page, word offset).
  const bool byPage = elementCode == kTypeString || elementCode == kTypeStruct || elementCode == kTypeDelegate;
  const bool bySlot = elementCode == kTypeInt || elementCode == kTypeFloat || elementCode == kTypeBool ||
                      elementCode == kTypeWrap || elementCode == kTypeOption || elementCode == kTypeEnum;
  if (!byPage && !bySlot)
    return ConstructNone();

  const int32_t count = from->Numof();
  const int32_t sourceWords = from->GetWordsPerElement();
  const int32_t page = table->CreateArray(CObjType::MakeWrap(element));
  if (page < 0)
    return ConstructNone();
  CArrayPage* refs = table->GetArrayPage(page);
  // An empty source needs no allocation, and the loop then does nothing.
  bool ok = refs && (count == 0 || refs->AllocElements(count, false));
  const int32_t refWords = ok ? refs->GetWordsPerElement() : 0;
  for (int32_t i = 0; ok && i < count; ++i) {
    // The source may have changed while elements were made; re-read it.
    from = table->GetArrayPage(source);
    if (!from || from->Numof() <= i) {
      ok = false;
      break;
    }
    int32_t* words = refs->ElementWords(i);
    // For bySlot elements every reference targets the source array page, which gets one count per
    // element.
    const int32_t target = byPage ? from->ElementWords(i)[0] : source;
    if (target >= 0 && !table->PageInc(target)) {
      ok = false;
      break;
    }
    // The new target's count is taken before the word that element held is released.
    const int32_t old = words[0];
    words[0] = target;
    if (refWords > 1)
      words[1] = byPage ? 0 : i * sourceWords;
    if (old >= 0)
      table->PageDec(old);
  }
  if (!ok) {
    table->PageDec(page);
    return ConstructNone();
  }
  CHLLValue value;
  value.m_type = kTypeArray;
  value.m_page = page;
  return value;
}

// m_value carries the null level and m_slot the number of value words; PushWords and PushOntoStack
// write that many -1 words before the level.
CHLLValue CHLLValue::ConstructEmptyOption(int32_t nullLevel, int32_t valueWords) {
  CHLLValue value;
  value.m_type = kTypeOption;
  value.m_value = nullLevel;
  value.m_slot = valueWords;
  return value;
}

CHLLValue CHLLValue::ConstructOption(CHLLValue inner) {
  // A none inner value makes the whole option none.
  if (inner.IsNone())
    return ConstructNone();
  CHLLValue value;
  value.m_type = kTypeOption;
  value.m_nested = std::make_unique<CHLLValue>(std::move(inner));
  return value;
}

void CHLLValue::WriteBack() {
  // Only host-bound reference values write back; every other value returns here.
  if (!m_host || !IsRefType(m_type))
    return;
  CPageTable* table = GetNativePageTable();
  if (!table)
    return;
  if (m_type == kTypeRefString) {
    CStringPage* page = table->GetStringPage(m_page);
    if (page && m_hostKind == EHost::String)
      *static_cast<std::string*>(m_host) = page->Text();
    return;
  }
  CArrayPage* array = table->GetArrayPage(m_page);
  if (!array)
    return;
  switch (m_type) {
    case kTypeRefInt:
    case kTypeRefFloat:
    case kTypeRefEnum:
    case kTypeRefBool: {
      // A slot outside the array's words writes nothing back.
      if (m_slot < 0 || m_slot >= array->GetWordCapacity())
        return;
      const int32_t word = array->Words()[m_slot];
      if (m_hostKind == EHost::Bool)
        *static_cast<bool*>(m_host) = word != 0;
      else if (m_hostKind == EHost::Int || m_hostKind == EHost::Float)
        std::memcpy(m_host, &word, sizeof(word));
      return;
    }
    case kTypeRefArray: {
      const int32_t count = array->Numof();
      const int32_t elementCode = array->GetElementTypeRef().GetCode();
      // Words are copied as they are, so float elements reach an int host vector as bit patterns.
      if (m_hostKind == EHost::IntArray && (elementCode == kTypeInt || elementCode == kTypeFloat) &&
          array->GetWordsPerElement() == 1) {
        auto& host = *static_cast<std::vector<int32_t>*>(m_host);
        host.assign(array->Words(), array->Words() + count);
      } else if (m_hostKind == EHost::StringArray && elementCode == kTypeString) {
        auto& host = *static_cast<std::vector<std::string>*>(m_host);
        // After the resize, elements whose string page is missing keep their old text, or stay
        // empty if they are new.
        host.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
          if (CStringPage* text = table->GetStringPage(array->ElementWords(i)[0]))
            host[size_t(i)] = text->Text();
        }
      }
      return;
    }
    default:
      return;
  }
}

bool CHLLValue::PushWords(std::vector<int32_t>& words) const {
  // A nested value is flattened first, then followed by a trailing 0 unless it is itself an
  // option: an option holding int 5 gives [5, 0]. An empty option with m_slot 2 and level 1 gives
  // [-1, -1, 1].
  if (m_type == kTypeOption) {
    if (m_nested) {
      if (!m_nested->PushWords(words))
        return false;
      if (m_nested->m_type != kTypeOption)
        words.push_back(0);
      return true;
    }
    for (int32_t i = 0; i < m_slot; ++i)
      words.push_back(-1);
    words.push_back(m_value);
    return true;
  }
  if (IsValueType(m_type)) {
    words.push_back(m_value);
    return true;
  }
  if (IsSlotRefType(m_type)) {
    words.push_back(m_page);
    words.push_back(m_slot);
    return true;
  }
  // Unlike PushOntoStack, this flattening takes no page count.
  if (IsPageRefType(m_type)) {
    words.push_back(m_page);
    return true;
  }
  return false;
}

bool CHLLValue::PushOntoStack(IHLLWordStack& stack) const {
  // Void pushes nothing and succeeds.
  if (m_type == kTypeVoid)
    return true;
  if (m_type == kTypeOption) {
    if (m_nested) {
      if (!m_nested->PushOntoStack(stack))
        return false;
      return m_nested->m_type == kTypeOption || stack.PushWord(0);
    }
    for (int32_t i = 0; i < m_slot; ++i)
      if (!stack.PushWord(-1))
        return false;
    return stack.PushWord(m_value);
  }
  if (IsValueType(m_type))
    return stack.PushWord(m_value);
  if (!IsPageRefType(m_type))
    return false;
  // Page first, then the slot for slot references. The stack's copy gets its own count, because
  // this value keeps and later drops its own.
  if (!stack.PushWord(m_page))
    return false;
  if (IsSlotRefType(m_type) && !stack.PushWord(m_slot))
    return false;
  if (m_page < 0)
    return true;
  CPageTable* table = GetNativePageTable();
  return table && table->PageInc(m_page);
}

// ===========================================================================
// CHLLArg: records and predicates
// ===========================================================================
CHLLArg::CHLLArg(CHLLArg&& other) noexcept
    : m_type(std::move(other.m_type)),
      m_flags(other.m_flags),
      m_value(other.m_value),
      m_page(other.m_page),
      m_slot(other.m_slot) {
  // The moved-from arg no longer describes the page reference that moved out, so its Clear has
  // nothing to drop.
  other.m_type = CObjType();
  other.m_flags = 0;
}

CHLLArg& CHLLArg::operator=(CHLLArg&& other) noexcept {
  if (this == &other)
    return *this;
  // This arg's own page count is dropped before it takes over the other's.
  Clear();
  m_type = std::move(other.m_type);
  m_flags = other.m_flags;
  m_value = other.m_value;
  m_page = other.m_page;
  m_slot = other.m_slot;
  other.m_type = CObjType();
  other.m_flags = 0;
  return *this;
}

void CHLLArg::Clear() {
  // Only args that own a page reference, and name a real page, drop a count.
  if (OwnsPageRef() && m_page >= 0) {
    if (CPageTable* table = GetNativePageTable())
      table->PageDec(m_page);
  }
  m_type = CObjType();
  m_flags = 0;
}

const CObjType& CHLLArg::Innermost() const {
  const CObjType* type = &m_type;
  // Descriptors from a program are at most CObjType::kMaxDepth deep.
  for (int depth = 0; type->GetCode() == kTypeOption && depth < CObjType::kMaxDepth; ++depth) {
    const CObjType* inner = type->GetFirstSubType();
    // An option without a subtype ends the walk at the option itself.
    if (!inner)
      break;
    type = inner;
  }
  return *type;
}

bool CHLLArg::IsScalarValue() const {
  const int32_t code = Innermost().GetCode();
  if (code == kTypeGeneric)
    return GenericKind(m_flags) == kGenericScalar && !GenericRef(m_flags);
  return IsValueType(code);
}

bool CHLLArg::OwnsPageRef() const {
  const int32_t code = Innermost().GetCode();
  if (code == kTypeGeneric) {
    const int32_t kind = GenericKind(m_flags);
    return (kind == kGenericScalar && GenericRef(m_flags)) || kind == kGenericPage || kind == kGenericSlot;
  }
  return IsPageRefType(code);
}

bool CHLLArg::IsSlotRef() const {
  const CObjType& type = Innermost();
  switch (type.GetCode()) {
    case kTypeRefInt:
    case kTypeRefFloat:
    case kTypeRefBool:
    case kTypeRefOption:
    case kTypeRefStructSlot:
    case kTypeRefEnum:
      return true;
    case kTypeWrap:
      // A two-word wrap holds a (page, slot) pair, so it is treated as a slot reference.
      return type.GetWordCount() == 2;
    case kTypeGeneric:
      return (GenericKind(m_flags) == kGenericScalar && GenericRef(m_flags)) || GenericKind(m_flags) == kGenericSlot;
    default:
      return false;
  }
}

bool CHLLArg::IsReference() const {
  const int32_t code = Innermost().GetCode();
  if (code == kTypeGeneric)
    return GenericRef(m_flags);
  return IsRefType(code);
}

bool CHLLArg::ConstructFromStack(const CObjType& type, IHLLWordStack& stack, int32_t flags) {
  Clear();
  m_type = type;
  // Flags are kept only for generic types; every other type ignores them.
  m_flags = type.GetCode() == kTypeGeneric ? flags : 0;
  m_value = m_page = m_slot = 0;
  const int32_t code = type.GetCode();
  bool ok = true;
  if (code == kTypeOption || (code == kTypeGeneric && (m_flags & kGenericOptionBit))) {
    // Pops run in the reverse of the push order (page, then slot, then value), so the value comes
    // off first.
    ok = stack.PopWord(m_value) && (!IsSlotRef() || stack.PopWord(m_slot)) && stack.PopWord(m_page);
  } else if (IsScalarValue()) {
    ok = stack.PopWord(m_value);
  } else if (IsSlotRef()) {
    // The slot was pushed after the page, so it is popped first.
    ok = stack.PopWord(m_slot) && stack.PopWord(m_page);
  } else if (OwnsPageRef()) {
    ok = stack.PopWord(m_page);
  } else if (code == kTypeMethod) {
    ok = stack.PopWord(m_value) && stack.PopWord(m_page);
  } else if (code != kTypeVoid) {
    m_type = CObjType();
    m_flags = 0;
    return true;
  }
  if (!ok) {
    // What was popped is no reference of ours.
    m_type = CObjType();
    m_flags = 0;
    return false;
  }
  // Only reference args take a count of their own here, and Clear drops it later.
  if (IsReference() && OwnsPageRef() && m_page >= 0) {
    CPageTable* table = GetNativePageTable();
    if (!table || !table->PageInc(m_page))
      m_page = -1;  // names no page: nothing to drop later
  }
  return true;
}

void CHLLArg::Adopt(const CObjType& type, int32_t flags, int32_t value, int32_t page, int32_t slot) {
  // The old contents are released first; the given page is stored as it is, with no count taken.
  Clear();
  m_type = type;
  m_flags = type.GetCode() == kTypeGeneric ? flags : 0;
  m_value = value;
  m_page = page;
  m_slot = slot;
}

}  // namespace qeb43vm
