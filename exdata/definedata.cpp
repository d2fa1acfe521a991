/*
 * Holds EX define data in memory, with names, texts, ints and floats stored masked and unmasked on
 * read. MaskString and MaskInt are applied both when storing and when reading, so each undoes
 * itself. CDefineData is one value cell whose optional parts (name, source text, partial flag,
 * nested table, array or tree) sit in a details block made on first need. CDefineDataArray is a
 * raw vector of cells that can borrow storage from a table's cell block. CDefineDataTable holds
 * rows, its column formats and a sorted key index that Finish builds and the FindRow methods
 * search.
 */
#include "exdata/definedata.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>
#include <unordered_map>

#include "base/format/format.h"
#include "base/sjis.h"
#include "exdata/definetree.h"
#include "exdata/exlog.h"
#include "exdata/exmask.h"

namespace exfile {

int32_t TruncateFloat(float value) {
  // Values outside the 32-bit range, and NaN, give the minimum, as the
  // processor's truncating conversion does.
  if (!(value > -2147483904.0f && value < 2147483648.0f))
    return std::numeric_limits<int32_t>::min();
  // Truncates toward zero: -7.9f gives -7 and 7.9f gives 7.
  return static_cast<int32_t>(value);
}

// ===========================================================================
// CCompactText
// ===========================================================================

char* CCompactText::Reset(size_t size) {
  // Short texts live inline with their length in the tag byte. Longer ones get a heap buffer whose
  // pointer and 32-bit size are copied into m_bytes under kLargeTag. The caller writes size bytes
  // at the returned address.
  Release();
  if (size <= kInlineBytes) {
    m_bytes[kTagByte] = static_cast<uint8_t>(size);
    return reinterpret_cast<char*>(m_bytes);
  }
  if (size > UINT32_MAX) {
    // The tag is set to empty before throwing, so after the earlier Release the object is left as
    // an inline empty text.
    m_bytes[kTagByte] = 0;
    throw std::length_error("text too long");
  }
  char* data = new char[size];
  const auto size32 = static_cast<uint32_t>(size);
  std::memcpy(m_bytes, &data, sizeof data);
  std::memcpy(m_bytes + 8, &size32, sizeof size32);
  m_bytes[kTagByte] = kLargeTag;
  return data;
}

// ===========================================================================
// CDefineData
// ===========================================================================

struct CDefineData::SDetails {
  std::string name;        // masked
  std::string sourceText;  // masked
  bool partial = false;
  // The three nested objects are independent; a cell may hold a table, an array and a tree at
  // once.
  std::unique_ptr<CDefineDataTable> table;
  std::unique_ptr<CDefineDataArray> array;
  std::unique_ptr<CDefineDataTree> tree;
};

namespace {

// Gives GetMaskedName a lasting empty reference for cells without details.
const std::string& NoText() {
  static const std::string empty;
  return empty;
}

}  // namespace

// The details block is made only for a nonempty name, so unnamed cells allocate nothing. Int and
// float start as masked zero.
CDefineData::CDefineData(const std::string& name, int line)
    : m_line(line), m_int(MaskInt(0)), m_floatBits(MaskFloatBits(0.0f)) {
  if (!name.empty())
    Details().name = MaskString(name);
}


// The name arrives already masked and is stored as is.
CDefineData::CDefineData(SMaskedName name, int line)
    : m_line(line), m_int(MaskInt(0)), m_floatBits(MaskFloatBits(0.0f)) {
  if (!name.masked.empty())
    Details().name = name.masked;
}

CDefineData::~CDefineData() = default;
CDefineData::CDefineData(CDefineData&&) noexcept = default;
CDefineData& CDefineData::operator=(CDefineData&&) noexcept = default;

void CDefineData::SDeleteDetails::operator()(SDetails* details) const { delete details; }

// Made on first need; the setters below avoid calling it when they would only store a default.
CDefineData::SDetails& CDefineData::Details() {
  if (!m_details)
    m_details.reset(new SDetails());
  return *m_details;
}

const std::string& CDefineData::GetMaskedName() const { return m_details ? m_details->name : NoText(); }
// Applying the mask to the stored masked name gives the plain name.
std::string CDefineData::GetName() const { return MaskString(GetMaskedName()); }
std::string CDefineData::GetSourceText() const { return m_details ? MaskString(m_details->sourceText) : std::string(); }
void CDefineData::SetSourceText(const std::string& text) {
  // Empty text on a cell without details makes no block; with details, the old text is
  // overwritten, even by an empty one.
  if (m_details || !text.empty())
    Details().sourceText = MaskString(text);
}

bool CDefineData::IsPartial() const { return m_details && m_details->partial; }
void CDefineData::SetPartial(bool partial) {
  if (m_details || partial)
    Details().partial = partial;
}

void CDefineData::SetString(const std::string& text) { SetStringBytes(text.data(), text.size()); }
// The bytes are copied just as in the other overload; the source string is not taken over.
void CDefineData::SetString(std::string&& text) { SetStringBytes(text.data(), text.size()); }
// Reset sizes the storage, and CopyMasked writes the masked bytes into it.
void CDefineData::SetStringBytes(const char* text, size_t size) { CopyMasked(m_string.Reset(size), text, size); }
std::string CDefineData::GetStringField() const {
  const std::string_view masked = m_string.View();
  std::string text(masked.size(), '\0');
  // The same CopyMasked turns the stored bytes back into plain text.
  CopyMasked(text.data(), masked.data(), masked.size());
  return text;
}

// Floats are truncated (2.9f gives 2); strings and other types give defaultValue.
int32_t CDefineData::ReadInt(int32_t defaultValue) const {
  if (m_type == kTypeInt)
    return GetIntField();
  if (m_type == kTypeFloat)
    return TruncateFloat(GetFloatField());
  return defaultValue;
}

float CDefineData::ReadFloat(float defaultValue) const {
  // Ints above 2^24 can lose low bits: 16777217 reads as 16777216.
  if (m_type == kTypeInt)
    return static_cast<float>(GetIntField());
  if (m_type == kTypeFloat)
    return GetFloatField();
  return defaultValue;
}

std::string CDefineData::GetString(const std::string& defaultText) const {
  return m_type == kTypeString ? GetStringField() : defaultText;
}

CDefineDataTable* CDefineData::GetTableObject() const { return m_details ? m_details->table.get() : nullptr; }
CDefineDataArray* CDefineData::GetArrayObject() const { return m_details ? m_details->array.get() : nullptr; }
CDefineDataTree* CDefineData::GetTreeObject() const { return m_details ? m_details->tree.get() : nullptr; }

CDefineDataTable* CDefineData::GetOrCreateTable() {
  SDetails& details = Details();
  if (!details.table)
    details.table = std::make_unique<CDefineDataTable>();
  return details.table.get();
}

CDefineDataArray* CDefineData::GetOrCreateArray() {
  SDetails& details = Details();
  if (!details.array)
    details.array = std::make_unique<CDefineDataArray>();
  return details.array.get();
}

CDefineDataTree* CDefineData::GetTree() {
  SDetails& details = Details();
  // The tree is named with the cell's plain name at creation, which is empty for an unnamed cell.
  if (!details.tree)
    details.tree = std::make_unique<CDefineDataTree>(GetName());
  return details.tree.get();
}

// Exchanges the values, the partial flag and the nested objects, but not the names, source texts
// or lines. When either cell has details, both blocks are made so those fields can cross.
bool CDefineData::Swap(CDefineData* other) {
  if (!other)
    return false;
  std::swap(m_type, other->m_type);
  std::swap(m_int, other->m_int);
  std::swap(m_floatBits, other->m_floatBits);
  std::swap(m_string, other->m_string);
  if (m_details || other->m_details) {
    SDetails& mine = Details();
    SDetails& theirs = other->Details();
    std::swap(mine.partial, theirs.partial);
    std::swap(mine.table, theirs.table);
    std::swap(mine.array, theirs.array);
    std::swap(mine.tree, theirs.tree);
  }
  return true;
}

// The name, source text and partial flag stay.
void CDefineData::DropObjects() {
  if (!m_details)
    return;
  m_details->table.reset();
  m_details->array.reset();
  m_details->tree.reset();
}

// ===========================================================================
// CDefineDataArray
// ===========================================================================

namespace {

// Returns raw, unconstructed memory for count cells. Users build cells in it with placement new
// and destroy them explicitly before freeing.
CDefineData* AllocateDefineCells(size_t count) {
  return static_cast<CDefineData*>(::operator new(count * sizeof(CDefineData), std::align_val_t{alignof(CDefineData)}));
}

void FreeDefineCells(CDefineData* cells) {
  if (cells)
    ::operator delete(static_cast<void*>(cells), std::align_val_t{alignof(CDefineData)});
}

}  // namespace

CDefineDataArray::~CDefineDataArray() { Release(); }

// The moved-from array is left empty and owning, like a new one.
CDefineDataArray::CDefineDataArray(CDefineDataArray&& other) noexcept
    : m_elements(std::exchange(other.m_elements, nullptr)),
      m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0)),
      m_owned(std::exchange(other.m_owned, true)) {}

