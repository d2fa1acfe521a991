// Indexes outside the list, an entry's lines or its pairs answer 0 or an
// empty text.  The recording functions do nothing while the list is
// disabled.
#include "scriptlibs/stores/anteater.h"

#include <memory>

#include "base/fileimage.h"
#include "scriptlibs/builtin/hashmapstore.h"
#include "vm/pages/vminterfaces.h"

namespace anteater {
namespace {

std::unique_ptr<CLogList>& Holder() {
  // The list lives in a function-local static and exists only between CreateComponent and
  // DestroyLogList, so every library function below checks for null.
  static std::unique_ptr<CLogList> list;
  return list;
}

// A count whose top bit is set counts as 0.
int32_t Count(int32_t count) { return count < 0 ? 0 : count; }

bool ReadTexts(fileimage::CFileImageAnalyser& reader, int32_t count, std::vector<std::string>& texts) {
  // Each text is read in turn; the first short read stops with false and keeps the texts read so
  // far.
  for (int32_t i = 0; i < Count(count); ++i) {
    std::string text;
    if (!reader.ReadCString(text))
      return false;
    texts.push_back(std::move(text));
  }
  return true;
}

// One stored entry into `entry`; false when the form ends early.
bool ReadEntry(fileimage::CFileImageAnalyser& reader, SLogEntry& entry) {
  int32_t lineCount = 0;
  if (!reader.ReadInt32(lineCount))
    return false;
  entry.lines.clear();
  const bool linesRead = ReadTexts(reader, lineCount, entry.lines);
  // An entry always leaves here with at least one line, even when the count was 0 or the read
  // failed, so AddText can append to lines.back() after a load.
  if (entry.lines.empty())
    entry.lines.emplace_back();
  int32_t pairCount = 0;
  if (!linesRead || !reader.ReadInt32(pairCount))
    return false;
  for (int32_t i = 0; i < Count(pairCount); ++i) {
    std::string key;
    std::string value;
    if (!reader.ReadCString(key) || !reader.ReadCString(value))
      return false;
    entry.keys.push_back(std::move(key));
    entry.values.push_back(std::move(value));
  }
  return true;
}

}  // namespace

int32_t SLogEntry::LineCount() const {
  // A trailing empty line is not counted: {"a", ""} counts 1 and {""} counts 0.
  const size_t count = lines.size() - (!lines.empty() && lines.back().empty() ? 1 : 0);
  return int32_t(count);
}

void CLogList::Reset() {
  m_entries.clear();
  // This one entry is the open entry that AddText, NewLine and AddPair write to. The last entry of
  // the list is always the open one.
  m_entries.emplace_back();
  m_enabled = true;
}

void CLogList::AddText(const std::string& text, const std::string& key) {
  if (!m_enabled)
    return;
  // A change of key closes the current entry first, so texts of one key gather in one entry.
  // Commit opens a new entry only when the current one has text.
  if (key != m_currentKey)
    Commit();
  m_currentKey = key;
  m_entries.back().lines.back() += text;
}

void CLogList::NewLine() {
  if (m_enabled)
    m_entries.back().lines.emplace_back();
}

void CLogList::Commit() {
  if (!m_enabled)
    return;
  const SLogEntry& last = m_entries.back();
  const int32_t count = last.LineCount();
  bool anyText = false;
  // Only counted lines are checked. An entry that holds only empty lines or only pairs stays open,
  // so its pairs join whatever text comes next.
  for (int32_t i = 0; i < count && !anyText; ++i)
    anyText = !last.lines[size_t(i)].empty();
  if (!anyText)
    return;
  m_entries.emplace_back();
  // Once there are more than kCapacity entries, the oldest are dropped from the front.
  while (m_entries.size() > kCapacity)
    m_entries.pop_front();
}

void CLogList::AddPair(const std::string& key, const std::string& value) {
  if (!m_enabled)
    return;
  m_entries.back().keys.push_back(key);
  m_entries.back().values.push_back(value);
}

// The open entry is counted only once it has a counted line, so right after Reset the count is 0.
int32_t CLogList::GetCount() const { return int32_t(m_entries.size()) - (m_entries.back().LineCount() == 0 ? 1 : 0); }

const SLogEntry* CLogList::Entry(int32_t index) const {
  // Index size - 1 reaches the open entry even when GetCount leaves it out.
  return index >= 0 && size_t(index) < m_entries.size() ? &m_entries[size_t(index)] : nullptr;
}

std::vector<uint8_t> CLogList::SaveToBytes() const {
  fileimage::CFileImageMaker maker;
  maker.WriteCString(kFormTag);
  maker.WriteInt32(kFormVersion);
  maker.WriteInt32(int32_t(m_entries.size()));
  for (const SLogEntry& entry : m_entries) {
    maker.WriteInt32(int32_t(entry.lines.size()));
    for (const std::string& line : entry.lines)
      maker.WriteCString(line);
    maker.WriteInt32(int32_t(entry.keys.size()));
    for (size_t i = 0; i < entry.keys.size(); ++i) {
      maker.WriteCString(entry.keys[i]);
      maker.WriteCString(entry.values[i]);
    }
  }
  // The enabled flag and the current key follow the entries, so a load restores both. Zero bytes
  // then pad the form to a multiple of four, so it splits evenly into the 32-bit words that
  // SaveToArray stores.
  maker.WriteU8(m_enabled ? 1 : 0);
  maker.WriteCString(m_currentKey);
  while (maker.GetSize() % 4 != 0)
    maker.WriteU8(0);
  return maker.GetBytes();
}

bool CLogList::LoadFromBytes(const uint8_t* data, size_t size) {
  fileimage::CFileImageAnalyser reader(data, size);
  std::string tag;
  int32_t version = 0;
  int32_t entryCount = 0;
  if (!reader.ReadCString(tag) || tag != kFormTag || !reader.ReadInt32(version) || version != kFormVersion ||
      !reader.ReadInt32(entryCount))
    return false;
  // Reset first leaves one open entry with recording enabled. An entry count of 0 or less keeps
  // that entry instead of loading none.
  Reset();
  if (entryCount > 0) {
    m_entries.clear();
    // Every entry takes bytes of the form: the loop ends at the first short
    // read whatever the count claims.
    for (int32_t i = 0; i < entryCount; ++i) {
      m_entries.emplace_back();
      if (!ReadEntry(reader, m_entries.back()))
        return false;
    }
  }
  uint8_t enabled = 0;
  std::string key;
  if (!reader.ReadU8(enabled))
    return false;
  // Any byte other than 1 leaves recording disabled.
  m_enabled = enabled == 1;
  if (!reader.ReadCString(key))
    return false;
  m_currentKey = std::move(key);
  return true;
}

CLogList* GetLogList() { return Holder().get(); }

bool CreateComponent() {
  Holder() = std::make_unique<CLogList>();
  return true;
}

void DestroyLogList() { Holder().reset(); }

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Void() { return CHLLValue::ConstructVoid(); }

// Runs an operation on the list when there is one.
template <class Operation>
CHLLValue OnList(Operation operation) {
  // Every handler built on this returns void, whether or not the list exists.
  if (CLogList* list = GetLogList())
    operation(*list);
  return Void();
}

const SLogEntry* EntryOf(HLLArgs args) {
  const CLogList* list = GetLogList();
  // Argument 0 is the entry index. The reading functions take their second argument as the index
  // within that entry.
  return list ? list->Entry(ArgAt(args, 0).GetInt()) : nullptr;
}

// Element `index` of one of an entry's lists; empty outside it.
std::string TextAt(const std::vector<std::string>* texts, int32_t index) {
  if (!texts || index < 0 || size_t(index) >= texts->size())
    return std::string();
  return (*texts)[size_t(index)];
}

bool IsIntArray(qeb43vm::IVMArray* array) {
  const int32_t code = array ? array->GetElementTypeCode() : qeb43vm::kTypeNone;
  // Only arrays of int or enum elements can hold the saved words; a null array gives kTypeNone and
  // is refused.
  return code == qeb43vm::kTypeInt || code == qeb43vm::kTypeEnum;
}

CHLLValue Reset(HLLArgs) {
  return OnList([](CLogList& list) { list.Reset(); });
}
CHLLValue AddText(HLLArgs args) {
  return OnList([&](CLogList& list) { list.AddText(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetString()); });
}
CHLLValue NewLine(HLLArgs) {
  return OnList([](CLogList& list) { list.NewLine(); });
}
CHLLValue Commit(HLLArgs) {
  return OnList([](CLogList& list) { list.Commit(); });
}
CHLLValue AddPair(HLLArgs args) {
  return OnList([&](CLogList& list) { list.AddPair(ArgAt(args, 0).GetString(), ArgAt(args, 1).GetString()); });
}
CHLLValue SetEnabled(HLLArgs args) {
  return OnList([&](CLogList& list) { list.SetEnabled(ArgAt(args, 0).GetBool()); });
}

CHLLValue IsEnabled(HLLArgs) {
  const CLogList* list = GetLogList();
  return CHLLValue::ConstructBool(list && list->IsEnabled());
}

CHLLValue GetCount(HLLArgs) {
  const CLogList* list = GetLogList();
  return CHLLValue::ConstructInt(list ? list->GetCount() : 0);
}

CHLLValue GetLineCount(HLLArgs args) {
  const SLogEntry* entry = EntryOf(args);
  return CHLLValue::ConstructInt(entry ? entry->LineCount() : 0);
}

CHLLValue GetLine(HLLArgs args) {
  const SLogEntry* entry = EntryOf(args);
  // GetLine reads from all held lines, so a trailing empty line that GetLineCount leaves out still
  // reads as an empty text.
  return CHLLValue::ConstructString(TextAt(entry ? &entry->lines : nullptr, ArgAt(args, 1).GetInt()));
}

CHLLValue GetPairCount(HLLArgs args) {
  const SLogEntry* entry = EntryOf(args);
  return CHLLValue::ConstructInt(entry ? int32_t(entry->keys.size()) : 0);
}

CHLLValue GetPairKey(HLLArgs args) {
  const SLogEntry* entry = EntryOf(args);
  return CHLLValue::ConstructString(TextAt(entry ? &entry->keys : nullptr, ArgAt(args, 1).GetInt()));
}

CHLLValue GetPairValue(HLLArgs args) {
  const SLogEntry* entry = EntryOf(args);
  return CHLLValue::ConstructString(TextAt(entry ? &entry->values : nullptr, ArgAt(args, 1).GetInt()));
}

CHLLValue SaveToArray(HLLArgs args) {
  const CLogList* list = GetLogList();
  qeb43vm::IVMArray* array = ArgAt(args, 0).GetArrayPage();
  if (!list || !IsIntArray(array))
    return CHLLValue::ConstructBool(false);
  const std::vector<int32_t> words = hashmap::BytesToWords(list->SaveToBytes());
  // The word count must fit an int32 index before the array is resized to it. A failed resize or
  // store returns false, possibly after part of the array has been written.
  if (words.size() > size_t(INT32_MAX) || !array->Resize(int32_t(words.size())))
    return CHLLValue::ConstructBool(false);
  for (size_t i = 0; i < words.size(); ++i) {
    if (!array->SetInt(int32_t(i), words[i]))
      return CHLLValue::ConstructBool(false);
  }
  return CHLLValue::ConstructBool(true);
}

CHLLValue LoadFromArray(HLLArgs args) {
  CLogList* list = GetLogList();
  qeb43vm::IVMArray* array = ArgAt(args, 0).GetArrayPage();
  if (!list || !IsIntArray(array))
    return CHLLValue::ConstructBool(false);
  const int32_t count = array->Numof();
  // An empty array loads as a fresh list and succeeds.
  if (count <= 0) {
    list->Reset();
    return CHLLValue::ConstructBool(true);
  }
  std::vector<int32_t> words(size_t(count), 0);
  for (size_t i = 0; i < words.size(); ++i) {
    // An element whose pointer comes back null reads as 0.
    if (const int32_t* word = array->GetIntPointer(int32_t(i)))
      words[i] = *word;
  }
  const std::vector<uint8_t> bytes = hashmap::WordsToBytes(words.data(), words.size());
  // The words are turned back into bytes, and the result is whatever LoadFromBytes reports.
  return CHLLValue::ConstructBool(list->LoadFromBytes(bytes.data(), bytes.size()));
}

// Each row pairs the name a script calls with its handler above. When there is no list, IsEnabled
// answers false, GetCount answers 0, and the two array functions answer false.
constexpr qeb43vm::SHLLRow kRows[] = {
    {"Reset", Reset},
    {"AddText", AddText},
    {"NewLine", NewLine},
    {"Commit", Commit},
    {"AddPair", AddPair},
    {"SetEnabled", SetEnabled},
    {"IsEnabled", IsEnabled},
    {"GetCount", GetCount},
    {"GetLineCount", GetLineCount},
    {"GetLine", GetLine},
    {"GetPairCount", GetPairCount},
    {"GetPairKey", GetPairKey},
    {"GetPairValue", GetPairValue},
    {"SaveToArray", SaveToArray},
    {"LoadFromArray", LoadFromArray},
};

}  // namespace

TAZRE_HLL_LIBRARY(AnteaterADVLogList, kRows)

}  // namespace anteater
