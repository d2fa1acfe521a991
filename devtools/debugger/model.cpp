/*
 * Reads the machine's pages through the debug views that Init or Attach stores and turns them into
 * names, type texts and value texts. Each page is a run of 32-bit words whose meaning comes from
 * type codes in the ain file view; the helpers in the unnamed namespace map those codes to text,
 * to whether a word names another page, and to array element widths. The Write* methods serialise
 * these results for the analysis tool through a CFileImageMaker, while SetValueFromText and
 * ApplyValuePayload write values back into page memory. CheckReferenceCounts walks every page
 * reachable from the stack roots and compares the references it counts with the machine's own
 * counts. Each query first checks m_page, and often m_ainFile, and returns empty, -1, kFree or
 * false while they are null, so results mean something only after a successful attach.
 */
#include "devtools/debugger/model.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/fileimage.h"
#include "base/imemory.h"
#include "base/sjis.h"
#include "base/utility.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "interfaces/ivm.h"
#include "vm/debug/debugviews.h"
#include "vm/pages/objtype.h"
#include "vm/pages/typetext.h"

namespace qvanalysis {

namespace {

// Type records nest a few levels in a real program; deeper ones are no
// program's and read as having no text.
constexpr int kMaxTypeNesting = 64;
// The value text a tool writes is a short text; a string longer than this
// is not written.
constexpr size_t kMaxValueText = 16u << 20;

// These values are what GetPageKind returns, and they are also written as the leading kind word of
// the WritePage and WritePageList payloads, so changing one changes what the tool receives.
enum EPageKind : int32_t {
  kFree = -1,
  kGlobal = 0,
  kFunction = 1,
  kString = 2,
  kArray = 3,
  kStruct = 4,
  kDelegate = 5,
};

// A missing type yields -1, which every switch on a code in this file either rejects or treats as
// a plain value.
int32_t CodeOf(const ObjType* type) { return type != nullptr ? type->GetType() : -1; }

// The first subtype is the wrapped or element type. When there is none the result is null, and
// callers handle that like a missing type.
const ObjType* Inner(const ObjType* type) {
  return type != nullptr && type->GetSubTypeCount() > 0 ? type->GetSubType(0) : nullptr;
}

std::string TypeText(const ObjType* type, int depth) {
  if (type == nullptr || depth > kMaxTypeNesting)
    return "???";
  qeb43vm::STypeTextStyle style;
  // Structs and interfaces read as their names, delegates and enums as the
  // kind's word.
  style.name = [type](qeb43vm::ETypeNameKind kind) {
    if (kind == qeb43vm::ETypeNameKind::kDelegate || kind == qeb43vm::ETypeNameKind::kEnum)
      return std::string(qeb43vm::TypeNameKindWord(kind));
    return type->GetTypeName();
  };
  // Captures type and depth by reference, so the style must not outlive this call; each element
  // level adds one to depth.
  style.element = [&]() { return TypeText(Inner(type), depth + 1); };
  return qeb43vm::TypeCodeText(type->GetType(), style);
}

// Code 86 answers for its inner type, so 86 over a plain int code is not a reference while 86 over
// 12 is.
bool IsReference(const ObjType* type, int depth) {
  if (type == nullptr || depth > kMaxTypeNesting)
    return false;
  switch (type->GetType()) {
    case 12:
    case 13:
    case 18:
    case 19:
    case 20:
    case 21:
    case 51:
    case 63:
    case 67:
    case 74:
    case 75:
    case 79:
    case 80:
    case 82:
    case 87:
    case 89:
    case 93:
      return true;
    case 86:
      return IsReference(Inner(type), depth + 1);
    default:
      return false;
  }
}

// An element shown with the reference count of the page its word names:
// every typed element but the plain values.
bool IsReferenceElement(const ObjType* type) {
  switch (CodeOf(type)) {
    case -1:
    case 10:
    case 11:
    case 12:
    case 47:
    case 86:
    case 92:
      return false;
    default:
      return true;
  }
}

// Words one element of an array of this type takes; 0 for none known.
int32_t WordsPerElement(const ObjType* type, int depth) {
  if (type == nullptr || depth > kMaxTypeNesting)
    return 0;
  switch (type->GetType()) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 20:
    case 21:
    case 47:
    case 63:
    case 67:
    case 79:
    case 80:
    case 92:
      return 1;
    case 18:
    case 19:
    case 51:
    case 87:
    case 89:
    case 93:
      return 2;
    case 82:
      // For 82 the width depends on the inner code. For example, inner 12 gives 1 and inner 10
      // gives 2, while an inner code not listed gives 0, which walkArray treats as a failure.
      switch (CodeOf(Inner(type))) {
        case 10:
        case 11:
        case 47:
        case 82:
        case 86:
        case 92:
        case 100:
          return 2;
        case 12:
        case 13:
        case 63:
        case 79:
          return 1;
        default:
          return 0;
      }
    case 86: {
      const ObjType* inner = Inner(type);
      if (inner == nullptr)
        return 0;
      const int32_t words = WordsPerElement(inner, depth + 1);
      // An 86 adds one word to its inner width unless the inner is itself 86. So 86 over 10 gives
      // 1+1=2, and 86 over 86 over 10 still gives 2.
      return inner->GetType() == 86 ? words : words + 1;
    }
    default:
      return 0;
  }
}

// The format must take exactly one int. 64 bytes holds any int32 in the short formats used here
// ("%d", "[%d]", "<%7d>").
std::string FormatText(const char* format, int32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string MakeTypeText(const ObjType* type) { return TypeText(type, 0); }

bool IsReferenceType(const ObjType* type) { return IsReference(type, 0); }

// ---------------------------------------------------------------------------
// Set-up

CModel::CModel(IDebugFile* debugFile) : m_debugFile(debugFile) {}

CModel::~CModel() = default;

// A missing main system falls through to Init(nullptr), which attaches null views and returns
// false.
bool CModel::Init() {
  IMainSystem* mainSystem = mainsystem::GetMainSystem();
  return Init(mainSystem != nullptr ? static_cast<IVM*>(mainSystem->QueryInterface(&mainsystem::kVMId)) : nullptr);
}

bool CModel::Init(IVM* vm) {
  if (vm == nullptr)
    return Attach(nullptr, nullptr, nullptr);
  using qeb43vm::CVMDebugViews;
  // Each view is looked up separately, and only the first of the page interface ids is asked for.
  return Attach(static_cast<qeb43vm::IVMDebug*>(vm->QueryInterface(&CVMDebugViews::kDebugId)),
                static_cast<qeb43vm::IVMDebugPage*>(vm->QueryInterface(&CVMDebugViews::kDebugPageIds[0])),
                static_cast<qeb43vm::IVMDebugAinFile*>(vm->QueryInterface(&CVMDebugViews::kDebugAinFileId)));
}

bool CModel::Attach(qeb43vm::IVMDebug* debug, qeb43vm::IVMDebugPage* page, qeb43vm::IVMDebugAinFile* ainFile) {
  m_debug = debug;
  m_page = page;
  m_ainFile = ainFile;
  // The call stack is handed the same three views on every attach, including null ones.
  const bool stack = m_callStack.Init(debug, page, ainFile);
  // The views are stored even when the result is false, so a partly attached model answers the
  // missing parts with its empty fallbacks.
  return debug != nullptr && page != nullptr && ainFile != nullptr && stack;
}

// ---------------------------------------------------------------------------
// Source files

std::string CModel::GetSourceFileName(int32_t fileIndex) const {
  const char* name = m_debugFile != nullptr ? m_debugFile->GetSourceFileName(fileIndex) : nullptr;
  // A null view or an unknown index gives "", never a null pointer.
  return name != nullptr ? name : "";
}

int32_t CModel::FindSourceFile(const std::string& name) const {
  const int32_t count = m_debugFile != nullptr ? m_debugFile->GetSourceFileCount() : 0;
  // This is a linear scan that compares bytes exactly; null names are skipped and the first match
  // wins.
  for (int32_t i = 0; i < count; ++i) {
    const char* candidate = m_debugFile->GetSourceFileName(i);
    if (candidate != nullptr && name == candidate)
      return i;
  }
  return -1;
}

// ---------------------------------------------------------------------------
// Pages

int32_t CModel::GetPageCount() const { return m_page != nullptr ? m_page->GetPageSlotCount() : 0; }

// Without a page view every page reads as free, so the kind switches below fall to their free or
// default branch.
int32_t CModel::GetPageKind(int32_t page) const { return m_page != nullptr ? m_page->GetPageKind(page) : kFree; }

int32_t CModel::GetRefCount(int32_t page) const { return m_page != nullptr ? m_page->GetRefCount(page) : -1; }

bool CModel::ReadWord(int32_t page, int32_t element, int32_t& word) const {
  IMemory* memory = m_page != nullptr ? m_page->GetPageMemory(page) : nullptr;
  const uint8_t* data = memory != nullptr ? memory->GetData() : nullptr;
  // Bounds are counted in whole words: a 10-byte page has 2 words, so element 2 is refused and the
  // trailing bytes are never read.
  if (data == nullptr || element < 0 || element >= memory->GetSize() / 4)
    return false;
  // memcpy reads the word without assuming the byte buffer is aligned for int32_t; the byte order
  // is the host's.
  std::memcpy(&word, data + static_cast<size_t>(element) * 4, 4);
  return true;
}

bool CModel::SetElementValue(int32_t page, int32_t element, int32_t value) {
  IMemory* memory = m_page != nullptr ? m_page->GetPageMemory(page) : nullptr;
  uint8_t* data = memory != nullptr ? memory->GetData() : nullptr;
  // These are the same bounds as ReadWord, so a value is written only where a word can later be
  // read back.
  if (data == nullptr || element < 0 || element >= memory->GetSize() / 4)
    return false;
  std::memcpy(data + static_cast<size_t>(element) * 4, &value, 4);
  return true;
}

bool CModel::GetStringPageText(int32_t page, std::string& text) const {
  IMemory* memory = m_page != nullptr ? m_page->GetPageMemory(page) : nullptr;
  const uint8_t* data = memory != nullptr ? memory->GetData() : nullptr;
  if (data == nullptr)
    return false;
  const size_t size = static_cast<size_t>(memory->GetSize());
  // strnlen is bounded by the page size, so a page without a zero byte yields all of its bytes and
  // nothing beyond them.
  text.assign(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), size));
  return true;
}

