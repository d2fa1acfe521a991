/*
 * Saves the globals of one named group to a save file, loads them back, and appends or reads a
 * text log behind the saved data. Saving walks each global of the group through SaveValue, which
 * flattens strings, structs and arrays into tables (m_strings, m_structs, m_arrays, m_values) and
 * answers an index into them. BuildBody then writes the key, a 16-word header, the group name,
 * each table, and the struct types used. Loading reads the same tables back with ReadBody and
 * restores every global whose name and type code still match, first in a checking pass and then in
 * a writing pass. Saving and loading both start and end with Clear, so the tables hold data only
 * during one call.
 */
#include "vm/save/globalloader.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/format/format.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "vm/pages/arraypage.h"
#include "vm/pages/pagetable.h"
#include "vm/pages/stringpage.h"
#include "vm/pages/structpage.h"
#include "vm/pages/varlistpage.h"
#include "vm/program/ainfile.h"
#include "vm/save/memorystream.h"
#include "vm/save/savefileaccess.h"

namespace qeb43vm {

namespace {

// Header fields, by their index in the 16 words of the header.
enum EHeaderField {
  kFieldMagic,
  kFieldVersion,
  kFieldHeaderSize,
  kFieldGlobalCount,
  kFieldStructOffset,
  kFieldStructCount,
  kFieldGlobalOffset,
  kFieldGlobalRecordCount,
  kFieldStringOffset,
  kFieldStringCount,
  kFieldArrayOffset,
  kFieldArrayCount,
  kFieldValueOffset,
  kFieldValueCount,
  kFieldEndOfData,
  kFieldLogFlag,
  // kFieldCount, 16, sizes every header array. BuildBody fills each offset and count pair as it
  // writes that section.
  kFieldCount
};

// Codes whose saved value is a constant and that loading leaves alone.
bool IsUnsavedCode(int32_t code) {
  // For these codes SaveValue writes -1, or 0 for void and delegate, which it tests first. Restore
  // leaves the live slot untouched for them.
  switch (code) {
    case kTypeVoid:
    case kTypeRefInt:
    case kTypeRefFloat:
    case kTypeRefString:
    case kTypeRefStruct:
    case kTypeRefBool:
    case kTypeDelegate:
    case kTypeRefDelegate:
    case kTypeRefArray:
    case kTypeWrap:
    case kTypeRefOption:
    case kTypeRefStructSlot:
    case kTypeRefEnum:
      return true;
    default:
      return false;
  }
}

bool IsWordValueCode(int32_t code) {
  // For these codes the slot word is itself the value. It is saved as it stands and written
  // straight back on restore.
  return code == kTypeInt || code == kTypeFloat || code == kTypeBool || code == kTypeEnum;
}

// The code a saved record carries for a declared type: an option becomes the
// code of its base type.
int32_t SavedCode(const CObjType& type) { return type.GetCode() == kTypeOption ? type.GetBaseCode() : type.GetCode(); }

// The element type of the innermost arrays of an array-of-arrays element type.
const CObjType* LeafElementType(const CObjType& element) {
  // For an array of arrays of a scalar, the loop descends through both array levels and stops at
  // the scalar. An array type with no sub-type stops the walk at itself.
  const CObjType* t = &element;
  while ((t->GetCode() == kTypeArray || t->GetCode() == kTypeRefArray) && t->GetFirstSubType())
    t = t->GetFirstSubType();
  return t;
}

std::string SaveMessage(const char* utf8Format, const std::string& name) {
  // The UTF-8 format is converted to SJIS before the name is formatted into it.
  return common::FormatString(common::SJISFromUTF8Literal(utf8Format).c_str(), name.c_str());
}

bool ReadFailed(const std::string& fileName) {
  return usernotice::Error(
      SaveMessage("セーブファイル【 %s 】の読み込みに失敗しました\nファイルが存在しないか解析に失敗しました", fileName));
}

}  // namespace

CGlobalLoader::CGlobalLoader(CSaveFileAccess& access, const CAinFile& image, CPageTable& pages)
    : m_access(access), m_image(image), m_pages(pages) {}

void CGlobalLoader::Clear() {
  // m_bodySize is reset too; RestoreArray uses it as a budget for the arrays a reshape may make.
  m_structs.clear();
  m_globals.clear();
  m_strings.clear();
  m_arrays.clear();
  m_values.clear();
  m_types.clear();
  m_usedTypes.clear();
  m_bodySize = 0;
}

// ---------------------------------------------------------------------------
// Saving

bool CGlobalLoader::SaveValue(const CObjType& type, int32_t slot, int32_t& saved, int32_t depth) {
  // Answers in `saved` either the word itself (for int, float, bool or enum), a constant for
  // unsaved codes, -1 for a null reference, or an index into the string, struct or array table.
  // Example: a string global holding text becomes the next index in m_strings.
  const int32_t code = SavedCode(type);
  if (IsWordValueCode(code)) {
    saved = slot;
    return true;
  }
  if (code == kTypeVoid || code == kTypeDelegate) {
    saved = 0;
    return true;
  }
  if (IsUnsavedCode(code)) {
    saved = -1;
    return true;
  }
  if (code != kTypeString && code != kTypeStruct && code != kTypeArray)
    return false;
  // A negative slot is a null string, struct or array, saved as -1. RestoreArray treats a negative
  // saved value as nothing to restore.
  if (slot < 0) {
    saved = -1;
    return true;
  }
  // Bounds recursion through nested structs and arrays at kMaxDepth, so a very deep or
  // self-referring structure fails instead of recursing without end.
  if (depth > kMaxDepth)
    return false;
  if (code == kTypeString)
    return SaveString(slot, saved);
  if (code == kTypeStruct)
    return SaveStruct(slot, saved, depth + 1);
  return SaveArray(slot, saved, depth + 1);
}

bool CGlobalLoader::SaveString(int32_t page, int32_t& saved) {
  CStringPage* string = m_pages.GetStringPage(page);
  // A string page with no data at all is a failure. Empty text is saved as kEmptyString, so it
  // spends no entry in the string table.
  if (!string || string->GetDataSize() == 0)
    return false;
  if (string->TextLength() == 0) {
    saved = kEmptyString;
    return true;
  }
  saved = int32_t(m_strings.size());
  m_strings.emplace_back(string->Text(), size_t(string->TextLength()));
  return true;
}

bool CGlobalLoader::SaveStruct(int32_t page, int32_t& saved, int32_t depth) {
  CStructPage* object = m_pages.GetStructPage(page);
  const SStruct* type = object ? m_image.GetStruct(object->GetStructIndex()) : nullptr;
  if (!type)
    return false;
  // record.values holds indices into m_values, not the values. Members are saved before the record
  // is appended, so a nested struct always gets a lower table index than the struct holding it.
  SStructRecord record;
  record.structType = object->GetStructIndex();
  for (size_t i = 0; i < type->members.size(); ++i) {
    int32_t slot = 0;
    int32_t value = 0;
    if (!m_pages.GetPageSlot(page, int32_t(i), slot) || !SaveValue(type->members[i].type, slot, value, depth))
      return false;
    record.values.push_back(int32_t(m_values.size()));
    m_values.push_back(value);
  }
  saved = int32_t(m_structs.size());
  m_structs.push_back(std::move(record));
  return true;
}

bool CGlobalLoader::SaveArray(int32_t page, int32_t& saved, int32_t depth) {
  CArrayPage* array = m_pages.GetArrayPage(page);
  if (!array)
    return false;
  SArrayRecord record;
  // The rank is the element's array depth plus two, with one dimension slot per level at
  // dims[level-1]. RestoreArray refuses a record whose rank does not match the array it is
  // restored into.
  record.rank = array->GetElementTypeRef().GetArrayDepth() + 2;
  record.dims.assign(size_t(record.rank), 0);
  if (!VisitArrayForSave(page, record.rank, record, depth))
    return false;
  saved = int32_t(m_arrays.size());
  m_arrays.push_back(std::move(record));
  return true;
}

// Each array visited at a level overwrites dims[level-1], so the count of the last one visited
// there is what gets stored. Each innermost array adds one leaf, in visiting order, which Reshape
// and FillArray later follow.
bool CGlobalLoader::VisitArrayForSave(int32_t page, int32_t level, SArrayRecord& record, int32_t depth) {
  CArrayPage* array = m_pages.GetArrayPage(page);
  if (!array || depth > kMaxDepth || level < 1)
    return false;
  const int32_t count = array->Numof();
  record.dims[size_t(level - 1)] = count;
  if (level == 1) {
    const CObjType& element = array->GetElementTypeRef();
    SLeaf leaf;
    leaf.code = array->GetElementTypeCode();
    if (leaf.code == kTypeOption)
      leaf.code = element.GetBaseCode();
    leaf.values.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
      // One value per element, from the element's first word, whatever the
      // number of words the element takes.
      const int32_t word = array->ElementWords(i)[0];
      int32_t value = word;
      // For word-value element codes the element word is kept as it is. Every other element is
      // flattened through SaveValue with the element's declared type.
      if (!IsWordValueCode(leaf.code) && !SaveValue(element, word, value, depth))
        return false;
      leaf.values.push_back(value);
    }
    record.leaves.push_back(std::move(leaf));
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    // The page is looked up again for each element instead of holding the pointer across the
    // recursive call. An element index at or past the current count fails.
    CArrayPage* current = m_pages.GetArrayPage(page);
    if (!current || i >= current->Numof() ||
        !VisitArrayForSave(current->ElementWords(i)[0], level - 1, record, depth + 1))
      return false;
  }
  return true;
}

