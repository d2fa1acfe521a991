// The EX data model: definition records, arrays, table columns and tables.
// (Trees are in definetree.h, the definition set in definefactory.h.)
//
// Ownership: a record owns its table, array and tree; a table owns its
// columns and rows; an array owns its elements.  Nothing here is reference
// counted; the readers of exfile.h are.  Every name and value is held masked
// (exmask.h) and unmasked only by the accessors.
//
// A record made for one kind may still carry an object of another kind: the
// table, array and tree pointers are independent, and readers look only at
// the object that matches the record's type.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "exdata/exmask.h"
#include "exdata/exreader.h"

namespace exfile {

// Kind codes of definition records (shared with the compiled format).
enum EDefineType : int32_t {
  kTypeNone = 0,
  kTypeInt = 1,
  kTypeFloat = 2,
  kTypeString = 3,
  kTypeTable = 4,
  kTypeArray = 5,
  kTypeTree = 6,
  kTypeBranch = 7,  // answer only: a tree node without a definition
};

// The line of records that come from binary data or from code.
inline constexpr int kNoLine = -1;

class CDefineDataTable;
class CDefineDataArray;
class CDefineDataTree;

// A record's string value in 16 bytes: up to 15 bytes in place, longer texts
// in a block of their own.  Table cells and array elements are the bulk of a
// set, and most of their texts are short.
class CCompactText {
public:
  CCompactText() noexcept { m_bytes[kTagByte] = 0; }
  ~CCompactText() { Release(); }
  CCompactText(const CCompactText&) = delete;
  CCompactText& operator=(const CCompactText&) = delete;
  CCompactText(CCompactText&& other) noexcept {
    std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
    other.m_bytes[kTagByte] = 0;
  }
  CCompactText& operator=(CCompactText&& other) noexcept {
    if (this != &other) {
      Release();
      std::memcpy(m_bytes, other.m_bytes, sizeof m_bytes);
      other.m_bytes[kTagByte] = 0;
    }
    return *this;
  }

  std::string_view View() const {
    if (!IsLarge())
      return {reinterpret_cast<const char*>(m_bytes), m_bytes[kTagByte]};
    return {LargeData(), LargeSize()};
  }
  // Makes room for exactly `size` bytes (the old content is lost) and
  // answers where to write them.
  char* Reset(size_t size);
  void Assign(std::string_view text) {
    char* out = Reset(text.size());
    if (!text.empty())
      std::memcpy(out, text.data(), text.size());
  }

private:
  static constexpr size_t kInlineBytes = 15;
  static constexpr size_t kTagByte = 15;  // the size in place, or kLargeTag
  static constexpr uint8_t kLargeTag = 0xFF;

  bool IsLarge() const { return m_bytes[kTagByte] == kLargeTag; }
  char* LargeData() const {
    char* data;
    std::memcpy(&data, m_bytes, sizeof data);
    return data;
  }
  size_t LargeSize() const {
    uint32_t size;
    std::memcpy(&size, m_bytes + 8, sizeof size);
    return size;
  }
  void Release() {
    if (IsLarge())
      delete[] LargeData();
  }

  alignas(8) uint8_t m_bytes[16];
};

// ===========================================================================
// One definition; also one array element and one table cell (empty name).
// ===========================================================================
class CDefineData final {
public:
  CDefineData(const std::string& name, int line);
  // An unnamed record: an array element or a table cell.
  struct SUnnamed {};
  CDefineData(SUnnamed, int line) : m_line(line), m_int(MaskInt(0)), m_floatBits(MaskFloatBits(0.0f)) {}
  ~CDefineData();
  CDefineData(const CDefineData&) = delete;
  CDefineData& operator=(const CDefineData&) = delete;
  CDefineData(CDefineData&&) noexcept;
  CDefineData& operator=(CDefineData&&) noexcept;

  std::string GetName() const;
  const std::string& GetMaskedName() const;
  std::string GetSourceText() const;
  void SetSourceText(const std::string& text);

  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }
  bool IsPartial() const;
  void SetPartial(bool partial);
  int GetLine() const { return m_line; }

  // Raw value fields (plain in, plain out); the type is not changed.
  void SetInt(int32_t value) { m_int = MaskInt(value); }
  int32_t GetIntField() const { return MaskInt(m_int); }
  void SetFloat(float value) { m_floatBits = MaskFloatBits(value); }
  float GetFloatField() const { return UnmaskFloatBits(m_floatBits); }
  void SetString(const std::string& text);
  void SetString(std::string&& text);
  // The same from plain bytes, masked as they are copied.
  void SetStringBytes(const char* text, size_t size);
  std::string GetStringField() const;