CDefineDataArray& CDefineDataArray::operator=(CDefineDataArray&& other) noexcept {
  if (this != &other) {
    Release();
    m_elements = std::exchange(other.m_elements, nullptr);
    m_size = std::exchange(other.m_size, 0);
    m_capacity = std::exchange(other.m_capacity, 0);
    m_owned = std::exchange(other.m_owned, true);
  }
  return *this;
}

// Destroys the live cells, then frees the storage only when it is owned; borrowed storage belongs
// to the table's block.
void CDefineDataArray::Release() {
  for (uint32_t i = 0; i < m_size; ++i)
    m_elements[i].~CDefineData();
  if (m_owned)
    FreeDefineCells(m_elements);
  m_elements = nullptr;
  m_size = m_capacity = 0;
  // Back to owning, so storage allocated by a later growth is freed by this array.
  m_owned = true;
}

// Capacity and storage are kept, whether owned or borrowed.
void CDefineDataArray::Clear() {
  for (uint32_t i = 0; i < m_size; ++i)
    m_elements[i].~CDefineData();
  m_size = 0;
}

// Used on a freshly added row: the previous pointer is overwritten without being released or
// having its cells destroyed.
void CDefineDataArray::UseSharedStorage(CDefineData* storage, uint32_t capacity) {
  m_elements = storage;
  m_capacity = capacity;
  m_owned = false;
}