std::string CModel::GetPageName(int32_t page) const {
  switch (GetPageKind(page)) {
    case kGlobal:
      return SJIS("グローバルページ");
    case kFunction: {
      // m_page is not null here, because the kFunction kind can only come from the page view.
      const char* name = m_ainFile != nullptr ? m_ainFile->GetFunctionName(m_page->GetFunctionNumber(page)) : nullptr;
      return name != nullptr ? std::string(name) + "()" : SJIS("関数");
    }
    case kString: {
      std::string text;
      // The text is shown quoted, and an unreadable page shows as an empty pair of quotes.
      return GetStringPageText(page, text) ? "\"" + text + "\"" : "\"\"";
    }
    case kArray:
      // For example, an element type reading "float" gives "array<float>".
      return "array<" + MakeTypeText(m_page->GetArrayElementType(page)) + ">";
    case kStruct: {
      const char* name = m_ainFile != nullptr ? m_ainFile->GetStructName(m_page->GetStructNumber(page)) : nullptr;
      return name != nullptr ? name : SJIS("構造体");
    }
    case kDelegate:
      return "delegate";
    case kFree:
      return "(empty)";
    default:
      return "???";
  }
}

int32_t CModel::GetElementCount(int32_t page) const {
  if (m_page == nullptr || m_ainFile == nullptr)
    return 0;
  int32_t count = 0;
  switch (GetPageKind(page)) {
    case kGlobal:
      count = m_ainFile->GetGlobalCount();
      break;
    case kFunction:
      count = m_ainFile->GetLocalCount(m_page->GetFunctionNumber(page));
      break;
    case kArray:
    case kDelegate: {
      IMemory* memory = m_page->GetPageMemory(page);
      const int32_t size = memory != nullptr ? memory->GetSize() : 0;
      // Arrays count words (size/4), not elements, so an array of two-word elements lists every
      // word. Delegates count 12-byte entries: 36 bytes give 3.
      count = GetPageKind(page) == kArray ? size / 4 : size / 12;
      break;
    }
    case kStruct:
      count = m_ainFile->GetMemberCount(m_page->GetStructNumber(page));
      break;
    default:
      break;
  }
  // A negative count from the ain file reads as 0, so loops over elements simply do nothing.
  return count > 0 ? count : 0;
}

