// Script variables read out of the paused machine, and the texts of values,
// types and whole variables.
//
// The machine is read only through its debug views: IVMDebugPage for pages,
// slots and the call stack, IVMDebugAinFile for the names and types of
// globals, locals and members.  A page is an array of 32-bit slots seen as
// bytes; every page number, slot and count taken from it is checked against
// what is there before it is used.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/format/format.h"
#include "base/imemory.h"
#include "base/sjis.h"
#include "devtools/debugger/tokenresult.h"
#include "interfaces/idebugfile.h"
#include "vm/debug/debugviews.h"
#include "vm/pages/objtype.h"
#include "vm/pages/typetext.h"

namespace qvanalysis {

namespace {

STypeRecord FromDescriptor(const qeb43vm::IDebugFileObjType* type, int depth) {
  STypeRecord record;
  if (type == nullptr)
    return record;
  record.code = type->GetType();
  record.name = type->GetTypeName();
  if (depth < kMaxTypeDepth && type->GetSubTypeCount() > 0) {
    if (const qeb43vm::IDebugFileObjType* element = type->GetSubType(0))
      record.elements.push_back(FromDescriptor(element, depth + 1));
  }
  return record;
}

// The slot's value, when the page exists, has data and holds the slot.
bool ReadSlot(const SEvaluationContext& context, int32_t page, int32_t slot, int32_t& value) {
  // Only the slot's sign is checked here; the page number is judged by whether GetPageMemory
  // returns memory with data.
  if (context.page == nullptr || slot < 0)
    return false;
  IMemory* memory = context.page->GetPageMemory(page);
  if (memory == nullptr)
    return false;
  const uint8_t* data = memory->GetData();
  const int64_t size = memory->GetSize();
  // The bound is computed in 64 bits so slot * 4 cannot overflow: slot 3 needs bytes 12 to 15, so
  // the page must hold at least 16 bytes.
  if (data == nullptr || static_cast<int64_t>(slot) * 4 + 4 > size)
    return false;
  // memcpy avoids any alignment or aliasing demand on the byte data.
  std::memcpy(&value, data + static_cast<size_t>(slot) * 4, 4);
  return true;
}

// A string page's text: its bytes up to the first zero (or its end).
bool ReadStringPage(const SEvaluationContext& context, int32_t page, std::string& text) {
  IMemory* memory = context.page ? context.page->GetPageMemory(page) : nullptr;
  const uint8_t* data = memory ? memory->GetData() : nullptr;
  // An empty page fails rather than giving an empty text; a page with no zero byte gives all of
  // its bytes.
  if (data == nullptr || memory->GetSize() <= 0)
    return false;
  const size_t size = static_cast<size_t>(memory->GetSize());
  const void* zero = std::memchr(data, 0, size);
  const size_t length = zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - data) : size;
  text.assign(reinterpret_cast<const char*>(data), length);
  return true;
}

// The local page of the innermost activation of a function; -1 when no
// frame runs it.
int32_t FindLocalPage(const SEvaluationContext& context, int32_t function) {
  if (context.page == nullptr)
    return -1;
  const int32_t frames = context.page->GetLocalStackDepth();
  // Frames are scanned from entry 0 outward, so when a function recurses its innermost activation
  // wins; negative entries are skipped.
  for (int32_t frame = 0; frame < frames; ++frame) {
    const int32_t page = context.page->GetLocalStackEntry(frame);
    if (page >= 0 && context.page->GetFunctionNumber(page) == function)
      return page;
  }
  return -1;
}

// Negative counts give an empty string.
std::string Spaces(int count) { return std::string(static_cast<size_t>(count > 0 ? count : 0), ' '); }

}  // namespace

// ===========================================================================
// Type records

STypeRecord STypeRecord::From(const qeb43vm::IDebugFileObjType* type) { return FromDescriptor(type, 0); }