bool CGlobalLoader::BuildBody(const std::string& key, const std::string& groupName, memory::CMemoryStream& body,
                              int32_t& end) {
  // Offsets are known only once each section is written. So a zeroed header is written as a
  // placeholder after the key, and it is patched at headerAt at the end.
  int32_t header[kFieldCount] = {};
  bool ok = body.WriteString(key);
  const int32_t headerAt = body.GetPosition();
  ok = ok && body.WriteBytes(header, kHeaderSize) && body.WriteString(groupName);

  header[kFieldMagic] = kMagic;
  header[kFieldVersion] = kVersion;
  header[kFieldHeaderSize] = kHeaderSize;
  header[kFieldGlobalCount] = int32_t(m_image.GetGlobals().size());

  // Struct records name their type by its place in the struct-type section.
  header[kFieldStructOffset] = body.GetPosition();
  header[kFieldStructCount] = int32_t(m_structs.size());
  for (size_t r = 0; ok && r < m_structs.size(); ++r) {
    const SStructRecord& record = m_structs[r];
    int32_t typeIndex = -1;
    // Record 0 is the list of saved globals and gets type index -1. The others get their struct's
    // position in the sorted m_usedTypes, which is also its place in the type table written last.
    // Example: with used types {3, 7}, a record of struct 7 is written with index 1.
    if (r > 0)
      typeIndex =
          int32_t(std::lower_bound(m_usedTypes.begin(), m_usedTypes.end(), record.structType) - m_usedTypes.begin());
    ok = body.WriteInt(typeIndex) && body.WriteInt(int32_t(record.values.size()));
    for (int32_t v : record.values)
      ok = ok && body.WriteInt(v);
  }

  header[kFieldGlobalOffset] = body.GetPosition();
  header[kFieldGlobalRecordCount] = int32_t(m_globals.size());
  // m_globals has a record for every global, with those outside the group left at their defaults.
  // Record 0 of the struct table names the ones that hold data.
  for (const SGlobalRecord& record : m_globals)
    ok = ok && body.WriteInt(record.code) && body.WriteInt(record.value) && body.WriteString(record.name);

  header[kFieldStringOffset] = body.GetPosition();
  header[kFieldStringCount] = int32_t(m_strings.size());
  for (const std::string& text : m_strings)
    ok = ok && body.WriteString(text);

  header[kFieldArrayOffset] = body.GetPosition();
  header[kFieldArrayCount] = int32_t(m_arrays.size());
  for (const SArrayRecord& record : m_arrays) {
    ok = ok && body.WriteInt(record.rank);
    for (int32_t d : record.dims)
      ok = ok && body.WriteInt(d);
    ok = ok && body.WriteInt(int32_t(record.leaves.size()));
    for (const SLeaf& leaf : record.leaves) {
      // Each leaf is written as its element count, its element code, and then its values as one
      // raw block.
      ok = ok && body.WriteInt(int32_t(leaf.values.size())) && body.WriteInt(leaf.code);
      if (ok && !leaf.values.empty())
        ok = body.WriteBytes(leaf.values.data(), int32_t(leaf.values.size() * 4));
    }
  }

  header[kFieldValueOffset] = body.GetPosition();
  header[kFieldValueCount] = int32_t(m_values.size());
  for (int32_t v : m_values)
    ok = ok && body.WriteInt(v);

  // The struct-type table has no header offset or count field. It is read straight after the value
  // section.
  ok = ok && body.WriteInt(int32_t(m_usedTypes.size()));
  for (int32_t number : m_usedTypes) {
    const SStruct* type = m_image.GetStruct(number);
    ok = ok && type && body.WriteString(type->name) && body.WriteInt(int32_t(type->members.size()));
    for (size_t m = 0; ok && m < type->members.size(); ++m)
      ok = body.WriteInt(type->members[m].type.GetCode()) && body.WriteString(type->members[m].name);
  }

  // The end of data is stored in the header, and only `end` bytes are written to the file.
  // WriteLog later places its log right at this offset.
  end = body.GetPosition();
  header[kFieldEndOfData] = end;
  header[kFieldLogFlag] = 0;
  // The header words are written little-endian as every other integer.
  uint8_t bytes[kHeaderSize];
  // Example: the word 0x01020304 is written as the bytes 04 03 02 01.
  for (int i = 0; i < kFieldCount; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[i * 4 + b] = uint8_t(uint32_t(header[i]) >> (8 * b));
  return ok && body.WriteAt(headerAt, bytes, kHeaderSize);
}

bool CGlobalLoader::SaveGroup(const std::string& groupName, const std::string& key, const std::string& fileName,
                              int32_t& count) {
  count = 0;
  Clear();
  // Globals with no group, another group, or no name are skipped below. They keep default records
  // and do not appear in the saved list.
  const int32_t group = m_image.FindGroup(groupName);
  const int32_t globalPage = m_pages.GetGlobalPageNumber();
  CGlobalPage* page = m_pages.GetGlobalPage(globalPage);
  if (!page)
    return false;
  const std::vector<SVariable>& globals = m_image.GetGlobals();
  // m_structs[0] becomes the list of saved global indices. LoadGroupBody uses it to find each
  // saved global by name.
  m_globals.assign(globals.size() + 1, SGlobalRecord());
  m_structs.assign(1, SStructRecord());
  int32_t saved = 0;
  bool ok = true;
  for (size_t i = 0; ok && i < globals.size(); ++i) {
    const SVariable& variable = globals[i];
    if (variable.group == -1 || variable.group != group || variable.name.empty())
      continue;
    int32_t slot = 0;
    SGlobalRecord& record = m_globals[i];
    // The global's index must also fall inside the live global page's count.
    ok = int32_t(i) < page->GetGlobalCount() && m_pages.GetPageSlot(globalPage, int32_t(i), slot);
    int32_t value = 0;
    ok = ok && SaveValue(variable.type, slot, value);
    if (!ok)
      break;
    record.code = SavedCode(variable.type);
    record.name = variable.name;
    record.value = value;
    m_structs[0].values.push_back(int32_t(i));
    ++saved;
  }
  // Record 0 is skipped because it is the global list, not a struct. Sorting and removing
  // duplicates makes the lower_bound in BuildBody give each type's table position.
  if (ok) {
    for (size_t r = 1; r < m_structs.size(); ++r)
      m_usedTypes.push_back(m_structs[r].structType);
    std::sort(m_usedTypes.begin(), m_usedTypes.end());
    m_usedTypes.erase(std::unique(m_usedTypes.begin(), m_usedTypes.end()), m_usedTypes.end());
  }
  memory::CMemoryStream body;
  int32_t end = 0;
  // Nothing is written when saving a value failed. `count` is set only when the whole body was
  // built and written.
  ok = ok && BuildBody(key, groupName, body, end) && m_access.WriteBody(fileName, body.Data(), end);
  Clear();
  if (ok)
    count = saved;
  return ok;
}

// ---------------------------------------------------------------------------
// Reading

bool CGlobalLoader::ReadKey(memory::CMemoryStream& body, const std::string& key, const std::string& fileName) {
  std::string stored;
  // The key is the first string of the body and must match exactly before anything else is read.
  if (!body.ReadString(stored))
    return false;
  if (stored != key)
    return usernotice::Error(SaveMessage("セーブファイル【 %s 】の読み込みに失敗しました\nキーが違います", fileName));
  return true;
}

namespace {

bool ReadHeader(memory::CMemoryStream& body, int32_t version, int32_t (&header)[kFieldCount]) {
  // A version 7 header is 56 bytes, 14 words, so the zeroed buffer leaves EndOfData and LogFlag at
  // 0 for it. Later versions read all 16 words.
  const int32_t size = version <= 7 ? 56 : 64;
  uint8_t bytes[64] = {};
  if (!body.ReadBytes(bytes, size))
    return false;
  for (int i = 0; i < kFieldCount; ++i)
    header[i] = int32_t(uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 | uint32_t(bytes[i * 4 + 2]) << 16 |
                        uint32_t(bytes[i * 4 + 3]) << 24);
  return true;
}

// Moves to a section's offset when it lies inside the body.
void SeekSection(memory::CMemoryStream& body, int32_t offset) {
  // An offset outside the body is ignored, and reading goes on where the previous section ended.
  if (offset >= 0 && int64_t(offset) < int64_t(body.Size()))
    body.SetPosition(offset);
}

}  // namespace

bool CGlobalLoader::ReadBody(memory::CMemoryStream& body, const std::string& groupName, bool& sameGroup) {
  const int32_t p = body.GetPosition();
  int32_t version = 0;
  int32_t header[kFieldCount] = {};
  // The version is the second header word, at p+4. It is read first to pick the header size, and
  // then the position goes back to p to read the whole header.
  if (int64_t(p) + 4 >= int64_t(body.Size()) || !body.SetPosition(p + 4) || !body.ReadInt(version) ||
      !body.SetPosition(p) || !ReadHeader(body, version, header) || header[kFieldMagic] != kMagic)
    return false;
  // Only versions 7 and 8 load. Any other version is reported to the user.
  if (version != 7 && version != 8)
    return usernotice::Error(common::FormatString(SJIS("このセーブデータのバージョン【 %d 】は未対応です"), version));
  std::string storedGroup;
  if (!body.ReadString(storedGroup))
    return false;

  SeekSection(body, header[kFieldStructOffset]);
  int32_t count = header[kFieldStructCount];
  // Each CanHold call is given the least number of bytes one record of the section takes. A struct
  // record takes 8 (two words), a global 9 (two words and a terminator), a string 1, an array 8, a
  // value 4, and a type or member 5.
  if (!body.CanHold(count, 8))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SStructRecord record;
    int32_t n = 0;
    if (!body.ReadInt(record.structType) || !body.ReadInt(n) || !body.CanHold(n, 4))
      return false;
    // The member value indices are read as one raw block of n words.
    record.values.resize(size_t(n));
    if (n > 0 && !body.ReadBytes(record.values.data(), n * 4))
      return false;
    m_structs.push_back(std::move(record));
  }

  SeekSection(body, header[kFieldGlobalOffset]);
  count = header[kFieldGlobalRecordCount];
  if (!body.CanHold(count, 9))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SGlobalRecord record;
    if (!body.ReadInt(record.code) || !body.ReadInt(record.value) || !body.ReadString(record.name))
      return false;
    m_globals.push_back(std::move(record));
  }

  SeekSection(body, header[kFieldStringOffset]);
  count = header[kFieldStringCount];
  if (!body.CanHold(count, 1))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    std::string text;
    if (!body.ReadString(text))
      return false;
    m_strings.push_back(std::move(text));
  }

  SeekSection(body, header[kFieldArrayOffset]);
  count = header[kFieldArrayCount];
  if (!body.CanHold(count, 8))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SArrayRecord record;
    int32_t leaves = 0;
    if (!body.ReadInt(record.rank))
      return false;
    // A negative rank reads no dimensions; the load refuses the record.
    if (record.rank > 0) {
      if (!body.CanHold(record.rank, 4))
        return false;
      record.dims.resize(size_t(record.rank));
      if (!body.ReadBytes(record.dims.data(), record.rank * 4))
        return false;
    }
    if (!body.ReadInt(leaves) || !body.CanHold(leaves, 8))
      return false;
    for (int32_t l = 0; l < leaves; ++l) {
      SLeaf leaf;
      int32_t m = 0;
      if (!body.ReadInt(m) || !body.ReadInt(leaf.code) || !body.CanHold(m, 4))
        return false;
      leaf.values.resize(size_t(m));
      if (m > 0 && !body.ReadBytes(leaf.values.data(), m * 4))
        return false;
      record.leaves.push_back(std::move(leaf));
    }
    m_arrays.push_back(std::move(record));
  }

  SeekSection(body, header[kFieldValueOffset]);
  count = header[kFieldValueCount];
  if (!body.CanHold(count, 4))
    return false;
  m_values.resize(size_t(count));
  if (count > 0 && !body.ReadBytes(m_values.data(), count * 4))
    return false;

  // The struct-type table follows the value section directly, as BuildBody wrote it.
  if (!body.ReadInt(count) || !body.CanHold(count, 5))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    SStructType type;
    int32_t k = 0;
    if (!body.ReadString(type.name) || !body.ReadInt(k) || !body.CanHold(k, 5))
      return false;
    for (int32_t m = 0; m < k; ++m) {
      SMember member;
      if (!body.ReadInt(member.code) || !body.ReadString(member.name))
        return false;
      type.members.push_back(std::move(member));
    }
    m_types.push_back(std::move(type));
  }
  // A load whose group name or saved group name is empty accepts either one. Otherwise the names
  // must be equal, or LoadGroupBody restores nothing.
  sameGroup = storedGroup.empty() || groupName.empty() || storedGroup == groupName;
  return true;
}