const ObjType* CModel::GetElementType(int32_t page, int32_t element) const {
  if (m_page == nullptr || m_ainFile == nullptr)
    return nullptr;
  switch (GetPageKind(page)) {
    case kGlobal:
      return m_ainFile->GetGlobalType(element);
    case kFunction:
      return m_ainFile->GetLocalType(m_page->GetFunctionNumber(page), element);
    case kArray:
      // Every index of an array shares one element type; delegate, string and free pages have no
      // element types.
      return m_page->GetArrayElementType(page);
    case kStruct:
      return m_ainFile->GetMemberType(m_page->GetStructNumber(page), element);
    default:
      return nullptr;
  }
}

std::string CModel::GetElementName(int32_t page, int32_t element) const {
  if (m_page == nullptr || m_ainFile == nullptr)
    return {};
  const char* name = nullptr;
  switch (GetPageKind(page)) {
    case kGlobal:
      name = m_ainFile->GetGlobalName(element);
      break;
    case kFunction:
      name = m_ainFile->GetLocalName(m_page->GetFunctionNumber(page), element);
      break;
    case kArray:
      // Array elements are named by their index, e.g. element 3 gives "[3]", without asking the
      // ain file.
      return FormatText("[%d]", element);
    case kStruct:
      name = m_ainFile->GetMemberName(m_page->GetStructNumber(page), element);
      break;
    default:
      break;
  }
  return name != nullptr ? name : "";
}