// These counts step ReadStructMembers from one member to the next and place an option's flag; 0
// means unknown, which stops a struct read.
int STypeRecord::GetSlotCount() const {
  switch (code) {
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
    // ReadAt reads a code-82 value in place when this count is 1 or the target is code 100;
    // otherwise it follows the page in the slot and the slot in the next one.
    case 82: {
      const STypeRecord* target = Element();
      switch (target ? target->code : -1) {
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
    }
    case 86: {
      const STypeRecord* inner = Element();
      if (inner == nullptr)
        return 0;
      const int slots = inner->GetSlotCount();
      if (slots == 0)
        return 0;
      // An option adds one slot for its presence flag, but directly nested options share that
      // flag: an option over code 10 takes 1 + 1 = 2, and an option of that option stays at 2.
      return inner->code == 86 ? slots : slots + 1;
    }
    default:
      return 0;
  }
}

namespace {

// Codes older program files use for the ones the word list spells.
int32_t CurrentTypeCode(int32_t code) {
  // The evaluator's literal codes map as well, so 2 becomes 10 and 48 becomes 47, and a literal
  // gets the same text as a variable of its type.
  switch (code) {
    case 2:
      return 10;
    case 3:
      return 11;
    case 4:
      return 12;
    case 48:
      return 47;
    case 5:
    case 101:
      return 13;
    case 64:
      return 63;
    case 78:
      return 79;
    case 99:
      return 82;
    case 85:
      return 86;
    case 91:
      return 92;
    default:
      return code;
  }
}

}  // namespace

std::string STypeRecord::GetText() const {
  qeb43vm::STypeTextStyle style;
  // A named type without a name reads as its kind's word.
  style.name = [this](qeb43vm::ETypeNameKind kind) {
    return name.empty() ? std::string(qeb43vm::TypeNameKindWord(kind)) : name;
  };
  style.element = [this] {
    const STypeRecord* inner = Element();
    return inner ? inner->GetText() : std::string("???");
  };
  return qeb43vm::TypeCodeText(CurrentTypeCode(code), style);
}

// ===========================================================================
// Finding variables

CTokenResult CTokenResult::FromName(const std::string& name, const SEvaluationContext& context) {
  // The value is returned whether or not the lookup succeeded, so the caller checks IsValid; the
  // name is set either way.
  CTokenResult result;
  result.FindVariable(name, context);
  return result;
}

CTokenResult CTokenResult::FromVarSource(IDebugFileVarSource& declaration, const SEvaluationContext& context) {
  CTokenResult result;
  result.LoadFromVarSource(declaration, context);
  return result;
}

const CTokenResult* CTokenResult::FindMember(const std::string& name) const {
  for (const CTokenResult& member : m_members) {
    if (member.m_name == name)
      return &member;
  }
  return nullptr;
}

// Every candidate of the name is tried in turn; when none reads, the value
// keeps the last candidate's type, so a reference whose target is gone is
// still known as a reference (and equals NULL).
bool CTokenResult::FindVariable(const std::string& name, const SEvaluationContext& context) {
  // Reset clears any earlier lookup, and the name is set once; the candidates below clear only the
  // value, so the name survives.
  Reset();
  m_name = name;
  qeb43vm::IVMDebugPage* pages = context.page;
  qeb43vm::IVMDebugAinFile* program = context.ainFile;
  if (pages == nullptr || program == nullptr)
    return false;
  // The type has to be set before ReadValue because ReadAt dispatches on m_type.code. The scope is
  // set only on success, so a failed lookup keeps kGlobal from Reset.
  const auto tryRead = [&](const qeb43vm::CObjType* type, int32_t page, int32_t slot, int32_t scope) {
    ClearValue();
    m_type = STypeRecord::From(type);
    if (!ReadValue(page, slot, context, 0))
      return false;
    m_scope = scope;
    return true;
  };

  const int32_t frames = pages->GetLocalStackDepth();
  // Within each frame, locals come before the members of the frame's object, and all frames come
  // before the globals, so a local hides a member and a member hides a global of the same name.
  for (int32_t frame = 0; frame < frames; ++frame) {
    const int32_t localPage = pages->GetLocalStackEntry(frame);
    const int32_t function = pages->GetFunctionNumber(localPage);
    const int32_t locals = program->GetLocalCount(function);
    for (int32_t j = 0; j < locals; ++j) {
      const char* localName = program->GetLocalName(function, j);
      const qeb43vm::CObjType* type = program->GetLocalType(function, j);
      if (localName == nullptr || type == nullptr || name != localName)
        continue;
      // The page is the one FindLocalPage gives for the function, the innermost frame running it;
      // the local's index serves as the slot.
      if (tryRead(type, FindLocalPage(context, function), j, kLocal))
        return true;
    }
    // Members come from the struct of the frame's this page; a negative struct number gives no
    // members to try.
    const int32_t structNumber = pages->GetStructNumber(pages->GetThisPage(localPage));
    const int32_t members = structNumber >= 0 ? program->GetMemberCount(structNumber) : 0;
    for (int32_t j = 0; j < members; ++j) {
      const char* memberName = program->GetMemberName(structNumber, j);
      const qeb43vm::CObjType* type = program->GetMemberType(structNumber, j);
      if (memberName == nullptr || type == nullptr || name != memberName)
        continue;
      if (tryRead(type, pages->GetThisPage(FindLocalPage(context, function)), j, kMember))
        return true;
    }
  }

  const int32_t globals = program->GetGlobalCount();
  for (int32_t j = 0; j < globals; ++j) {
    const char* globalName = program->GetGlobalName(j);
    const qeb43vm::CObjType* type = program->GetGlobalType(j);
    if (globalName == nullptr || type == nullptr || name != globalName)
      continue;
    // Globals are read from the one global page, with their index as the slot.
    if (tryRead(type, pages->GetGlobalPage(), j, kGlobal))
      return true;
  }
  return false;
}

bool CTokenResult::LoadFromVarSource(IDebugFileVarSource& declaration, const SEvaluationContext& context) {
  // Unlike FindVariable there is only one candidate, and the scope comes from the declaration
  // rather than from where the value was found.
  Reset();
  const char* name = declaration.GetName();
  m_name = name ? name : "";
  m_scope = declaration.GetKind();
  m_type = STypeRecord::From(declaration.GetType());
  const int32_t slot = declaration.GetSlotIndex();
  switch (m_scope) {
    case kGlobal:
      // Without a page view the page is -1, and ReadSlot fails on the null view anyway.
      return ReadValue(context.page ? context.page->GetGlobalPage() : -1, slot, context, 0);
    case kLocal: {
      const int32_t page = FindLocalPage(context, declaration.GetFunctionNumber());
      // If no frame runs the declaration's function, the local has no value: false is returned and
      // the value stays invalid.
      return page >= 0 && ReadValue(page, slot, context, 0);
    }
    case kConstant:
      // Constants become the evaluator's literal codes.
      switch (m_type.code) {
        case 10:
          m_type.code = 2;
          m_int = declaration.GetIntValue();
          break;
        case 11:
          m_type.code = 3;
          m_float = declaration.GetFloatValue();
          break;
        case 12: {
          const char* text = declaration.GetStringValue();
          m_type.code = 4;
          m_string = text ? text : "";
          break;
        }
        case 47:
          m_type.code = 48;
          m_int = declaration.GetIntValue();
          break;
        case 92:
          m_type.code = 91;
          m_int = declaration.GetIntValue();
          break;
        default:
          return false;
      }
      m_valid = true;
      return true;
    case kMember: {
      const int32_t page = FindLocalPage(context, declaration.GetFunctionNumber());
      if (page < 0 || context.page == nullptr)
        return false;
      // A member declaration is read from the this page of its function's innermost frame, at its
      // slot index.
      return ReadValue(context.page->GetThisPage(page), slot, context, 0);
    }
    default:
      return false;
  }
}

// ===========================================================================
// Reading values

bool CTokenResult::ReadValue(int32_t page, int32_t slot, const SEvaluationContext& context, int depth) {
  // Each top-level read gets a fresh budget of kMaxReadValues; every nested read shares this one
  // budget through ReadAt.
  SReadBudget budget;
  return ReadAt(page, slot, context, depth, budget);
}

bool CTokenResult::ReadAt(int32_t page, int32_t slot, const SEvaluationContext& context, int depth,
                          SReadBudget& budget) {
  // The value is marked invalid first so that every break below leaves it invalid; a failed first
  // slot read means the place does not exist.
  m_valid = false;
  int32_t value = 0;
  if (!ReadSlot(context, page, slot, value))
    return false;
  switch (m_type.code) {
    // The slot holds the value itself, and the value's own page and slot are recorded as its
    // place.
    case 10:
    case 47:
    case 92:
      m_int = value;
      m_page = page;
      m_slot = slot;
      m_valid = true;
      break;
    case 11:
      // The slot's bits are taken as the float's bits.
      std::memcpy(&m_float, &value, sizeof m_float);
      m_page = page;
      m_slot = slot;
      m_valid = true;
      break;
    case 12:
    case 20:
      // The slot holds the number of a string page, which becomes m_page; a missing or empty page
      // leaves the value invalid.
      m_page = value;
      m_slot = -1;
      m_valid = ReadStringPage(context, value, m_string);
      break;
    case 13:
    case 21:
    case 89:
    case 100:
      m_page = value;
      m_slot = -1;
      // The slot holds the struct's page; ReadStructMembers reads the members from that page and
      // adds one level of depth for each of them.
      m_valid = ReadStructMembers(value, context, depth, budget);
      break;
    case 18:
    case 19:
    case 51:
    case 93: {
      int32_t referenced = 0;
      int32_t target = 0;
      // Two slots: the first holds the target page and the next the target slot, and m_page and
      // m_slot become that target place, which RefEquals compares. If a read fails, the value
      // stays invalid but keeps what was already read, such as the page alone.
      m_page = value;
      if (!ReadSlot(context, page, slot + 1, referenced))
        break;
      m_slot = referenced;
      if (!ReadSlot(context, value, referenced, target))
        break;
      // Code 19 targets are stored as bits in m_float; 18, 51 and 93 put the target in m_int,
      // where IsIntLike and IsBool then find it.
      if (m_type.code == 19)
        std::memcpy(&m_float, &target, sizeof m_float);
      else
        m_int = target;
      m_valid = true;
      break;
    }
    case 63:
    case 67: {
      // context.page is non-null here because ReadSlot succeeded. m_int is the page size divided
      // by 12, so 36 bytes give 3; a page without memory gives -1, which prints as "[]".
      IMemory* memory = context.page->GetPageMemory(value);
      m_int = memory ? memory->GetSize() / 12 : -1;
      m_page = value;
      m_slot = -1;
      m_valid = true;
      break;
    }
    case 79:
    case 80:
      m_page = value;
      m_slot = -1;
      m_valid = ReadArrayElements(value, context, depth, budget);
      break;
    case 82: {
      const STypeRecord* target = m_type.Element();
      if (target == nullptr)
        break;
      int32_t wrappedPage = page;
      int32_t wrappedSlot = slot;
      // The wrapped value sits at this very page and slot when the target is code 100 or the wrap
      // takes one slot; otherwise its page is this slot's value and its slot is read from the next
      // slot.
      if (target->code != 100 && m_type.GetSlotCount() != 1) {
        wrappedPage = value;
        if (!ReadSlot(context, page, slot + 1, wrappedSlot))
          break;
      }
      m_page = wrappedPage;
      m_slot = wrappedSlot;
      // The wrapped value is read one level deeper, so chains of wraps also reach kMaxReadDepth
      // for the structs and arrays inside them.
      m_valid = ReadSingleMember(target, wrappedPage, wrappedSlot, context, depth + 1, budget);
      break;
    }
    case 86:
      m_page = page;
      m_slot = slot;
      // An option's flag and value lie inline at this place.
      m_valid = ReadOption(page, slot, context, depth, budget);
      break;
    case 87: {
      int32_t referenced = 0;
      // Code 87 refers to an option somewhere else: this slot gives the page and the next slot
      // gives the slot where the option lies.
      if (!ReadSlot(context, page, slot + 1, referenced))
        break;
      m_page = value;
      m_slot = referenced;
      m_valid = ReadOption(value, referenced, context, depth, budget);
      break;
    }
    default:
      break;
  }
  return m_valid;
}

// One member typed `type`, read at the place given (wraps and options).
bool CTokenResult::ReadSingleMember(const STypeRecord* type, int32_t page, int32_t slot,
                                    const SEvaluationContext& context, int depth, SReadBudget& budget) {
  m_members.clear();
  // Each member created costs one from the shared budget before it is built; once the budget is
  // used up the read fails.
  if (type == nullptr || --budget.remaining < 0)
    return false;
  CTokenResult member;
  member.m_type = *type;
  const bool read = member.ReadAt(page, slot, context, depth, budget);
  // The member is kept even when its read failed, so it prints as "?" while this result reports
  // false.
  m_members.push_back(std::move(member));
  return read;
}

// The member list of the program has one entry per page slot: entries that
// stand for a member's further slots are stepped over.
bool CTokenResult::ReadStructMembers(int32_t structPage, const SEvaluationContext& context, int depth,
                                     SReadBudget& budget) {
  m_members.clear();
  qeb43vm::IVMDebugPage* pages = context.page;
  qeb43vm::IVMDebugAinFile* program = context.ainFile;
  if (pages == nullptr || program == nullptr)
    return false;
  const int32_t structNumber = pages->GetStructNumber(structPage);
  if (structNumber < 0)
    return false;
  const int32_t count = program->GetMemberCount(structNumber);
  if (count < 0)
    return false;
  const char* structName = program->GetStructName(structNumber);
  // The program's struct name replaces the record's name, even when the depth limit stops the read
  // below.
  m_type.name = structName ? structName : "";
  // At kMaxReadDepth the struct counts as read but holds no members.
  if (depth >= kMaxReadDepth)
    return true;
  // i counts page slots through the member list: if the first member takes 1 slot and the second
  // takes 2, the third member is entry 3, and entry 2 is skipped.
  for (int32_t i = 0; i < count;) {
    const char* name = program->GetMemberName(structNumber, i);
    const qeb43vm::CObjType* type = program->GetMemberType(structNumber, i);
    if (name == nullptr || type == nullptr || --budget.remaining < 0)
      return false;
    CTokenResult member;
    member.m_scope = kMember;
    member.m_name = name;
    member.m_type = STypeRecord::From(type);
    // A member whose read fails stays in the list as invalid and does not fail the struct.
    member.ReadAt(structPage, i, context, depth + 1, budget);
    const int slots = member.m_type.GetSlotCount();
    m_members.push_back(std::move(member));
    // A member of unknown size leaves no way to find the next entry, so the read stops and the
    // struct is invalid, keeping the members read so far.
    if (slots == 0)
      return false;
    i += slots;
  }
  return true;
}

bool CTokenResult::ReadArrayElements(int32_t arrayPage, const SEvaluationContext& context, int depth,
                                     SReadBudget& budget) {
  m_members.clear();
  IMemory* memory = context.page ? context.page->GetPageMemory(arrayPage) : nullptr;
  if (memory == nullptr)
    return false;
  // The depth check comes before the element-type check, so at the limit even an array without an
  // element type reads as valid and empty.
  if (depth >= kMaxReadDepth)
    return true;
  // An array without an element type cannot be read.
  const STypeRecord* elementType = m_type.Element();
  if (elementType == nullptr)
    return false;
  // Each 4-byte slot is one element, and a trailing partial slot is ignored: 10 bytes give 2
  // elements.
  const int32_t count = memory->GetSize() / 4;
  // The whole count is charged before any element is created, so an oversized array fails before
  // reserve allocates anything; the elements' own nested reads then draw on what remains.
  if (count > budget.remaining)
    return false;
  budget.remaining -= count;
  m_members.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    CTokenResult element;
    element.m_type = *elementType;
    element.ReadAt(arrayPage, i, context, depth + 1, budget);
    m_members.push_back(std::move(element));
  }
  return true;
}