// ---------------------------------------------------------------------------
// Restoring

bool CGlobalLoader::Restore(bool apply, bool live, const CObjType& type, int32_t& slot, int32_t saved, int32_t depth) {
  // With `apply` set, the restored word is written into `slot`; without it the record is only
  // checked. `live` means `slot` names a page that already exists and must be looked up.
  const int32_t code = type.GetCode();
  if (IsWordValueCode(code)) {
    if (apply)
      slot = saved;
    return true;
  }
  // Option values stay as they are: their saved form lost the null level.
  if (IsUnsavedCode(code) || code == kTypeOption)
    return true;
  if (depth > kMaxDepth)
    return false;
  switch (code) {
    case kTypeString:
      return RestoreString(apply, live, slot, saved);
    case kTypeStruct:
      return RestoreStruct(apply, live, type.GetIndex(), slot, saved, depth + 1);
    case kTypeArray:
      return RestoreArray(apply, live, type, slot, saved, depth + 1);
    default:
      return false;
  }
}

bool CGlobalLoader::RestoreString(bool apply, bool live, int32_t page, int32_t saved) {
  // The string index is checked in every pass, and the page only when it is live or being written.
  if (saved != kEmptyString && (saved < 0 || saved >= int32_t(m_strings.size())))
    return false;
  if (!live && !apply)
    return true;
  CStringPage* string = m_pages.GetStringPage(page);
  if (!string)
    return false;
  if (!apply)
    return true;
  return string->AssignText(saved == kEmptyString ? std::string_view("") : std::string_view(m_strings[size_t(saved)]));
}