// Requires capacity of at least m_size; Reserve and Grow only call it with more. Each cell is
// moved into the new owned storage and the old one destroyed; borrowed storage is not freed here.
void CDefineDataArray::MoveToStorage(size_t capacity) {
  if (capacity > UINT32_MAX)
    throw std::length_error("too many elements");
  CDefineData* storage = AllocateDefineCells(capacity);
  for (uint32_t i = 0; i < m_size; ++i) {
    new (&storage[i]) CDefineData(std::move(m_elements[i]));
    m_elements[i].~CDefineData();
  }
  if (m_owned)
    FreeDefineCells(m_elements);
  m_elements = storage;
  m_capacity = static_cast<uint32_t>(capacity);
  m_owned = true;
}

void CDefineDataArray::Reserve(size_t count) {
  if (count > m_capacity)
    MoveToStorage(count);
}

// Growth: 0→4, 4→8, 8→16. A row that borrowed 3 cells moves to 4 owned cells.
void CDefineDataArray::Grow() { MoveToStorage(m_capacity < 4 ? 4 : size_t{m_capacity} * 2); }

CDefineData* CDefineDataArray::GetElement(int index) const {
  // Negative and past-end indexes give null, which each getter below turns into its default.
  if (index < 0 || static_cast<uint32_t>(index) >= m_size)
    return nullptr;
  return &m_elements[index];
}

int CDefineDataArray::GetType(int index) {
  const CDefineData* element = GetElement(index);
  return element ? element->GetType() : kTypeNone;
}

bool CDefineDataArray::Exists(int index) { return GetElement(index) != nullptr; }

int CDefineDataArray::GetCount() { return static_cast<int>(m_size); }

int CDefineDataArray::GetInt(int index, int defaultValue) {
  const CDefineData* element = GetElement(index);
  return element ? element->ReadInt(defaultValue) : defaultValue;
}

float CDefineDataArray::GetFloat(int index, float defaultValue) {
  const CDefineData* element = GetElement(index);
  return element ? element->ReadFloat(defaultValue) : defaultValue;
}