  // Typed reading shared by every reader:
  //   integer: type 1 its value; type 2 its float truncated toward zero (a
  //            float outside the 32-bit range gives INT32_MIN); else d;
  //   float:   type 1 converted; type 2 its value; else d;
  //   string:  type 3 its text; else d (numbers never become text).
  int32_t ReadInt(int32_t defaultValue) const;
  float ReadFloat(float defaultValue) const;
  std::string GetString(const std::string& defaultText) const;

  // The objects of the composite kinds, made empty on first use (the tree
  // is named like the record).  The plain getters answer null until then.
  CDefineDataTable* GetOrCreateTable();
  CDefineDataArray* GetOrCreateArray();
  CDefineDataTree* GetTree();
  CDefineDataTable* GetTableObject() const;
  CDefineDataArray* GetArrayObject() const;
  CDefineDataTree* GetTreeObject() const;
  // The object when the record's type matches, else null.
  CDefineDataTable* AsTable() const { return m_type == kTypeTable ? GetTableObject() : nullptr; }
  CDefineDataArray* AsArray() const { return m_type == kTypeArray ? GetArrayObject() : nullptr; }

  // Exchanges type, partial flag, values, table, array and tree with
  // another record (names, source texts and lines stay); false for null.
  bool Swap(CDefineData* other);
  // Destroys the table, array and tree the record carries (the type stays).
  void DropObjects();

private:
  friend class CDefineDataArray;
  friend class CDefineDataFactory;
  friend class CDefineDataTable;
  friend class CDefineDataTree;
  // A record whose name comes masked already.
  struct SMaskedName {
    const std::string& masked;
  };
  CDefineData(SMaskedName name, int line);
  std::string_view MaskedStringField() const { return m_string.View(); }

  // What most records never have (array elements and table cells are the
  // bulk of a set): a name, a source text, the partial flag and the
  // composite objects.  Held apart, so a record stays small (40 bytes) and
  // is made and destroyed quickly.
  struct SDetails;
  struct SDeleteDetails {
    void operator()(SDetails* details) const;
  };
  SDetails& Details();

  int32_t m_type = kTypeNone;
  int m_line;
  int32_t m_int;          // masked
  uint32_t m_floatBits;   // masked bit pattern
  CCompactText m_string;  // masked
  std::unique_ptr<SDetails, SDeleteDetails> m_details;
};

// Converts a float as the records do when an integer is asked for.
int32_t TruncateFloat(float value);

// ===========================================================================
// An array: element records (empty names) in index order, held in place:
// a pointer to an element stays valid until the next AddElement or Clear.
// A table's row may keep its first cells in the table's cell block (see
// CDefineDataTable::ReserveRowsWithCells) and moves them to storage of its
// own only when it outgrows its share.
// ===========================================================================
class CDefineDataArray : public IEXArrayReader {
public:
  CDefineDataArray() = default;
  ~CDefineDataArray() override;
  CDefineDataArray(const CDefineDataArray&) = delete;
  CDefineDataArray& operator=(const CDefineDataArray&) = delete;
  CDefineDataArray(CDefineDataArray&& other) noexcept;
  CDefineDataArray& operator=(CDefineDataArray&& other) noexcept;

  CDefineData* AddElement(int line) {
    if (m_size == m_capacity)
      Grow();
    CDefineData* element = new (&m_elements[m_size]) CDefineData(CDefineData::SUnnamed{}, line);
    ++m_size;
    return element;
  }
  CDefineData* GetElement(int index) const;
  // Room for `count` elements (callers check counts from data first).
  void Reserve(size_t count);
  size_t Size() const { return m_size; }
  void Clear();

  // IEXArrayReader
  int GetType(int index) override;
  bool Exists(int index) override;
  int GetCount() override;
  int GetInt(int index, int defaultValue) override;
  float GetFloat(int index, float defaultValue) override;
  void GetString(IString* out, int index, const char* defaultText) override;

private:
  friend class CDefineDataTable;
  // Storage the array does not own: room for `capacity` elements.  Only for
  // an array without elements and without storage.
  void UseSharedStorage(CDefineData* storage, uint32_t capacity);
  void MoveToStorage(size_t capacity);
  void Grow();
  void Release();

  CDefineData* m_elements = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  bool m_owned = true;  // whether m_elements is this array's own block
};

// ===========================================================================
// One column of a table.
// ===========================================================================
class CFormatData {
public:
  explicit CFormatData(const std::string& name);
  virtual ~CFormatData() = default;

  std::string GetName() const;
  const std::string& GetMaskedName() const { return m_name; }