bool CModel::ValueText(int32_t word, const ObjType* type, std::string& text, int depth) const {
  // False only for a missing type or one nested too deeply; every known or unknown code yields
  // some text.
  if (type == nullptr || depth > kMaxTypeNesting)
    return false;
  switch (type->GetType()) {
    case 10:
    case 92:
      text = FormatText("%d", word);
      return true;
    case 11: {
      float value = 0.0f;
      std::memcpy(&value, &word, 4);
      // %.5f of a float near its largest value prints about 39 integer digits plus the fraction,
      // which fits in 512 bytes.
      char formatted[512];
      std::snprintf(formatted, sizeof formatted, "%.5f", static_cast<double>(value));
      text = formatted;
      return true;
    }
    case 12:
      // The word names a string page. An unreadable page gives empty text and still counts as
      // success.
      if (!GetStringPageText(word, text))
        text.clear();
      return true;
    case 47:
      text = word != 0 ? "true" : "false";
      return true;
    case 86:
      // 86 is shown as its inner type at one more level of depth.
      return ValueText(word, Inner(type), text, depth + 1);
    default:
      // Any other code shows the raw word right-aligned in seven places, e.g. 42 gives "<
      // 42>".
      text = FormatText("<%7d>", word);
      return true;
  }
}

bool CModel::GetValueText(int32_t page, int32_t element, std::string& text) const {
  int32_t word = 0;
  // This fails when the word cannot be read or when the element has no type.
  return ReadWord(page, element, word) && ValueText(word, GetElementType(page, element), text, 0);
}

std::string CModel::GetStructName(int32_t page) const {
  int32_t structNumber = -1;
  if (m_page != nullptr) {
    if (GetPageKind(page) == kArray) {
      const qeb43vm::CObjType* element = m_page->GetArrayElementType(page);
      const int32_t code = element != nullptr ? element->GetCode() : -1;
      // Only arrays whose element has one of these four codes take the struct number from the
      // element's index; any other page keeps -1 and reads as "struct".
      if (code == 13 || code == 21 || code == 89 || code == 100)
        structNumber = element->GetIndex();
    } else if (GetPageKind(page) == kStruct) {
      structNumber = m_page->GetStructNumber(page);
    }
  }
  const char* name = structNumber >= 0 && m_ainFile != nullptr ? m_ainFile->GetStructName(structNumber) : nullptr;
  return name != nullptr ? name : "struct";
}