void CDefineDataArray::GetString(IString* out, int index, const char* defaultText) {
  if (!out)
    return;
  // A null defaultText counts as empty text.
  const std::string fallback = defaultText ? defaultText : "";
  const CDefineData* element = GetElement(index);
  out->Set((element ? element->GetString(fallback) : fallback).c_str());
}

// ===========================================================================
// CFormatData, CFormatDataList
// ===========================================================================

CFormatData::CFormatData(const std::string& name)
    : m_name(MaskString(name)), m_intDefault(MaskInt(0)), m_floatDefaultBits(MaskFloatBits(0.0f)) {}

std::string CFormatData::GetName() const { return MaskString(m_name); }
void CFormatData::SetIntDefault(int32_t value) { m_intDefault = MaskInt(value); }
int32_t CFormatData::GetIntDefault() const { return MaskInt(m_intDefault); }
void CFormatData::SetFloatDefault(float value) { m_floatDefaultBits = MaskFloatBits(value); }
float CFormatData::GetFloatDefault() const { return UnmaskFloatBits(m_floatDefaultBits); }
void CFormatData::SetStringDefault(const std::string& text) { m_stringDefault = MaskString(text); }
std::string CFormatData::GetStringDefault() const { return MaskString(m_stringDefault); }
void CFormatData::SetDefaultSourceText(const std::string& text) { m_defaultSourceText = MaskString(text); }
std::string CFormatData::GetDefaultSourceText() const { return MaskString(m_defaultSourceText); }

bool CFormatData::Equals(const CFormatData& other) const {
  // Compares the stored masked values; the default source text is left out.
  return m_hasDefault == other.m_hasDefault && m_key == other.m_key && m_type == other.m_type &&
         m_name == other.m_name && m_intDefault == other.m_intDefault &&
         m_floatDefaultBits == other.m_floatDefaultBits && m_stringDefault == other.m_stringDefault;
}

CFormatData* CFormatDataList::GetOrAdd(const std::string& name) {
  // Linear search, so adding n columns costs n² comparisons in total.
  const int index = IndexOf(name);
  if (index >= 0)
    return m_columns[static_cast<size_t>(index)].get();
  m_columns.push_back(std::make_unique<CFormatData>(name));
  return m_columns.back().get();
}

bool CFormatDataList::HasKeyColumn() const {
  for (const auto& column : m_columns)
    if (column->IsKey())
      return true;
  return false;
}

int CFormatDataList::IndexOf(const std::string& name) const {
  // The wanted name is masked once and compared in masked form; the first match wins.
  const std::string masked = MaskString(name);
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i]->GetMaskedName() == masked)
      return static_cast<int>(i);
  return -1;
}

CFormatData* CFormatDataList::At(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_columns.size())
    return nullptr;
  return m_columns[static_cast<size_t>(index)].get();
}

bool CFormatDataList::Equals(const CFormatDataList& other) const {
  if (m_columns.size() != other.m_columns.size())
    return false;
  for (size_t i = 0; i < m_columns.size(); ++i)
    if (!m_columns[i]->Equals(*other.m_columns[i]))
      return false;
  return true;
}

// ===========================================================================
// CDefineDataTable
// ===========================================================================

void CDefineDataTable::SFreeCells::operator()(CDefineData* cells) const { FreeDefineCells(cells); }

// One allocation of rows × cellsPerRow cells, handed out to the next `rows` AddRow calls. Example:
// 3 rows of 4 cells give a block of 12, with rows getting cells 0–3, 4–7 and 8–11.
void CDefineDataTable::ReserveRowsWithCells(size_t rows, size_t cellsPerRow) {
  m_rows.reserve(m_rows.size() + rows);
  // Any unused rest of an earlier block is no longer handed out; it is still freed with the table.
  m_blockRowsLeft = 0;
  // With no rows or no cells, no block is made, and later rows own their cells.
  if (rows == 0 || cellsPerRow == 0 || cellsPerRow > UINT32_MAX)
    return;
  std::unique_ptr<CDefineData, SFreeCells> block(AllocateDefineCells(rows * cellsPerRow));
  m_blockNext = block.get();
  // Kept here so the memory lives as long as the table; the rows only borrow it.
  m_cellBlocks.push_back(std::move(block));
  m_blockRowsLeft = rows;
  m_blockCellsPerRow = static_cast<uint32_t>(cellsPerRow);
}

