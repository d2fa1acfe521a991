/*
 * CEXReader answers every tree query from its own CDefineDataFactory, and reads at unknown paths
 * go to one empty record. CEXReaderList holds readers in search order. Its value getters first
 * find the first reader whose Exists accepts the path and then ask that reader again. Its counts
 * and name lists run over all readers. Each creation function builds a CEXReader through
 * MakeReader with a lambda that runs one analyser load into the reader's set. On failure, the
 * analyser's log goes to an error notice and an empty pointer comes back. Text loads take the
 * script constants from the main system that SetMainSystem stored.
 */
#include "exdata/exreaderimpl.h"

#include <cstring>
#include <functional>

#include "base/debugoutput.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "exdata/definetree.h"
#include "exdata/exanalyser.h"
#include "exdata/exfile.h"
#include "exdata/extfformat.h"
#include "interfaces/idebugfile.h"
#include "interfaces/imainsystem.h"
#include "vm/pages/vminterfaces.h"

namespace exfile {

namespace {

// Null paths and texts become "", so every lookup below receives a valid C string.
const char* Text(const char* text) { return text ? text : ""; }

// Function-local static, null until SetMainSystem stores a pointer; it is shared by every loader
// in this file.
IMainSystem*& MainSystemHolder() {
  static IMainSystem* mainSystem = nullptr;
  return mainSystem;
}

// The script's named constants for text analysis, from the main system.
IDebugFile* ScriptConstants() {
  // Until SetMainSystem has run, the text loaders receive null constants.
  IMainSystem* mainSystem = MainSystemHolder();
  if (!mainSystem)
    return nullptr;
  return common::Query<IDebugFile>(mainSystem);
}

// A new reader filled by `load`; on failure the dialog shows its log and
// the reader goes.
common::CInterfacePtr<IEXReader> MakeReader(const std::function<bool(CEXReader&)>& load) {
  // The smart pointer takes the new reader. Returning an empty pointer on failure lets it go once
  // the log has been reported.
  common::CInterfacePtr<CEXReader> reader(new CEXReader, common::AdoptRef);
  if (!load(*reader.Get())) {
    // Reported while the reader still lives, because the log is taken from its analyser.
    ReportEXAnalysisFailure(reader.Get());
    return {};
  }
  // Rewrapped as the interface type the callers receive.
  return common::CInterfacePtr<IEXReader>(reader.Get());
}

}  // namespace

// Must run before any text reader is loaded, or that analysis gets no script constants.
void SetMainSystem(IMainSystem* mainSystem) { MainSystemHolder() = mainSystem; }

bool AppendToScriptArray(qeb43vm::IVMArray* array, const std::vector<std::string>& texts) {
  if (!array)
    return false;
  // An empty list succeeds without touching the array, even for a zero-size resize.
  if (texts.empty())
    return true;
  // Appends after the current elements: with 3 elements and 2 texts, the array is resized to 5 and
  // indexes 3 and 4 are written.
  const int32_t first = array->Numof();
  if (!array->Resize(first + static_cast<int32_t>(texts.size())))
    return false;
  // A refused element returns false at once, and the array keeps its new size.
  for (size_t i = 0; i < texts.size(); ++i)
    if (!array->SetString(first + static_cast<int32_t>(i), texts[i].c_str()))
      return false;
  return true;
}

// ===========================================================================
// CEXReader
// ===========================================================================

CEXReader::CEXReader() : m_empty(std::string(), kNoLine) {}
CEXReader::~CEXReader() = default;

// Clears before reloading, so the analyser reads into an empty set. Node, table and array readers
// handed out earlier belonged to the cleared data.
bool CEXReader::Reload() {
  m_set.Clear();
  return m_set.Analyser().Reload(m_set);
}

// A null or empty path lists the set's top-level names. Any other path lists the names under the
// node found there, or answers false when no node is there.
bool CEXReader::ListNames(qeb43vm::IVMArray* array, const char* path, bool nodes) {
  if (!array)
    return false;
  std::vector<std::string> names;
  if (*Text(path) == '\0') {
    if (nodes)
      m_set.ListNodeNames(names);
    else
      m_set.ListValueNames(names);
  } else {
    const CDefineDataTree* node = m_set.FindNode(path);
    if (!node)
      return false;
    if (nodes)
      node->ListNodeNames(names);
    else
      node->ListValueNames(names);
  }
  // Names are gathered first, so the script array is resized once for all of them.
  return AppendToScriptArray(array, names);
}

bool CEXReader::ListNodeNames(qeb43vm::IVMArray* array, const char* path) { return ListNames(array, path, true); }
bool CEXReader::ListValueNames(qeb43vm::IVMArray* array, const char* path) { return ListNames(array, path, false); }

// Lets GetInt, GetFloat and GetString pass their default straight to a record without checking for
// null.
const CDefineData& CEXReader::RecordAt(const char* path) const {
  const CDefineData* record = m_set.Find(Text(path));
  return record ? *record : m_empty;
}

// A path that names no record but does name a node answers kTypeBranch; a path that names neither
// answers kTypeNone.
int CEXReader::GetType(const char* path) {
  if (const CDefineData* record = m_set.Find(Text(path)))
    return record->GetType();
  return m_set.FindNode(Text(path)) ? kTypeBranch : kTypeNone;
}

bool CEXReader::Exists(const char* path) { return m_set.Exists(Text(path)); }

int CEXReader::GetInt(const char* path, int defaultValue) { return RecordAt(path).ReadInt(defaultValue); }

float CEXReader::GetFloat(const char* path, float defaultValue) { return RecordAt(path).ReadFloat(defaultValue); }

// A null `out` does nothing, and a null `defaultText` is read as "".
void CEXReader::GetString(IString* out, const char* path, const char* defaultText) {
  if (out)
    out->Set(RecordAt(path).GetString(Text(defaultText)).c_str());
}

int CEXReader::GetNodeCount() { return m_set.CountNodes(); }
int CEXReader::GetValueCount() { return m_set.CountValues(); }

// The name goes into a local first, so `out` stays untouched when the index is out of range.
bool CEXReader::GetNodeName(IString* out, int index) {
  std::string name;
  if (!out || !m_set.GetNodeName(index, name))
    return false;
  out->Set(name.c_str());
  return true;
}

bool CEXReader::GetValueName(IString* out, int index) {
  std::string name;
  if (!out || !m_set.GetValueName(index, name))
    return false;
  out->Set(name.c_str());
  return true;
}

// The node found is handed out itself as the tree reader, so it lives only as long as m_set's
// current data.
IEXTreeReader* CEXReader::GetNode(const char* path) { return m_set.FindNode(Text(path)); }

// AsTable gives the table view of the record; a record of another kind answers null here, per the
// interface.
IEXTableReader* CEXReader::GetTable(const char* path) {
  const CDefineData* record = m_set.Find(Text(path));
  return record ? record->AsTable() : nullptr;
}

IEXArrayReader* CEXReader::GetArray(const char* path) {
  const CDefineData* record = m_set.Find(Text(path));
  return record ? record->AsArray() : nullptr;
}

// ===========================================================================
// CEXReaderList
// ===========================================================================

bool CEXReaderList::Reload() {
  // Every reader is reloaded even after another has failed. Each failure shows its own error
  // notice, and the list itself always answers true.
  for (const auto& reader : m_readers)
    if (!reader->Reload())
      usernotice::Error(SJIS("外部定義ファイルの解析に失敗しました。"));
  return true;
}

// At the top level, every reader appends its names, and the result is true even for an empty list.
// For a path, the first reader that lists it answers and later readers are not asked; the result
// is false when none does.
bool CEXReaderList::ListNames(qeb43vm::IVMArray* array, const char* path, bool nodes) {
  if (!array)
    return false;
  const bool all = *Text(path) == '\0';
  for (const auto& reader : m_readers) {
    const bool listed = nodes ? reader->ListNodeNames(array, path) : reader->ListValueNames(array, path);
    if (listed && !all)
      return true;
  }
  return all;
}

bool CEXReaderList::ListNodeNames(qeb43vm::IVMArray* array, const char* path) { return ListNames(array, path, true); }
bool CEXReaderList::ListValueNames(qeb43vm::IVMArray* array, const char* path) { return ListNames(array, path, false); }

bool CEXReaderList::AddFront(IEXReader* reader) {
  if (!reader)
    return false;
  // Front entries are searched first, so a reader added here answers the paths it shares with
  // readers already in the list.
  m_readers.emplace_front(reader);
  return true;
}

bool CEXReaderList::AddBack(IEXReader* reader) {
  if (!reader)
    return false;
  m_readers.emplace_back(reader);
  return true;
}

void CEXReaderList::Remove(IEXReader* reader) {
  // Compares raw pointers, so each entry holding the reader goes, including one added twice.
  m_readers.remove_if([reader](const common::CInterfacePtr<IEXReader>& entry) { return entry.Get() == reader; });
}

// Each value getter below calls this and then asks the holder again, so a found path is looked up
// twice in that reader.
IEXReader* CEXReaderList::Holder(const char* path) const {
  for (const auto& reader : m_readers)
    if (reader->Exists(path))
      return reader.Get();
  return nullptr;
}

int CEXReaderList::GetType(const char* path) {
  IEXReader* holder = Holder(path);
  return holder ? holder->GetType(path) : kTypeNone;
}

bool CEXReaderList::Exists(const char* path) { return Holder(path) != nullptr; }

int CEXReaderList::GetInt(const char* path, int defaultValue) {
  IEXReader* holder = Holder(path);
  return holder ? holder->GetInt(path, defaultValue) : defaultValue;
}

float CEXReaderList::GetFloat(const char* path, float defaultValue) {
  IEXReader* holder = Holder(path);
  return holder ? holder->GetFloat(path, defaultValue) : defaultValue;
}

void CEXReaderList::GetString(IString* out, const char* path, const char* defaultText) {
  if (!out)
    return;
  if (IEXReader* holder = Holder(path))
    holder->GetString(out, path, defaultText);
  else
    out->Set(defaultText);
}

// Counts are summed without merging, so a node name held by two readers counts twice.
int CEXReaderList::GetNodeCount() {
  int count = 0;
  for (const auto& reader : m_readers)
    count += reader->GetNodeCount();
  return count;
}

int CEXReaderList::GetValueCount() {
  int count = 0;
  for (const auto& reader : m_readers)
    count += reader->GetValueCount();
  return count;
}

// Example: with readers of 3 and 5 nodes, index 4 is not below 3, so it becomes 1 and the second
// reader answers it. An index past the total answers false, and a negative index goes to the first
// reader.
bool CEXReaderList::GetNodeName(IString* out, int index) {
  for (const auto& reader : m_readers) {
    const int count = reader->GetNodeCount();
    if (index < count)
      return reader->GetNodeName(out, index);
    index -= count;
  }
  return false;
}

bool CEXReaderList::GetValueName(IString* out, int index) {
  for (const auto& reader : m_readers) {
    const int count = reader->GetValueCount();
    if (index < count)
      return reader->GetValueName(out, index);
    index -= count;
  }
  return false;
}

// Asks each reader directly and takes the first non-null answer, rather than going through Holder.
IEXTreeReader* CEXReaderList::GetNode(const char* path) {
  for (const auto& reader : m_readers)
    if (IEXTreeReader* node = reader->GetNode(path))
      return node;
  return nullptr;
}

IEXTableReader* CEXReaderList::GetTable(const char* path) {
  for (const auto& reader : m_readers)
    if (IEXTableReader* table = reader->GetTable(path))
      return table;
  return nullptr;
}

IEXArrayReader* CEXReaderList::GetArray(const char* path) {
  for (const auto& reader : m_readers)
    if (IEXArrayReader* array = reader->GetArray(path))
      return array;
  return nullptr;
}

// ===========================================================================
// Creation functions
// ===========================================================================

common::CInterfacePtr<IEXReaderList> CreateEXReaderList() {
  return common::CInterfacePtr<IEXReaderList>(new CEXReaderList, common::AdoptRef);
}

common::CInterfacePtr<IEXReader> LoadBinaryEXReader(const std::string& path) {
  // MakeReader runs the lambda before returning, so capturing the arguments by reference sees them
  // alive.
  return MakeReader([&](CEXReader& reader) { return reader.Set().Analyser().LoadBinaryFile(reader.Set(), path); });
}

common::CInterfacePtr<IEXReader> CreateBinaryEXReader(const uint8_t* data, size_t size, const std::string& name) {
  return MakeReader(
      [&](CEXReader& reader) { return reader.Set().Analyser().AnalyseBinaryImage(reader.Set(), data, size, name); });
}

common::CInterfacePtr<IEXReader> LoadEXReaderFromFolder(const std::string& folder) {
  // Fetched once, before the load, and passed into the analysis.
  IDebugFile* constants = ScriptConstants();
  return MakeReader(
      [&](CEXReader& reader) { return reader.Set().Analyser().LoadTextFolder(reader.Set(), folder, constants); });
}

common::CInterfacePtr<IEXReader> LoadEXReader(const std::string& path) {
  IDebugFile* constants = ScriptConstants();
  return MakeReader(
      [&](CEXReader& reader) { return reader.Set().Analyser().LoadTextFile(reader.Set(), path, constants); });
}

common::CInterfacePtr<IEXReader> CreateTextEXReader(const uint8_t* data, size_t size) {
  IDebugFile* constants = ScriptConstants();
  return MakeReader(
      [&](CEXReader& reader) { return reader.Set().Analyser().AnalyseTextImage(reader.Set(), data, size, constants); });
}

common::CInterfacePtr<IEXReader> CreateEXReaderFromImage(const uint8_t* data, size_t size) {
  // An image of 11 bytes or fewer cannot hold the tag at bytes 0 to 3 and the magic at bytes 8 to
  // 11. Such an image, or a null one, is refused with a debug message.
  if (!data || size <= 11) {
    DebugPrint(SJIS("空の外部定義バイナリファイルです") + "\n");
    return {};
  }
  // Binary only when "HEAD" opens the image and "EXTF" begins the header body after the 4-byte tag
  // and 4-byte size. Anything else is analysed as EX text.
  if (std::memcmp(data, extf::kHeadTag, 4) == 0 && std::memcmp(data + 8, extf::kMagic, 4) == 0)
    return CreateBinaryEXReader(data, size);
  return CreateTextEXReader(data, size);
}

void ReportEXAnalysisFailure(CEXReader* reader) {
  if (!reader)
    return;
  // The analyser's log is placed below the heading of the error notice.
  const std::string log = reader->Set().Analyser().TakeLog();
  usernotice::Error(SJIS("外部定義の解析に失敗しました。\n===== ログ =====\n") + log);
}

}  // namespace exfile