int32_t CModel::GetTotalPageMemory() const {
  // The sum is kept in 64 bits so that many large pages cannot overflow before it is clamped to
  // INT32_MAX.
  int64_t total = 0;
  const int32_t count = GetPageCount();
  for (int32_t page = 0; page < count; ++page) {
    if (GetPageKind(page) == kFree)
      continue;
    IMemory* memory = m_page->GetPageMemory(page);
    if (memory != nullptr)
      total += memory->GetSize();
  }
  return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

bool CModel::SetValueFromText(int32_t page, int32_t element, const std::string& text) {
  const ObjType* type = GetElementType(page, element);
  int number = 0;
  switch (CodeOf(type)) {
    case 10:
    case 92:
      // ParseInt must accept the whole text before anything is written.
      return common::ParseInt(text, number) && SetElementValue(page, element, number);
    case 11: {
      float value = 0.0f;
      if (std::sscanf(text.c_str(), "%f", &value) != 1)
        return false;
      int32_t bits = 0;
      // The float's bits are stored unchanged as the element's word.
      std::memcpy(&bits, &value, 4);
      return SetElementValue(page, element, bits);
    }
    case 12: {
      int32_t stringPage = -1;
      // The element's word must already name a string page. The text is rewritten inside that
      // page, so no reference changes and no page is created.
      if (!ReadWord(page, element, stringPage) || GetPageKind(stringPage) != kString)
        return false;
      // Building from c_str cuts the text at its first zero byte.
      const std::string value(text.c_str());
      if (value.size() > kMaxValueText)
        return false;
      IMemory* memory = m_page->GetPageMemory(stringPage);
      // The size is rounded up to whole words with room for the terminator: "abc" (3) gives
      // (3+4)&~3 = 4, and "abcd" (4) gives 8.
      const auto size = static_cast<int32_t>((value.size() + 4) & ~static_cast<size_t>(3));
      if (memory == nullptr || !memory->Resize(size) || memory->GetData() == nullptr)
        return false;
      // size+1 always fits, because the rounded size is at least one byte past the text.
      std::memcpy(memory->GetData(), value.c_str(), value.size() + 1);
      return true;
    }
    case 47:
      if (text == "true")
        return SetElementValue(page, element, 1);
      if (text == "false")
        return SetElementValue(page, element, 0);
      // Any other text must parse as a number; nonzero is stored as 1.
      return common::ParseInt(text, number) && SetElementValue(page, element, number != 0 ? 1 : 0);
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// References

bool CModel::CheckReferenceCounts(std::vector<SCountMismatch>& mismatches) const {
  // Cleared first, so every early false return leaves the list empty. Mismatches are only added
  // after a complete walk.
  mismatches.clear();
  if (m_page == nullptr || m_ainFile == nullptr)
    return false;
  const int32_t pages = GetPageCount();
  if (pages <= 0)
    return false;
  // One counter per page number, raised once for each reference found to that page.
  std::vector<int32_t> counters(static_cast<size_t>(pages), 0);
  // Pages reached for the first time wait here to be walked: an explicit
  // list, so a long chain of pages never deepens the native stack.
  std::vector<int32_t> pending;
  const auto reach = [&](int32_t page) {
    // A word outside the page numbers is not a page, and the whole check fails.
    if (page < 0 || page >= pages)
      return false;
    // Only the first reach queues a page. Later reaches only count, so each page is walked once
    // and cycles end.
    if (++counters[static_cast<size_t>(page)] == 1)
      pending.push_back(page);
    return true;
  };
  const auto walkElements = [&](int32_t page) {
    const int32_t count = GetElementCount(page);
    if (count < 1)
      return true;
    IMemory* memory = m_page->GetPageMemory(page);
    // The page must be exactly one word per element: a struct of 3 members must have 12 bytes, or
    // the check fails.
    if (memory == nullptr || memory->GetData() == nullptr || static_cast<int64_t>(memory->GetSize()) != 4LL * count)
      return false;
    for (int32_t element = 0; element < count; ++element) {
      const ObjType* type = GetElementType(page, element);
      // Wrappers of code 86 are peeled, at most kMaxTypeNesting + 1 levels, down to the type whose
      // code decides below.
      for (int depth = 0; type != nullptr && type->GetType() == 86 && depth <= kMaxTypeNesting; ++depth)
        type = Inner(type);
      int32_t word = -1;
      // The read cannot fail after the size check above, so its result is not tested.
      ReadWord(page, element, word);
      // Plain value codes are skipped, the reference codes are counted, and any other code fails
      // the check.
      switch (CodeOf(type)) {
        case 0:
        case 10:
        case 11:
        case 47:
        case 92:
          break;
        case 12:
        case 13:
        case 18:
        case 19:
        case 20:
        case 21:
        case 51:
        case 63:
        case 67:
        case 79:
        case 80:
        case 82:
        case 87:
        case 89:
        case 93:
          if (word != -1 && !reach(word))
            return false;
          break;
        default:
          return false;
      }
    }
    return true;
  };
  const auto walkArray = [&](int32_t page) {
    IMemory* memory = m_page->GetPageMemory(page);
    // An array under one word holds no elements and so no references.
    if (memory == nullptr || memory->GetSize() < 4)
      return true;
    const ObjType* element = m_page->GetArrayElementType(page);
    if (memory->GetData() == nullptr || element == nullptr)
      return false;
    // Arrays of non-reference elements hold no page numbers to count.
    if (!IsReferenceType(element))
      return true;
    const int32_t step = WordsPerElement(element, 0);
    if (step <= 0)
      return false;
    const int32_t words = memory->GetSize() / 4;
    // Only the first word of each element is read: with step 2, words 0, 2, 4 and so on.
    for (int32_t index = 0; index < words; index += step) {
      int32_t word = -1;
      ReadWord(page, index, word);
      // An element that refers to nothing is no reference to count.
      if (word != -1 && !reach(word))
        return false;
    }
    return true;
  };
  const auto walkDelegate = [&](int32_t page) {
    IMemory* memory = m_page->GetPageMemory(page);
    const int32_t entries = memory != nullptr ? memory->GetSize() / 12 : 0;
    for (int32_t entry = 0; entry < entries; ++entry) {
      int32_t target = -1;
      // The third word of each entry is the one counted: entry 1 reads word 5.
      ReadWord(page, entry * 3 + 2, target);
      if (target != -1 && !reach(target))
        return false;
    }
    return true;
  };
  // Strings hold no references; a free page or an unknown kind reached from a reference fails the
  // check.
  const auto walk = [&](int32_t page) {
    switch (GetPageKind(page)) {
      case kString:
        return true;
      case kArray:
        return walkArray(page);
      case kDelegate:
        return walkDelegate(page);
      case kGlobal:
      case kFunction:
      case kStruct:
        return walkElements(page);
      default:
        return false;
    }
  };
  const auto visit = [&](int32_t root) {
    if (!reach(root))
      return false;
    // Pending pages are drained last-in first-out, so the walk is depth-first without recursion.
    while (!pending.empty()) {
      const int32_t page = pending.back();
      pending.pop_back();
      if (!walk(page))
        return false;
    }
    return true;
  };
  if (!visit(m_page->GetGlobalPage()))
    return false;
  const int32_t functions = m_page->GetLocalStackDepth();
  for (int32_t depth = 0; depth < functions; ++depth) {
    const int32_t page = m_page->GetLocalStackEntry(depth);
    // Stack entries of -1 are skipped. A page already walked from an earlier root only has its
    // counter raised.
    if (page != -1 && !visit(page))
      return false;
  }
  const int32_t structs = m_page->GetStructStackDepth();
  for (int32_t depth = 0; depth < structs; ++depth) {
    const int32_t page = m_page->GetStructStackEntry(depth);
    if (page != -1 && !visit(page))
      return false;
  }
  for (int32_t page = 0; page < pages; ++page) {
    if (GetPageKind(page) == kFree)
      continue;
    const int32_t counted = counters[static_cast<size_t>(page)];
    // Free pages are skipped. Every other page whose machine count differs from the counted one is
    // listed with the counted value.
    if (GetRefCount(page) != counted)
      mismatches.push_back(SCountMismatch{counted, page});
  }
  return mismatches.empty();
}

bool CModel::FindReferrers(int32_t page, std::vector<SReferrer>& referrers) const {
  referrers.clear();
  const int32_t pages = GetPageCount();
  for (int32_t holder = 0; holder < pages; ++holder) {
    const int32_t kind = GetPageKind(holder);
    if (kind != kGlobal && kind != kFunction && kind != kArray && kind != kStruct)
      continue;
    const int32_t count = GetElementCount(holder);
    for (int32_t element = 0; element < count; ++element) {
      if (!IsReferenceType(GetElementType(holder, element)))
        continue;
      int32_t word = -1;
      // A word that cannot be read means the page memory is shorter than its element count, and
      // the whole search fails.
      if (!ReadWord(holder, element, word))
        return false;
      if (word == page)
        referrers.push_back(SReferrer{kind, holder, element, GetPageName(holder), GetElementName(holder, element)});
    }
  }
  const int32_t structs = m_page != nullptr ? m_page->GetStructStackDepth() : 0;
  for (int32_t depth = 0; depth < structs; ++depth) {
    const int32_t entry = m_page->GetStructStackEntry(depth);
    // A struct stack entry equal to the page is listed as element 0, with the struct's name and no
    // element name.
    if (entry == page)
      referrers.push_back(SReferrer{kStruct, entry, 0, GetStructName(entry), ""});
  }
  return true;
}

// ---------------------------------------------------------------------------
// Payloads

bool CModel::WriteElement(fileimage::CFileImageMaker& maker, int32_t page, int32_t element) const {
  int32_t word = 0;
  std::string value;
  // Both reads happen before anything is written, so a failure leaves no partial record for this
  // element.
  if (!ReadWord(page, element, word) || !GetValueText(page, element, value))
    return false;
  const ObjType* type = GetElementType(page, element);
  const bool reference = IsReferenceElement(type);
  // The record holds the code, type text, name, word, value text, the reference count of the page
  // the word names (or 0), the reference flag, the page and the element.
  maker.WriteInt32(CodeOf(type));
  maker.WriteCString(MakeTypeText(type));
  maker.WriteCString(GetElementName(page, element));
  maker.WriteInt32(word);
  maker.WriteCString(value);
  maker.WriteInt32(reference ? GetRefCount(word) : 0);
  maker.WriteInt32(reference ? 1 : 0);
  maker.WriteInt32(page);
  maker.WriteInt32(element);
  return true;
}

bool CModel::WritePageElements(fileimage::CFileImageMaker& maker, int32_t page) const {
  if (m_page == nullptr)
    return false;
  // -1 selects the function page the machine reports as current.
  if (page == -1)
    page = m_page->GetCurrentLocalPage();
  const int32_t kind = GetPageKind(page);
  const int32_t count = GetElementCount(page);
  if (kind == kFunction) {
    // A function page with a this object gets one extra leading record in WriteElement's layout,
    // named "this", and the count is raised by one to match.
    const int32_t object = m_page->GetThisPage(page);
    if (object >= 0) {
      maker.WriteInt32(count + 1);
      maker.WriteInt32(13);
      maker.WriteCString(GetStructName(object));
      maker.WriteCString("this");
      maker.WriteInt32(object);
      maker.WriteCString("");
      maker.WriteInt32(GetRefCount(object));
      maker.WriteInt32(1);
      maker.WriteInt32(object);
      maker.WriteInt32(0);
    } else {
      maker.WriteInt32(count);
    }
  } else if (kind == kArray || kind == kStruct) {
    maker.WriteInt32(count);
  } else {
    // Other kinds write nothing and report failure.
    return false;
  }
  for (int32_t element = 0; element < count; ++element) {
    if (!WriteElement(maker, page, element))
      return false;
  }
  return true;
}

bool CModel::WritePageElement(fileimage::CFileImageMaker& maker, int32_t page, int32_t element) const {
  const int32_t kind = GetPageKind(page);
  if (kind == kGlobal) {
    // A global element is written as a 0 followed by its single record. Arrays and structs instead
    // write their count and every record, ignoring element.
    maker.WriteInt32(0);
    return WriteElement(maker, page, element);
  }
  if (kind != kArray && kind != kStruct)
    return false;
  const int32_t count = GetElementCount(page);
  maker.WriteInt32(count);
  for (int32_t index = 0; index < count; ++index) {
    if (!WriteElement(maker, page, index))
      return false;
  }
  return true;
}

void CModel::WritePageList(fileimage::CFileImageMaker& maker) const {
  const int32_t count = GetPageCount();
  maker.WriteInt32(count);
  for (int32_t page = 0; page < count; ++page) {
    const int32_t kind = GetPageKind(page);
    maker.WriteInt32(kind);
    maker.WriteCString(GetPageName(page));
    maker.WriteInt32(GetRefCount(page));
    // Free pages report size 0 without their memory being looked up.
    IMemory* memory = kind != kFree ? m_page->GetPageMemory(page) : nullptr;
    maker.WriteInt32(memory != nullptr ? memory->GetSize() : 0);
  }
}

int32_t CModel::FunctionPageAt(int32_t fromTop) const {
  if (m_page == nullptr || fromTop < 0 || fromTop >= m_page->GetLocalStackDepth())
    return -1;
  return m_page->GetLocalStackEntry(fromTop);
}

bool CModel::WritePage(fileimage::CFileImageMaker& maker, int32_t& page, int32_t& element) const {
  if (m_page == nullptr)
    return false;
  if (page == -3) {
    const int32_t depth = m_page->GetLocalStackDepth();
    if (element < 0 || element >= depth)
      return false;
    // Frame element maps to the entry depth - element - 2 counted from the top: with depth 4,
    // element 0 gives entry 2. An index that lands below 0 yields -1 and fails the range check
    // further down.
    page = FunctionPageAt(depth - element - 2);
    element = -1;
  } else if (page == -2) {
    page = m_page->GetCurrentLocalPage();
  }
  // Following an element replaces the page with the page number its word holds, so the caller gets
  // back the page actually written.
  if (element != -1) {
    int32_t word = -1;
    if (!ReadWord(page, element, word))
      return false;
    page = word;
    element = -1;
  }
  // Only a real page number goes on; the -3 and -2 forms have already been resolved by here.
  if (page < 0 || page >= GetPageCount())
    return false;
  const int32_t kind = GetPageKind(page);
  switch (kind) {
    case kString: {
      std::string text;
      if (!GetStringPageText(page, text))
        return false;
      // A string page is written as its kind followed by its text.
      maker.WriteInt32(kString);
      maker.WriteCString(text);
      return true;
    }
    case kDelegate:
      return WriteDelegatePage(maker, page);
    case kGlobal:
    case kFunction:
    case kArray:
    case kStruct:
      return WriteVariablePage(maker, page, kind);
    default:
      return false;
  }
}

bool CModel::WriteDelegatePage(fileimage::CFileImageMaker& maker, int32_t page) const {
  IMemory* memory = m_page->GetPageMemory(page);
  // The layout is kind, entry count, then for each entry a display text, the object page and that
  // page's reference count.
  const int32_t entries = memory != nullptr ? memory->GetSize() / 12 : 0;
  maker.WriteInt32(kDelegate);
  maker.WriteInt32(entries);
  for (int32_t entry = 0; entry < entries; ++entry) {
    int32_t object = -1, function = -1, target = -1;
    ReadWord(page, entry * 3, object);
    ReadWord(page, entry * 3 + 1, function);
    ReadWord(page, entry * 3 + 2, target);
    const char* name = m_ainFile != nullptr ? m_ainFile->GetFunctionName(function) : nullptr;
    const std::string functionName = name != nullptr ? name : "???";
    // The first snprintf only measures the text; the second fills a string of exactly that length,
    // whose buffer has room for the terminator. Object 7, function "f" and target -1 give "     7
    // <f> (-1)".
    const int length = std::snprintf(nullptr, 0, "%6d <%s> (%d)", object, functionName.c_str(), target);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    std::snprintf(text.data(), text.size() + 1, "%6d <%s> (%d)", object, functionName.c_str(), target);
    maker.WriteCString(text);
    maker.WriteInt32(object);
    maker.WriteInt32(GetRefCount(object));
  }
  return true;
}

bool CModel::WriteVariablePage(fileimage::CFileImageMaker& maker, int32_t page, int32_t kind) const {
  const int32_t count = GetElementCount(page);
  // The layout is kind, count, the page name for non-global pages, then per element the type text
  // and name (except for arrays), word, value text, a one-byte reference flag, reference count,
  // page and element.
  maker.WriteInt32(kind);
  maker.WriteInt32(count);
  if (kind != kGlobal)
    maker.WriteCString(GetPageName(page));
  for (int32_t element = 0; element < count; ++element) {
    int32_t word = 0;
    std::string value;
    // A failure returns with the earlier elements already written.
    if (!ReadWord(page, element, word) || !GetValueText(page, element, value))
      return false;
    const ObjType* type = GetElementType(page, element);
    // Arrays omit type and name, since every element shares one type and their names are only
    // indexes.
    if (kind != kArray) {
      maker.WriteCString(MakeTypeText(type));
      maker.WriteCString(GetElementName(page, element));
    }
    const bool reference = IsReferenceType(type);
    maker.WriteInt32(word);
    maker.WriteCString(value);
    maker.WriteU8(reference ? 1 : 0);
    maker.WriteInt32(reference ? GetRefCount(word) : 0);
    maker.WriteInt32(page);
    maker.WriteInt32(element);
  }
  return true;
}

bool CModel::WriteReferenceCheck(fileimage::CFileImageMaker& maker) const {
  std::vector<SCountMismatch> mismatches;
  const bool matched = CheckReferenceCounts(mismatches);
  // The list is written even when the walk failed, in which case it is empty.
  maker.WriteInt32(static_cast<int32_t>(mismatches.size()));
  for (const SCountMismatch& mismatch : mismatches) {
    maker.WriteInt32(mismatch.page);
    maker.WriteInt32(GetRefCount(mismatch.page));
    maker.WriteInt32(mismatch.counted);
    maker.WriteCString(GetPageName(mismatch.page));
  }
  return matched;
}

bool CModel::WriteReferrers(fileimage::CFileImageMaker& maker, int32_t page) const {
  std::vector<SReferrer> referrers;
  if (!FindReferrers(page, referrers))
    return false;
  maker.WriteInt32(static_cast<int32_t>(referrers.size()));
  for (const SReferrer& referrer : referrers) {
    maker.WriteInt32(referrer.kind);
    maker.WriteInt32(referrer.page);
    maker.WriteInt32(referrer.element);
    maker.WriteCString(referrer.pageName);
    maker.WriteCString(referrer.elementName);
  }
  return true;
}

bool ApplyValuePayload(CModel& model, const uint8_t* data, size_t size) {
  if (data == nullptr)
    return false;
  fileimage::CFileImageAnalyser reader(data, size);
  int32_t tag = -1, page = -1, element = -1;
  std::string text;
  // The fields must appear in this order, and a leading tag other than 0 is refused before any
  // change is made.
  if (!reader.ReadInt32(tag) || tag != 0 || !reader.ReadInt32(page) || !reader.ReadInt32(element) ||
      !reader.ReadCString(text))
    return false;
  return model.SetValueFromText(page, element, text);
}

}  // namespace qvanalysis