CDefineDataArray* CDefineDataTable::AddRow() {
  CDefineDataArray& row = m_rows.emplace_back();
  // Rows beyond the reserved count start with no storage and grow their own.
  if (m_blockRowsLeft > 0) {
    row.UseSharedStorage(m_blockNext, m_blockCellsPerRow);
    m_blockNext += m_blockCellsPerRow;
    --m_blockRowsLeft;
  }
  return &row;
}

CDefineDataArray* CDefineDataTable::GetRow(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
    return nullptr;
  // Rows are handed out mutable through the interface even from a const table.
  return const_cast<CDefineDataArray*>(&m_rows[static_cast<size_t>(index)]);
}

void CDefineDataTable::Clear() {
  // Rows go first: their destructors destroy the cells still inside the shared blocks, which are
  // freed only afterwards.
  m_rows.clear();
  m_cellBlocks.clear();
  m_blockNext = nullptr;
  m_blockRowsLeft = 0;
  m_columns.Clear();
  m_intKeys.clear();
  m_stringKeys.clear();
}

// The key index: the first row with a key wins.  The table is usable only
// when every row has a key cell and no key repeats.  Only a table that fails
// is walked a second time, to give each cell of a repeated key one log line
// (groups in the order their keys first appear).
bool CDefineDataTable::Finish(std::string& log) {
  int keyColumn = -1;
  for (int i = 0; i < static_cast<int>(m_columns.Size()); ++i) {
    if (m_columns.At(i)->IsKey()) {
      keyColumn = i;
      // Only the first key column counts.
      break;
    }
  }
  if (keyColumn < 0)
    return true;
  m_intKeys.clear();
  m_stringKeys.clear();
  const int32_t keyType = m_columns.At(keyColumn)->GetType();
  if (keyType != kTypeInt && keyType != kTypeString)
    return false;

  const bool intKeys = keyType == kTypeInt;
  if (intKeys)
    m_intKeys.reserve(m_rows.size());
  else
    m_stringKeys.reserve(m_rows.size());
  for (size_t row = 0; row < m_rows.size(); ++row) {
    const CDefineData* cell = m_rows[row].GetElement(keyColumn);
    if (!cell)
      continue;
    if (intKeys)
      m_intKeys.emplace_back(MaskInt(cell->ReadInt(0)), static_cast<int32_t>(row));
    else
      m_stringKeys.emplace_back(cell->GetType() == kTypeString ? std::string(cell->MaskedStringField()) : std::string(),
                                static_cast<int32_t>(row));
  }
  // Sorted by key and then by row, the first row of each key leads its run
  // and is the one kept.
  const auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
  size_t distinct = 0;
  if (intKeys) {
    // Ordered by the plain value (the keys stay masked), so the usual
    // ascending keys need no sorting.
    const auto plainLess = [](const std::pair<int32_t, int32_t>& a, const std::pair<int32_t, int32_t>& b) {
      const int32_t plainA = MaskInt(a.first);
      const int32_t plainB = MaskInt(b.first);
      return plainA < plainB || (plainA == plainB && a.second < b.second);
    };
    if (!std::is_sorted(m_intKeys.begin(), m_intKeys.end(), plainLess))
      std::sort(m_intKeys.begin(), m_intKeys.end(), plainLess);
    // unique keeps the first entry of each run, which is the lowest row because ties were ordered
    // by row.
    m_intKeys.erase(std::unique(m_intKeys.begin(), m_intKeys.end(), sameKey), m_intKeys.end());
    distinct = m_intKeys.size();
  } else {
    // Ordered by masked bytes, not by plain text; FindRowByString searches in the same order.
    std::sort(m_stringKeys.begin(), m_stringKeys.end());
    m_stringKeys.erase(std::unique(m_stringKeys.begin(), m_stringKeys.end(), sameKey), m_stringKeys.end());
    distinct = m_stringKeys.size();
  }
  // Example: keys 5, 3, 5 in rows 0–2 sort to (3,1), (5,0), (5,2), which dedupes to 2 keys. That
  // is fewer than 3 rows, so the table fails and the report follows.
  if (distinct == m_rows.size())
    return true;
  ReportDuplicateKeys(keyColumn, intKeys, log);
  return false;
}