bool CGlobalLoader::RestoreStruct(bool apply, bool live, int32_t structNumber, int32_t page, int32_t saved,
                                  int32_t depth) {
  CStructPage* object = nullptr;
  // When a page is at hand, its own struct number overrides the declared one, so the members
  // matched are those of the object actually present.
  if (live || apply) {
    object = m_pages.GetStructPage(page);
    if (!object || object->GetStructIndex() < 0)
      return false;
    structNumber = object->GetStructIndex();
  }
  const SStruct* current = m_image.GetStruct(structNumber);
  if (!current || saved < 0 || saved >= int32_t(m_structs.size()))
    return false;
  const SStructRecord& record = m_structs[size_t(saved)];
  // record.structType indexes the type table. Record 0, with -1, is refused here, so only real
  // struct records restore.
  if (record.structType < 0 || record.structType >= int32_t(m_types.size()))
    return false;
  const SStructType& stored = m_types[size_t(record.structType)];
  if (stored.members.size() != record.values.size())
    return false;
  for (size_t k = 0; k < stored.members.size(); ++k) {
    const int32_t valueIndex = record.values[k];
    if (valueIndex < 0 || valueIndex >= int32_t(m_values.size()))
      return false;
    const SMember& member = stored.members[k];
    int32_t index = -1;
    // Saved members are matched to current ones by name. A member that no longer exists, or whose
    // type code changed, is skipped, so added, removed or reordered members still load.
    for (size_t c = 0; c < current->members.size(); ++c)
      if (current->members[c].name == member.name) {
        index = int32_t(c);
        break;
      }
    if (index < 0 || current->members[size_t(index)].type.GetCode() != member.code)
      continue;
    int32_t slot = -1;
    // The member slot is read, restored, and written back only when applying. A check-only pass on
    // a non-live struct passes slot -1 down.
    if ((live || apply) && !m_pages.GetPageSlot(page, index, slot))
      return false;
    if (!Restore(apply, live, current->members[size_t(index)].type, slot, m_values[size_t(valueIndex)], depth))
      return false;
    if (apply && !m_pages.SetPageSlot(page, index, slot))
      return false;
  }
  return true;
}