  bool HasDefault() const { return m_hasDefault; }
  void SetHasDefault(bool flag) { m_hasDefault = flag; }
  bool IsKey() const { return m_key; }
  void SetKey(bool flag) { m_key = flag; }
  int32_t GetType() const { return m_type; }
  void SetType(int32_t type) { m_type = type; }

  void SetIntDefault(int32_t value);
  int32_t GetIntDefault() const;
  void SetFloatDefault(float value);
  float GetFloatDefault() const;
  void SetStringDefault(const std::string& text);
  std::string GetStringDefault() const;
  void SetDefaultSourceText(const std::string& text);
  std::string GetDefaultSourceText() const;

  // Flags, type, name and defaults equal (the source text is not compared).
  bool Equals(const CFormatData& other) const;

private:
  bool m_hasDefault = false;
  bool m_key = false;
  int32_t m_type = kTypeNone;
  std::string m_name;  // masked
  int32_t m_intDefault;
  uint32_t m_floatDefaultBits;
  std::string m_stringDefault;
  std::string m_defaultSourceText;
};

// The columns of one table in declaration order.
class CFormatDataList {
public:
  CFormatDataList() = default;
  virtual ~CFormatDataList() = default;
  CFormatDataList(const CFormatDataList&) = delete;
  CFormatDataList& operator=(const CFormatDataList&) = delete;

  // The column of that name, added at the end when absent.
  CFormatData* GetOrAdd(const std::string& name);
  bool Contains(const std::string& name) const { return IndexOf(name) >= 0; }
  bool HasKeyColumn() const;
  // -1 when absent.
  int IndexOf(const std::string& name) const;
  // Null outside 0 .. size-1.
  CFormatData* At(int index) const;
  size_t Size() const { return m_columns.size(); }
  bool Equals(const CFormatDataList& other) const;
  void Clear() { m_columns.clear(); }

private:
  std::vector<std::unique_ptr<CFormatData>> m_columns;
};

// ===========================================================================
// A two-dimensional array: columns, rows of cells, and the key indexes that
// Finish builds (empty before it and for a table without a key column).
// Row r's element c is the cell of column c; rows may be shorter than the
// column list.  Rows are held in place: a row pointer stays valid until the
// next AddRow or Clear.
// ===========================================================================
class CDefineDataTable : public IEXTableReader {
public:
  CDefineDataTable() = default;
  ~CDefineDataTable() override = default;
  CDefineDataTable(const CDefineDataTable&) = delete;
  CDefineDataTable& operator=(const CDefineDataTable&) = delete;

  CFormatDataList& Columns() { return m_columns; }
  const CFormatDataList& Columns() const { return m_columns; }
  CDefineDataArray* AddRow();
  CDefineDataArray* GetRow(int index) const;
  // Room for `count` rows (callers check counts from data first).
  void ReserveRows(size_t count) { m_rows.reserve(count); }
  // Room for `rows` more rows whose first `cellsPerRow` cells all lie in
  // one block: the next `rows` rows AddRow makes take their share of it
  // (callers check counts from data first).
  void ReserveRowsWithCells(size_t rows, size_t cellsPerRow);
  size_t RowCount() const { return m_rows.size(); }
  // Destroys all rows and all columns.
  void Clear();

  // Builds the key index and checks the keys; duplicate keys append one
  // line per cell to the log.  True when the table is usable.
  bool Finish(std::string& log);

  // IEXTableReader
  int GetType(int row, int column) override;
  bool Exists(int row, int column) override;
  int GetRowCount() override;
  int GetColumnCount() override;
  int GetInt(int row, int column, int defaultValue) override;
  float GetFloat(int row, int column, float defaultValue) override;
  void GetString(IString* out, int row, int column, const char* defaultText) override;
  int FindRowByString(const char* key) override;
  int FindRowByInt(int key) override;
  int GetColumnIndex(const char* name) override;

private:
  void ReportDuplicateKeys(int keyColumn, bool intKeys, std::string& log) const;

  struct SFreeCells {
    void operator()(CDefineData* cells) const;
  };

  CFormatDataList m_columns;
  // Raw storage shared by rows; the rows make and destroy the cells in it
  // (declared before m_rows, so the rows go first).
  std::vector<std::unique_ptr<CDefineData, SFreeCells>> m_cellBlocks;
  CDefineData* m_blockNext = nullptr;
  size_t m_blockRowsLeft = 0;
  uint32_t m_blockCellsPerRow = 0;
  std::vector<CDefineDataArray> m_rows;
  // (masked key, row), one entry per key (its first row), sorted: integers
  // by their plain value, texts by their masked bytes.  One block per
  // table, searched by halves.
  std::vector<std::pair<int32_t, int32_t>> m_intKeys;
  std::vector<std::pair<std::string, int32_t>> m_stringKeys;
};

}  // namespace exfile