void CDefineDataTable::ReportDuplicateKeys(int keyColumn, bool intKeys, std::string& log) const {
  std::vector<std::string> keyTexts;
  std::vector<std::vector<const CDefineData*>> groups;
  std::unordered_map<std::string, size_t> groupOf;  // key text -> group
  for (const CDefineDataArray& row : m_rows) {
    const CDefineData* cell = row.GetElement(keyColumn);
    if (!cell)
      continue;
    // Keys are grouped by the same reading Finish used: int cells 2 and 2.5 both read as 2 and
    // land in one group.
    const std::string keyText = intKeys ? common::FormatString("%d", cell->ReadInt(0)) : cell->GetString(std::string());
    const auto [it, added] = groupOf.try_emplace(keyText, groups.size());
    if (added) {
      keyTexts.push_back(keyText);
      groups.emplace_back();
    }
    groups[it->second].push_back(cell);
  }
  for (size_t g = 0; g < groups.size(); ++g) {
    // Keys seen once give no line; each cell of a repeated key gives one, naming its source
    // variable when known.
    if (groups[g].size() < 2)
      continue;
    for (const CDefineData* cell : groups[g]) {
      const std::string source = cell->GetSourceText();
      const std::string message =
          source.empty() ? common::FormatString(SJIS("テーブルのキー値が重複しています【値：%s】"), keyTexts[g].c_str())
                         : common::FormatString(SJIS("テーブルのキー値が重複しています【値：%s】【Orvo変数名：%s】"),
                                                keyTexts[g].c_str(), source.c_str());
      AppendLineError(log, message, cell->GetLine());
    }
  }
}

int CDefineDataTable::GetType(int row, int column) {
  CDefineDataArray* cells = GetRow(row);
  return cells ? cells->GetType(column) : kTypeNone;
}

bool CDefineDataTable::Exists(int row, int column) {
  CDefineDataArray* cells = GetRow(row);
  return cells && cells->Exists(column);
}

int CDefineDataTable::GetRowCount() { return static_cast<int>(m_rows.size()); }
int CDefineDataTable::GetColumnCount() { return static_cast<int>(m_columns.Size()); }

int CDefineDataTable::GetInt(int row, int column, int defaultValue) {
  CDefineDataArray* cells = GetRow(row);
  return cells ? cells->GetInt(column, defaultValue) : defaultValue;
}

float CDefineDataTable::GetFloat(int row, int column, float defaultValue) {
  CDefineDataArray* cells = GetRow(row);
  return cells ? cells->GetFloat(column, defaultValue) : defaultValue;
}

void CDefineDataTable::GetString(IString* out, int row, int column, const char* defaultText) {
  if (!out)
    return;
  // When the row is missing, defaultText is passed to Set as given; a present row treats null as
  // empty.
  if (CDefineDataArray* cells = GetRow(row))
    cells->GetString(out, column, defaultText);
  else
    out->Set(defaultText);
}

int CDefineDataTable::FindRowByString(const char* key) {
  const std::string masked = MaskString(key ? key : "");
  // Searches the index Finish last built. Before any Finish, or after Clear, it is empty and every
  // search gives -1.
  const auto it = std::lower_bound(m_stringKeys.begin(), m_stringKeys.end(), masked,
                                   [](const auto& entry, const std::string& wanted) { return entry.first < wanted; });
  return it != m_stringKeys.end() && it->first == masked ? it->second : -1;
}

int CDefineDataTable::FindRowByInt(int key) {
  const auto it = std::lower_bound(m_intKeys.begin(), m_intKeys.end(), key,
                                   [](const auto& entry, int wanted) { return MaskInt(entry.first) < wanted; });
  return it != m_intKeys.end() && MaskInt(it->first) == key ? it->second : -1;
}

// A null name searches for the empty name.
int CDefineDataTable::GetColumnIndex(const char* name) { return m_columns.IndexOf(name ? name : ""); }

}  // namespace exfile