bool CGlobalLoader::RestoreArray(bool apply, bool live, const CObjType& type, int32_t page, int32_t saved,
                                 int32_t depth) {
  // A negative saved value is a null array, so there is nothing to restore.
  if (saved < 0)
    return true;
  if (saved >= int32_t(m_arrays.size()))
    return apply ? false : usernotice::Error("WriteArray error");
  const SArrayRecord& record = m_arrays[size_t(saved)];
  if (record.rank < 0 || record.dims.size() != size_t(record.rank))
    return false;
  CArrayPage* array = nullptr;
  if (live || apply) {
    if (page < 0)
      return false;
    array = m_pages.GetArrayPage(page);
    if (!array)
      return apply ? false : usernotice::Error(SJIS("CGlobalLoader::WriteArray()\nページエラー"));
  }
  // A live page gives its own element type. In the checking pass for an element array that does
  // not yet exist, the declared sub-type is used instead.
  const CObjType* element = array ? &array->GetElementTypeRef() : type.GetFirstSubType();
  if (!element)
    return false;
  // Rank 0 means the saved array held no levels, and applying it empties the array.
  if (record.rank < 1) {
    return !apply || array->Free();
  }
  // The stored shape must be the array's own: otherwise element words would
  // be taken for sub-array page numbers.
  if (record.rank != element->GetArrayDepth() + 2)
    return false;
  // What the reshape makes is measured against the data present: the
  // arrays above the innermost level (their counts are the stored dimension
  // counts) are paid for by the file's size, every innermost array takes a
  // leaf of its own, and it gets exactly its leaf's elements.  So a sound
  // save whose inner arrays differ in length loads whole.
  int64_t arrays = 1;  // arrays made at the level below the current one
  // Example: rank 3 with dims[2] = 3 and dims[1] = 2 gives 3 arrays, then 6. `made` is 9 and must
  // not exceed the body size, and the 6 innermost arrays need at least 6 leaves.
  int64_t made = 0;
  for (int32_t level = record.rank; level >= 2; --level) {
    const int32_t d = record.dims[size_t(level - 1)];
    if (d < 0)
      return false;
    arrays *= d;
    made += arrays;
    if (made > m_bodySize || arrays > int64_t(record.leaves.size()))
      return false;
  }
  // The innermost dimension count is that of the last innermost array
  // saved, whose leaf comes last: anything else is damage.
  const size_t lastLeaf = record.leaves.empty() ? 0 : record.leaves.back().values.size();
  // Example: if the last leaf holds 4 values, dims[0] must be 4.
  if (record.dims[0] < 0 || size_t(record.dims[0]) != lastLeaf)
    return false;
  if (apply) {
    size_t leaf = 0;
    // The array is freed and rebuilt to the saved shape before any element is filled, so stale
    // sub-arrays are not reused.
    if (!array->Free() || !Reshape(page, record, record.rank, leaf, depth))
      return false;
  }
  size_t leaf = 0;
  // Filling also runs in the checking pass, where it walks the record's shape without touching
  // pages, so a bad leaf is caught before the writing pass.
  return FillArray(apply, page, *LeafElementType(*element), record, record.rank, leaf, depth);
}