// The presence flag lies in the option's last slot: 0 when a value is
// there; a flag of N or more, N being the levels of options directly nested,
// is the empty option at this level.
bool CTokenResult::ReadOption(int32_t page, int32_t slot, const SEvaluationContext& context, int depth,
                              SReadBudget& budget) {
  m_members.clear();
  const int slots = m_type.GetSlotCount();
  int32_t flag = 0;
  // slot + slots - 1 is the option's last slot: an option over code 10 takes 2 slots, so its flag
  // is at slot + 1.
  if (slots <= 0 || !ReadSlot(context, page, slot + slots - 1, flag))
    return false;
  int32_t nesting = 1;
  for (const STypeRecord* inner = m_type.Element(); inner != nullptr && inner->code == 86; inner = inner->Element())
    ++nesting;
  // With two directly nested options over code 10, both take 2 slots and share the flag at slot +
  // 1. The outer has nesting 2, so a flag of 2 or more makes it empty. A flag of 1 makes the outer
  // present, and the inner, with nesting 1, reads the same flag and is empty. A flag of 0 makes
  // both present, and negative flags count as present.
  if (flag > 0 && flag >= nesting)
    return true;
  // A present value is read at the option's own place with the inner type, as the option's single
  // member.
  return ReadSingleMember(m_type.Element(), page, slot, context, depth, budget);
}