// Levels above the innermost one take the stored dimension counts; each
// innermost array, in visiting order, takes the element count of its leaf.
bool CGlobalLoader::Reshape(int32_t page, const SArrayRecord& record, int32_t level, size_t& leaf, int32_t depth) {
  CArrayPage* array = m_pages.GetArrayPage(page);
  if (!array || depth > kMaxDepth)
    return false;
  if (level == 1) {
    if (leaf >= record.leaves.size())
      return false;
    const size_t count = record.leaves[leaf++].values.size();
    // An innermost array is allocated with exactly its leaf's count. The cast is guarded so that a
    // count above INT32_MAX fails.
    return count <= size_t(INT32_MAX) && array->Alloc(int32_t(count));
  }
  if (!array->Alloc(record.dims[size_t(level - 1)]))
    return false;
  // Each element of a level above the innermost holds a sub-array page number. It is read after
  // Alloc and reshaped one level down.
  for (int32_t i = 0; i < record.dims[size_t(level - 1)]; ++i) {
    CArrayPage* current = m_pages.GetArrayPage(page);
    if (!current || i >= current->Numof() || !Reshape(current->ElementWords(i)[0], record, level - 1, leaf, depth + 1))
      return false;
  }
  return true;
}

// Visits the array as the saving did; without apply the shape is the one the
// reshape will make (dimension count [level-1] above the innermost level,
// the leaf's own count at it).
bool CGlobalLoader::FillArray(bool apply, int32_t page, const CObjType& elementType, const SArrayRecord& record,
                              int32_t level, size_t& leaf, int32_t depth) {
  if (depth > kMaxDepth)
    return false;
  CArrayPage* array = apply ? m_pages.GetArrayPage(page) : nullptr;
  if (apply && !array)
    return false;
  // When applying, the count comes from the reshaped page; otherwise it comes from the stored
  // dimension, matching what Reshape will make.
  const int32_t count = apply ? array->Numof() : record.dims[size_t(level - 1)];
  if (level == 1) {
    if (leaf >= record.leaves.size())
      return false;
    const SLeaf& stored = record.leaves[leaf++];
    // Reshape gives each innermost array exactly its leaf's count, so a longer leaf here means
    // damage.
    if (apply && stored.values.size() > size_t(count))
      return false;
    for (size_t i = 0; i < stored.values.size(); ++i) {
      // Elements are restored with `live` false. Their pages, if any, come from the reshape, and
      // in the checking pass the word is -1.
      int32_t word = apply ? array->ElementWords(int32_t(i))[0] : -1;
      if (!Restore(apply, false, elementType, word, stored.values[i], depth))
        return false;
      if (apply) {
        // Restoring may have made pages; look the array up again.
        array = m_pages.GetArrayPage(page);
        if (!array || int32_t(i) >= array->Numof())
          return false;
        array->ElementWords(int32_t(i))[0] = word;
      }
    }
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    int32_t sub = -1;
    if (apply) {
      array = m_pages.GetArrayPage(page);
      if (!array || i >= array->Numof())
        return false;
      sub = array->ElementWords(i)[0];
    }
    if (!FillArray(apply, sub, elementType, record, level - 1, leaf, depth + 1))
      return false;
  }
  return true;
}

bool CGlobalLoader::LoadGroup(const std::string& groupName, const std::string& key, const std::string& fileName,
                              int32_t& count) {
  count = 0;
  memory::CMemoryStream body;
  // An unreadable file fails here before any loader state is touched.
  if (!m_access.ReadBody(fileName, body))
    return false;
  return LoadGroupBody(groupName, key, fileName, body, count);
}

bool CGlobalLoader::LoadGroupBody(const std::string& groupName, const std::string& key, const std::string& fileName,
                                  memory::CMemoryStream& body, int32_t& count) {
  count = 0;
  Clear();
  if (body.Size() == 0)
    return false;
  // The whole body size is kept as the budget against which RestoreArray measures the arrays a
  // reshape would make.
  m_bodySize = int64_t(body.Size());
  bool sameGroup = false;
  if (!ReadKey(body, key, fileName) || !ReadBody(body, groupName, sameGroup)) {
    Clear();
    return false;
  }
  // A file of another group is not an error. The call answers true with count 0 and changes
  // nothing.
  if (!sameGroup) {
    Clear();
    return true;
  }
  const int32_t globalPage = m_pages.GetGlobalPageNumber();
  CGlobalPage* page = m_pages.GetGlobalPage(globalPage);
  // Record 0 of the struct table is the saved-globals list, so a body without it cannot be mapped.
  if (!page || m_structs.empty()) {
    Clear();
    return false;
  }
  std::map<std::string, int32_t> names;
  // Each saved global's name maps to its record index. When names repeat, the later record wins.
  for (int32_t index : m_structs[0].values) {
    if (index < 0 || index >= int32_t(m_globals.size())) {
      Clear();
      return false;
    }
    names[m_globals[size_t(index)].name] = index;
  }

  // The first pass only checks, so a file that cannot be restored whole
  // changes nothing; the second pass writes.
  const std::vector<SVariable>& globals = m_image.GetGlobals();
  int32_t restored = 0;
  // Pass 0 checks the whole file and pass 1 writes, so any failure found is found before a single
  // global changes.
  for (int pass = 0; pass < 2; ++pass) {
    const bool apply = pass == 1;
    restored = 0;
    for (size_t j = 0; j < globals.size(); ++j) {
      const SVariable& variable = globals[j];
      if (variable.name.empty())
        continue;
      int32_t slot = 0;
      // A global the live page cannot hold fails the whole load, even in the checking pass.
      if (int32_t(j) >= page->GetGlobalCount() || !m_pages.GetPageSlot(globalPage, int32_t(j), slot)) {
        Clear();
        return false;
      }
      const auto found = names.find(variable.name);
      if (found == names.end())
        continue;
      const SGlobalRecord& record = m_globals[size_t(found->second)];
      // Only a global whose saved code equals its declared code is restored. Others, including
      // ones that were renamed or missing, are skipped and not counted.
      if (record.code != variable.type.GetCode())
        continue;
      if (!Restore(apply, true, variable.type, slot, record.value, 0) ||
          (apply && !m_pages.SetPageSlot(globalPage, int32_t(j), slot))) {
        Clear();
        return false;
      }
      ++restored;
    }
  }
  Clear();
  // `restored` is reset at each pass, so the count is that of the writing pass.
  count = restored;
  return true;
}