// ===========================================================================
// Texts

std::string CTokenResult::GetValueText(int maxLevel, int level) const {
  // Unread values show "?" whatever their kind, including members that failed inside a struct or
  // array.
  if (!m_valid)
    return "?";
  std::string prefix;
  // The prefix shows where a reference points: page and slot for codes 18, 19, 51, 87 and 93, the
  // page alone for 20, 21, 67, 80 and 89, and for code 82 whichever its slot count calls for.
  switch (m_type.code) {
    case 18:
    case 19:
    case 51:
    case 87:
    case 93:
      prefix = common::FormatString("Pointer(%d, %d) -> ", m_page, m_slot);
      break;
    case 20:
    case 21:
    case 67:
    case 80:
    case 89:
      prefix = common::FormatString("Pointer(%d) -> ", m_page);
      break;
    case 82:
      prefix = m_type.GetSlotCount() == 1 ? common::FormatString("Pointer(%d) -> ", m_page)
                                          : common::FormatString("Pointer(%d, %d) -> ", m_page, m_slot);
      break;
    default:
      break;
  }
  // Gives the single member of a wrap or option, or "?" when there is none; it prints at the same
  // level, not one deeper.
  const auto first = [&] { return m_members.empty() ? std::string("?") : m_members[0].GetValueText(maxLevel, level); };
  switch (m_type.code) {
    case 2:
    case 10:
    case 18:
    case 91:
    case 92:
    case 93:
      return prefix + common::FormatString("%d", m_int);
    case 3:
    case 11:
    case 19:
      return prefix + common::FormatString("%f", m_float);
    case 4:
    case 12:
    case 20:
      return prefix + "\"" + m_string + "\"";
    case 47:
    case 48:
    case 51:
      return prefix + (m_int != 0 ? "true" : "false");
    case 5:
    case 13:
    case 21:
    case 89:
    case 100:
      // Levels count from 0 at the top: with maxLevel 1, the top and its members expand, and the
      // members' own structs and arrays show "{...}".
      return prefix + (maxLevel < level ? std::string("{...}") : GetStructText(maxLevel, level));
    case 79:
    case 80:
      return prefix + (maxLevel < level ? std::string("{...}") : GetArrayText(maxLevel, level));
    case 63:
    case 67:
      return prefix + (m_int < 0 ? std::string("[]") : common::FormatString("[%d]", m_int));
    case 82:
    case 99:
      return prefix + first();
    case 86:
    case 87:
      // No member means the flag said empty; a present value whose read failed still has its
      // member and shows "Some(?)".
      return prefix + (m_members.empty() ? std::string("None()") : "Some(" + first() + ")");
    default:
      return prefix + "?";
  }
}