// ---------------------------------------------------------------------------
// The log

bool CGlobalLoader::WriteLog(const std::string& key, const std::string& fileName, const std::string& text) {
  // Empty text is refused with a notice, before the file is read.
  if (text.empty())
    return usernotice::Error(SaveMessage("セーブファイル【 %s 】に書き込むログか空です", fileName));
  memory::CMemoryStream body;
  if (!m_access.ReadBody(fileName, body))
    return ReadFailed(fileName);
  if (body.Size() == 0 || !ReadKey(body, key, fileName))
    return false;
  const int32_t p = body.GetPosition();
  int32_t header[kFieldCount] = {};
  // The header is read at the current version's size, and a file of version 7 or older is refused
  // with a notice, since it has no log field.
  if (body.Remaining() < kHeaderSize || !ReadHeader(body, kVersion, header) || header[kFieldMagic] != kMagic)
    return false;
  if (header[kFieldVersion] <= 7)
    return usernotice::Error(common::FormatString(SJIS("このセーブデータのバージョン【 %d 】はログ書き込み未対応です"),
                                                  header[kFieldVersion]));
  const int32_t end = header[kFieldEndOfData];
  // The end of data must lie past the header and inside the body, and the new length must fit in
  // 32 bits.
  if (end < p + kHeaderSize || int64_t(end) > int64_t(body.Size()) ||
      int64_t(end) + 4 + int64_t(text.size()) > INT32_MAX)
    return false;
  header[kFieldLogFlag] = 1;
  uint8_t bytes[kHeaderSize];
  for (int i = 0; i < kFieldCount; ++i)
    for (int b = 0; b < 4; ++b)
      bytes[i * 4 + b] = uint8_t(uint32_t(header[i]) >> (8 * b));
  memory::CMemoryStream copy;
  // Only the bytes up to the end of data are copied, so an older log is dropped. The header copy
  // gets its log flag set to 1.
  if (!copy.Assign(body.Data(), end))
    return usernotice::Error(SaveMessage("セーブファイル【 %s 】のコピーに失敗しました", fileName));
  // The log goes right behind the end of data; an older log and anything
  // else behind it are dropped.
  bool ok = copy.WriteAt(p, bytes, kHeaderSize);
  const int32_t length = int32_t(text.size());
  // The text length is stored little-endian just ahead of the text at the end of data.
  uint8_t lengthBytes[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(length >> 16), uint8_t(length >> 24)};
  ok = ok && copy.WriteAt(end, lengthBytes, 4) && copy.WriteAt(end + 4, text.data(), length);
  if (!ok || !m_access.WriteBody(fileName, copy.Data(), end + 4 + length))
    return usernotice::Error(SaveMessage("セーブファイル【 %s 】の上書きに失敗しました", fileName));
  return true;
}

bool CGlobalLoader::ReadLog(const std::string& key, const std::string& fileName, std::string& text) {
  text.clear();
  memory::CMemoryStream body;
  if (!m_access.ReadBody(fileName, body))
    return ReadFailed(fileName);
  if (body.Size() == 0 || !ReadKey(body, key, fileName))
    return false;
  int32_t header[kFieldCount] = {};
  if (body.Remaining() < kHeaderSize || !ReadHeader(body, kVersion, header) || header[kFieldMagic] != kMagic)
    return false;
  // A version 7 file or a cleared log flag means there is no log. The call answers true with empty
  // text.
  if (header[kFieldVersion] <= 7 || header[kFieldLogFlag] == 0)
    return true;
  int32_t length = 0;
  if (!body.SetPosition(header[kFieldEndOfData]) || !body.ReadInt(length) || length < 0)
    return false;
  if (length == 0)
    return true;
  // A length beyond the remaining bytes is refused before the buffer is allocated.
  if (length > body.Remaining())
    return false;
  std::string read(size_t(length), '\0');
  if (!body.ReadBytes(read.data(), length))
    return false;
  text = std::move(read);
  return true;
}

}  // namespace qeb43vm