std::string CTokenResult::GetStructText(int maxLevel, int level) const {
  if (m_members.empty())
    return "{ }";
  size_t width = 0;
  // width is the longest "type name" head, so the colons line up: heads "int a" and "float total"
  // give width 11, and "int a" is padded with 6 spaces.
  for (const CTokenResult& member : m_members)
    width = std::max(width, member.m_type.GetText().size() + 1 + member.m_name.size());
  std::string text = "{\n";
  for (const CTokenResult& member : m_members) {
    const std::string head = member.m_type.GetText() + " " + member.m_name;
    // Members are indented by 4 spaces per level, and their values are rendered one level deeper.
    text += Spaces(4 * level) + head + Spaces(static_cast<int>(width - head.size())) + " : " +
            member.GetValueText(maxLevel, level + 1) + "\n";
  }
  // The closing brace sits one indent left of the members; at level 0 neither is indented.
  if (level > 0)
    text += Spaces(4 * level - 4);
  return text + "}";
}

std::string CTokenResult::GetArrayText(int maxLevel, int level) const {
  if (m_members.empty())
    return "{ }";
  std::vector<std::string> texts;
  texts.reserve(m_members.size());
  size_t width = 0;
  for (const CTokenResult& element : m_members) {
    texts.push_back(element.GetValueText(maxLevel, level + 1));
    width = std::max(width, texts.back().size());
  }
  const std::string indent = Spaces(4 * level + 4);
  std::string text = "{\n" + indent;
  for (size_t i = 0; i < texts.size(); ++i) {
    // Each text is followed by a comma and padded to width + 1 so the columns align: texts "1" and
    // "100" give width 3, and "1," gets 3 spaces.
    text += texts[i] + "," + Spaces(static_cast<int>(width - texts[i].size() + 1));
    // A new line follows every tenth element.
    if ((i + 1) % 10 == 0)
      text += "\n" + indent;
  }
  return text + "\n" + Spaces(4 * level) + "}";
}

std::string CTokenResult::GetDescription() const {
  std::string scope;
  switch (m_scope) {
    case kGlobal:
      // Each EScope gets its own word; an unknown scope leaves the word empty, so the text begins
      // with a space.
      scope = SJIS("ｸﾞﾛｰﾊﾞﾙ");
      break;
    case kLocal:
      scope = SJIS("ﾛｰｶﾙ");
      break;
    case kConstant:
      scope = "const";
      break;
    case kMember:
      scope = SJIS("ﾒﾝﾊﾞ");
      break;
    default:
      break;
  }
  // GetValueText(1, 0) expands the variable and its members; any struct or array deeper than that
  // shows "{...}".
  return scope + " " + m_type.GetText() + " " + m_name + " = " + GetValueText(1, 0);
}

}  // namespace qvanalysis
