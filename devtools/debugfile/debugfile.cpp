/*
 * Turns a zlib-compressed debug-information file into an SDebugData and answers a debugger's
 * queries from it. ReadDebugFile checks the header and inflates the body, then hands a
 * bounds-checked cursor to CDebugFileReader. The reader takes the sections in a fixed order: line
 * tables, file names and texts, functions, structs, constants (version 7 on), and per-file
 * variable declarations. The version picks the layout: 3 and 4 add tags, skipped bytes and
 * repeated counts, 5 and below give array types as dimension counts, and 6 on give element lists.
 * CDebugFile owns the parsed data behind a unique_ptr that a failed load replaces with an empty
 * one, and its getters return null, zero or false for indices or names they do not hold.
 */
#include "devtools/debugfile/debugfile.h"

#include <cstring>
#include <utility>

#include "base/file.h"
#include "base/format/format.h"
#include "base/nutria.h"
#include "base/path.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"

namespace debugfile {

// ===========================================================================
// Records
// ===========================================================================

const qeb43vm::IDebugFileObjType* CObjectType::GetSubType(int32_t index) const {
  // A negative index becomes a huge unsigned value, so this one comparison rejects both negative
  // and too-large indices.
  if (static_cast<uint32_t>(index) >= m_elements.size())
    return nullptr;
  return &m_elements[static_cast<size_t>(index)];
}

std::string CObjectType::ToDeclarationText() const {
  // An array code whose element was never given (old files with a dimension
  // count of 0, and the innermost level of the ones they build) reads "???".
  const auto elementText = [this] {
    // Only the first element is read, so an array's text shows a single element type.
    return m_elements.empty() ? std::string("???") : m_elements[0].ToDeclarationText();
  };
  // Several codes share one text, and the named kinds take their text from the record's own name.
  switch (m_code) {
    case 0:
      return "void";
    case 2:
    case 10:
      return "int";
    case 3:
    case 11:
      return "float";
    case 4:
    case 12:
      return "string";
    case 47:
    case 48:
      return "bool";
    case 5:
    case 13:
    case 63:
    case 64:
      return m_name;
    case 18:
      return "ref int";
    case 19:
      return "ref float";
    case 20:
      return "ref string";
    case 51:
      return "ref bool";
    case 21:
    case 67:
    case 89:
      return "ref " + m_name;
    case 78:
    case 79:
      return "array<" + elementText() + ">";
    case 80:
      return "ref array<" + elementText() + ">";
    default:
      return "???";
  }
}

IDebugFileFunction* CStruct::GetMethod(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= m_methods.size())
    return nullptr;
  return m_methods[static_cast<size_t>(index)].get();
}

// ===========================================================================
// Line tables
// ===========================================================================

CLineTable::CLineTable(std::vector<int32_t> entries) : m_entries(std::move(entries)) {
  // Entries of -1 mark lines without code and are left out of the address range that FindLine uses
  // to reject addresses quickly.
  for (int32_t entry : m_entries) {
    if (entry == -1)
      continue;
    const uint32_t value = static_cast<uint32_t>(entry);
    if (value < m_smallest)
      m_smallest = value;
    if (value > m_largest)
      m_largest = value;
  }
}

bool CLineTable::FindLine(uint32_t address, int32_t& lineIndex) const {
  if (m_entries.empty() || address < m_smallest || address > m_largest)
    return false;
  // Each line with code owns the addresses up to the next line with code;
  // the first such range (in line order) that holds the address answers.
  int32_t previous = -1;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (m_entries[i] == -1)
      continue;
    if (previous >= 0) {
      const uint32_t start = static_cast<uint32_t>(m_entries[static_cast<size_t>(previous)]);
      const uint32_t end = static_cast<uint32_t>(m_entries[i]);
      if (start <= address && address < end) {
        lineIndex = previous;
        return true;
      }
    }
    previous = static_cast<int32_t>(i);
  }
  return false;
}

bool CLineTable::GetAddress(int32_t lineIndex, uint32_t& address) const {
  if (lineIndex < 0 || static_cast<size_t>(lineIndex) >= m_entries.size())
    return false;
  for (int32_t i = lineIndex; i >= 0; --i) {
    if (m_entries[static_cast<size_t>(i)] != -1) {
      address = static_cast<uint32_t>(m_entries[static_cast<size_t>(i)]);
      return true;
    }
  }
  return false;
}

// ===========================================================================
// Reading
// ===========================================================================

namespace {

// Bounds-checked little-endian cursor over the body.  A failed read leaves
// the cursor where it was.
class CCursor {
public:
  CCursor(const uint8_t* data, size_t size) : m_cursor(data), m_end(data + size) {}

  size_t Remaining() const { return static_cast<size_t>(m_end - m_cursor); }

  bool Skip(size_t count) {
    if (count > Remaining())
      return false;
    m_cursor += count;
    return true;
  }
  // Little-endian: the bytes 01 02 00 00 give 513.
  bool ReadInt32(int32_t& out) {
    if (Remaining() < 4)
      return false;
    const uint32_t value =
        uint32_t(m_cursor[0]) | uint32_t(m_cursor[1]) << 8 | uint32_t(m_cursor[2]) << 16 | uint32_t(m_cursor[3]) << 24;
    out = static_cast<int32_t>(value);
    m_cursor += 4;
    return true;
  }
  // The four bytes are reinterpreted as the float's bit pattern, with no numeric conversion.
  bool ReadFloat(float& out) {
    int32_t bits = 0;
    if (!ReadInt32(bits))
      return false;
    std::memcpy(&out, &bits, sizeof out);
    return true;
  }
  // The search covers only the remaining bytes, so a string with no terminator fails, and on
  // success the cursor moves past the zero.
  bool ReadCString(std::string& out) {
    const void* zero = std::memchr(m_cursor, 0, Remaining());
    if (!zero)
      return false;
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    out.assign(reinterpret_cast<const char*>(m_cursor), static_cast<size_t>(stop - m_cursor));
    m_cursor = stop + 1;
    return true;
  }
  // Compares exactly four bytes; the tag needs no terminator in the data.
  bool ReadTag(const char* tag) {
    if (Remaining() < 4 || std::memcmp(m_cursor, tag, 4) != 0)
      return false;
    m_cursor += 4;
    return true;
  }
  const uint8_t* Here() const { return m_cursor; }

private:
  const uint8_t* m_cursor;
  const uint8_t* m_end;
};

// The smallest number of body bytes each kind of record takes; a count is
// accepted only when that many records can still fit in what remains.
constexpr size_t kMinTypeBytes = 4 + 4 + 1;            // code, dimension or element count, empty name
constexpr size_t kMinFunctionBytes = 1 + 1 + 4;        // name, location text, location number
constexpr size_t kMinSourceFileBytes = 4 + 1 + 4 + 4;  // line count, name, text length, declaration count
// Name, second text, number and method count, each at its smallest.
constexpr size_t kMinStructBytes = 1 + 1 + 4 + 4;
constexpr size_t kMinVariableBytes = 4 + 1 + 20 + kMinTypeBytes + 4 + 4 + 4 + 1;
constexpr size_t kMinIntConstantBytes = 1 + 4;
constexpr size_t kMinStringConstantBytes = 1 + 1;

// The largest growth a zlib stream can give: deflate tops out near 1032:1.
constexpr uint64_t kMaxInflateRatio = 1032;
// Added to the ratio bound so that tiny streams still fit: a one-byte compressed size allows a
// body of up to 1032 + 1024 = 2056 bytes.
constexpr uint64_t kInflateSlack = 1024;

}  // namespace

class CDebugFileReader {
public:
  CDebugFileReader(CCursor& cursor, int32_t version, SDebugData& out) : m_in(cursor), m_version(version), m_out(out) {}

  // Each section starts where the previous one ended, so this order is the file's order; on any
  // failure m_out is left partly filled, and LoadFromMemory discards it.
  bool ReadBody() {
    int32_t fileCount = 0;
    if (!ReadCount(fileCount, kMinSourceFileBytes))
      return false;
    // The file list is sized here so that ReadNames and ReadDeclarations walk the same files in
    // the same order as the line tables.
    m_out.files.resize(static_cast<size_t>(fileCount));
    for (SSourceFile& file : m_out.files)
      if (!ReadLineTable(file))
        return false;
    if (!ReadNames(fileCount))
      return false;
    if (!ReadFunctionList(m_out.functions, true))
      return false;
    if (!ReadStructs())
      return false;
    if (m_version >= 7 && !ReadConstants())
      return false;
    return ReadDeclarations(fileCount);
  }

private:
  bool IsOld() const { return m_version == 3 || m_version == 4; }

  // A count that cannot be negative and whose records (of at least
  // minBytes each) must fit in the bytes that remain.
  bool ReadCount(int32_t& count, size_t minBytes) {
    // With count 1000 and minBytes 6, at least 6000 bytes must remain; this keeps a forged count
    // from driving loops or allocations far past the body.
    if (!m_in.ReadInt32(count) || count < 0)
      return false;
    return static_cast<uint64_t>(count) * minBytes <= m_in.Remaining();
  }

  bool ReadLineTable(SSourceFile& file) {
    int32_t count = 0;
    if (!m_in.ReadInt32(count))
      return false;
    // A zero or negative count means the file has no line table and keeps its default one.
    if (count <= 0)
      return true;
    if (static_cast<uint64_t>(count) * 4 > m_in.Remaining())
      return false;
    std::vector<int32_t> entries(static_cast<size_t>(count));
    for (int32_t& entry : entries)
      m_in.ReadInt32(entry);
    file.lines = CLineTable(std::move(entries));
    return true;
  }

  bool ReadNames(int32_t fileCount) {
    if (IsOld()) {
      int32_t repeat = 0;
      // Old versions repeat the file count here, and it must match the one read first.
      if (!m_in.ReadInt32(repeat) || repeat != fileCount)
        return false;
    }
    for (SSourceFile& file : m_out.files) {
      int32_t length = 0;
      if (!m_in.ReadCString(file.name) || !m_in.ReadInt32(length) || length < 0)
        return false;
      if (length == 0)
        continue;
      if (static_cast<size_t>(length) > m_in.Remaining())
        return false;
      // The text gets one extra byte for a terminating zero; the Skip below cannot fail because
      // the length was checked against what remains.
      common::CInterfacePtr<IMemory> text(common::CreateMemory(), common::AdoptRef);
      if (!text->Allocate(length + 1))
        return false;
      std::memcpy(text->GetData(), m_in.Here(), static_cast<size_t>(length));
      text->GetData()[length] = 0;
      m_in.Skip(static_cast<size_t>(length));
      file.text = std::move(text);
    }
    return true;
  }

  bool ReadFunctionList(std::vector<std::unique_ptr<CFunction>>& list, bool named) {
    int32_t count = 0;
    if (!ReadCount(count, kMinFunctionBytes))
      return false;
    for (int32_t i = 0; i < count; ++i) {
      auto function = std::make_unique<CFunction>();
      if (!ReadFunction(*function))
        return false;
      // Only top-level functions go into the name map; a later function with the same name
      // replaces the earlier entry, while both stay in the list.
      if (named)
        m_out.functionNames[function->m_name] = function.get();
      list.push_back(std::move(function));
    }
    return true;
  }

  bool ReadFunction(CFunction& function) {
    // Old versions put four bytes before each function's name, and they are skipped unread.
    if (IsOld() && !m_in.Skip(4))
      return false;
    if (!m_in.ReadCString(function.m_name))
      return false;
    if (m_version >= 5) {
      if (!m_in.ReadCString(function.m_declaration))
        return false;
    } else if (!ReadOldDeclaration(function)) {
      return false;
    }
    return m_in.ReadCString(function.m_locationText) && m_in.ReadInt32(function.m_locationNumber);
  }

  // Old files list the arguments; the declaration text is built from them.
  bool ReadOldDeclaration(CFunction& function) {
    CObjectType returnType;
    int32_t count = 0;
    // Each argument needs at least a type, a one-byte name and a four-byte default flag.
    if (!ReadType(returnType, 0) || !ReadCount(count, kMinTypeBytes + 1 + 4))
      return false;
    std::string text = function.m_name + "(";
    for (int32_t i = 0; i < count; ++i) {
      CObjectType type;
      std::string name;
      int32_t hasDefault = 0;
      if (!ReadType(type, 0) || !m_in.ReadCString(name) || !m_in.ReadInt32(hasDefault))
        return false;
      // A default value takes eight bytes and three strings, all consumed without being kept.
      if (hasDefault == 1) {
        std::string ignored;
        if (!m_in.Skip(8) || !m_in.ReadCString(ignored) || !m_in.ReadCString(ignored) || !m_in.ReadCString(ignored))
          return false;
      }
      if (i > 0)
        text += ", ";
      // With an int argument n and a float argument x, Fib becomes "Fib(int n, float x)".
      text += type.ToDeclarationText() + " " + name;
    }
    function.m_declaration = text + ")";
    return true;
  }

  // Each struct carries its own method list, read like the top-level one but kept out of
  // functionNames.
  bool ReadStructs() {
    int32_t count = 0;
    if (!ReadCount(count, kMinStructBytes))
      return false;
    for (int32_t i = 0; i < count; ++i) {
      auto record = std::make_unique<CStruct>();
      if (!m_in.ReadCString(record->m_name) || !m_in.ReadCString(record->m_secondText) ||
          !m_in.ReadInt32(record->m_number) || !ReadFunctionList(record->m_methods, false))
        return false;
      m_out.structs.push_back(std::move(record));
    }
    return true;
  }

  template <class Map, class ReadValue>
  bool ReadConstantList(Map& map, size_t minBytes, ReadValue readValue) {
    int32_t count = 0;
    if (!ReadCount(count, minBytes))
      return false;
    for (int32_t i = 0; i < count; ++i) {
      std::string name;
      typename Map::mapped_type value{};
      if (!m_in.ReadCString(name) || !readValue(value))
        return false;
      map.emplace(std::move(name), std::move(value));  // keeps the first entry
    }
    return true;
  }

  // Int, float, string and bool lists follow in this fixed order; floats and bools share the int
  // minimum (a one-byte name and four bytes).
  bool ReadConstants() {
    return ReadConstantList(m_out.intConstants, kMinIntConstantBytes,
                            [this](int32_t& v) { return m_in.ReadInt32(v); }) &&
           ReadConstantList(m_out.floatConstants, kMinIntConstantBytes,
                            [this](float& v) { return m_in.ReadFloat(v); }) &&
           ReadConstantList(m_out.stringConstants, kMinStringConstantBytes,
                            [this](std::string& v) { return m_in.ReadCString(v); }) &&
           ReadConstantList(m_out.boolConstants, kMinIntConstantBytes, [this](bool& v) {
             int32_t raw = 0;
             if (!m_in.ReadInt32(raw))
               return false;
             v = raw != 0;
             return true;
           });
  }

  bool ReadDeclarations(int32_t fileCount) {
    if (IsOld()) {
      int32_t repeat = 0;
      // Old versions mark this section with a tag, then skip as many bytes as the version number,
      // then repeat the file count.
      if (!m_in.ReadTag("JDG2") || !m_in.Skip(static_cast<size_t>(m_version)) || !m_in.ReadInt32(repeat) ||
          repeat != fileCount)
        return false;
    }
    // Declarations come per file in line-table order, each file with its own count.
    for (SSourceFile& file : m_out.files) {
      int32_t count = 0;
      if (!ReadCount(count, kMinVariableBytes))
        return false;
      for (int32_t i = 0; i < count; ++i) {
        auto variable = std::make_unique<CVarSource>();
        if (!ReadVariable(*variable))
          return false;
        file.declarations.push_back(std::move(variable));
      }
    }
    return true;
  }

  bool ReadVariable(CVarSource& variable) {
    // Field order is kind, name, the range values, slot, type and function number, then for old
    // versions four skipped bytes, then the int, float and string values.
    if (!m_in.ReadInt32(variable.m_kind) || !m_in.ReadCString(variable.m_name))
      return false;
    for (int32_t& range : variable.m_range)
      if (!m_in.ReadInt32(range))
        return false;
    if (!m_in.ReadInt32(variable.m_slotIndex) || !ReadType(variable.m_type, 0) ||
        !m_in.ReadInt32(variable.m_functionNumber))
      return false;
    if (IsOld() && !m_in.Skip(4))
      return false;
    return m_in.ReadInt32(variable.m_intValue) && m_in.ReadFloat(variable.m_floatValue) &&
           m_in.ReadCString(variable.m_stringValue);
  }

  bool ReadType(CObjectType& type, int depth) {
    // Bounds the recursion over nested element lists, so a deep chain in the file cannot exhaust
    // the stack.
    if (depth >= kMaxTypeDepth)
      return false;
    int32_t dimensions = 0;
    if (!m_in.ReadInt32(type.m_code))
      return false;
    // Only versions up to 5 store a dimension count; later ones describe arrays with element
    // records instead.
    if (m_version <= 5 && !m_in.ReadInt32(dimensions))
      return false;
    if (!m_in.ReadCString(type.m_name))
      return false;
    if (m_version >= 6) {
      int32_t count = 0;
      if (!ReadCount(count, kMinTypeBytes))
        return false;
      // Grown one read element at a time: nested counts are claims, and
      // only elements actually read take memory.
      for (int32_t i = 0; i < count; ++i) {
        CObjectType element;
        if (!ReadType(element, depth + 1))
          return false;
        type.m_elements.push_back(std::move(element));
      }
      return true;
    }
    // In old files only the array codes get elements; any other record is complete with its code
    // and name.
    const bool array = type.m_code == 78 || type.m_code == 79 || type.m_code == 80 || type.m_code == 81;
    if (!array)
      return true;
    // Old files give only a dimension count: each level copies the record's
    // own code and name, one level deeper per dimension.  The depth is that
    // of any other type record.
    if (dimensions > kMaxTypeDepth - depth)
      return false;
    // With one dimension the chain becomes record, element, element with no elements, both copying
    // the record's code and name; each further dimension adds one level.
    type.m_elements.assign(1, CObjectType());
    for (int32_t i = 0; i < dimensions; ++i) {
      CObjectType& element = type.m_elements[0];
      element.m_code = type.m_code;
      element.m_name = type.m_name;
      // The chain is copied before being stored beneath its own first element, since assigning a
      // vector into a member of its own element would read storage that the assignment replaces.
      std::vector<CObjectType> snapshot = type.m_elements;
      type.m_elements[0].m_elements = std::move(snapshot);
    }
    return true;
  }

  CCursor& m_in;
  const int32_t m_version;
  SDebugData& m_out;
};

// The header is the tag, the version, old versions' extra tag and four bytes, then the compressed
// and inflated sizes, then the compressed stream.
bool ReadDebugFile(const void* data, size_t size, SDebugData& out) {
  if (!data || size == 0)
    return false;
  CCursor header(static_cast<const uint8_t*>(data), size);
  int32_t version = 0;
  int32_t compressedSize = 0;
  int32_t bodySize = 0;
  if (!header.ReadTag("JDBG") || !header.ReadInt32(version) || version < 3)
    return false;
  // Versions 3 and 4 carry a second tag followed by four bytes that are skipped.
  if ((version == 3 || version == 4) && (!header.ReadTag("KEYC") || !header.Skip(4)))
    return false;
  if (!header.ReadInt32(compressedSize) || !header.ReadInt32(bodySize) || compressedSize < 1 || bodySize < 1)
    return false;
  if (static_cast<size_t>(compressedSize) > header.Remaining())
    return false;
  // The body is sized from the file only as far as the compressed bytes can
  // fill it.
  if (static_cast<uint64_t>(bodySize) > static_cast<uint64_t>(compressedSize) * kMaxInflateRatio + kInflateSlack)
    return false;

  // The stream must give exactly the body size: a shorter one would leave
  // a zero-filled tail that was never in the file.  It fits U bytes and
  // does not fit U - 1.
  std::vector<uint8_t> body(static_cast<size_t>(bodySize));
  auto decompressor = nutria::CreateZlibDecompressor();
  if (decompressor.IsNull() || !decompressor->Decompress(body.data(), bodySize, header.Here(), compressedSize))
    return false;
  // A one-byte body has no shorter size to try.
  if (bodySize > 1) {
    std::vector<uint8_t> shorter(static_cast<size_t>(bodySize - 1));
    if (decompressor->Decompress(shorter.data(), bodySize - 1, header.Here(), compressedSize))
      return false;
  }

  // From here on every read stays inside the inflated body; the header cursor is no longer used.
  CCursor cursor(body.data(), body.size());
  return CDebugFileReader(cursor, version, out).ReadBody();
}

// ===========================================================================
// CDebugFile
// ===========================================================================

CDebugFile::CDebugFile() : m_data(std::make_unique<SDebugData>()) {}
CDebugFile::~CDebugFile() = default;

// A file that is not there is not an error: the result is true with m_loaded false and the earlier
// data left in place, while a failed read leaves empty data.
bool CDebugFile::LoadFile(const std::string& fileName) {
  m_loaded = false;
  if (!filesystem::FileExistsInCurrentDirectory(fileName))
    return true;
  m_data = std::make_unique<SDebugData>();
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(filesystem::MakeCurrentDirectoryPath(fileName), bytes, kMaxDebugFileBytes))
    return false;
  return LoadFromMemory(bytes.data(), bytes.size());
}

// Parsing goes into a fresh SDebugData, so a partial parse never becomes visible; a failure
// installs empty data instead of the previous file's.
bool CDebugFile::LoadFromMemory(const void* data, size_t size) {
  m_loaded = false;
  auto fresh = std::make_unique<SDebugData>();
  if (!ReadDebugFile(data, size, *fresh)) {
    m_data = std::make_unique<SDebugData>();
    return false;
  }
  m_data = std::move(fresh);
  m_loaded = true;
  return true;
}

const SSourceFile* CDebugFile::File(int32_t fileIndex) const {
  if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_data->files.size())
    return nullptr;
  return &m_data->files[static_cast<size_t>(fileIndex)];
}

// The first file in index order whose table holds the address answers; when none does, both
// indices are set to -1.
bool CDebugFile::FindLineByAddress(int32_t& fileIndex, int32_t& lineIndex, uint32_t address) {
  for (size_t i = 0; i < m_data->files.size(); ++i) {
    if (m_data->files[i].lines.FindLine(address, lineIndex)) {
      fileIndex = static_cast<int32_t>(i);
      return true;
    }
  }
  fileIndex = -1;
  lineIndex = -1;
  return false;
}

bool CDebugFile::GetAddressOfLine(int32_t fileIndex, int32_t lineIndex, uint32_t& address) {
  const SSourceFile* file = File(fileIndex);
  return file && file->lines.GetAddress(lineIndex, address);
}

int32_t CDebugFile::GetStructCount() { return static_cast<int32_t>(m_data->structs.size()); }

// The same unsigned cast as GetSubType rejects negative and too-large indices at once.
IDebugFileStruct* CDebugFile::GetStruct(int32_t index) {
  if (static_cast<uint32_t>(index) >= m_data->structs.size())
    return nullptr;
  return m_data->structs[static_cast<size_t>(index)].get();
}

int32_t CDebugFile::GetFunctionCount() { return static_cast<int32_t>(m_data->functions.size()); }

// Finds only top-level functions, not struct methods, since only those are put into functionNames.
IDebugFileFunction* CDebugFile::FindFunction(const char* name) {
  if (!name)
    return nullptr;
  auto found = m_data->functionNames.find(name);
  return found == m_data->functionNames.end() ? nullptr : found->second;
}

IDebugFileFunction* CDebugFile::GetFunction(int32_t index) {
  if (static_cast<uint32_t>(index) >= m_data->functions.size())
    return nullptr;
  return m_data->functions[static_cast<size_t>(index)].get();
}

int32_t CDebugFile::GetSourceFileCount() { return static_cast<int32_t>(m_data->files.size()); }

const char* CDebugFile::GetSourceFileName(int32_t fileIndex) {
  const SSourceFile* file = File(fileIndex);
  return file ? file->name.c_str() : nullptr;
}

IMemory* CDebugFile::GetSourceText(int32_t fileIndex) {
  const SSourceFile* file = File(fileIndex);
  return file ? file->text.Get() : nullptr;
}

int32_t CDebugFile::GetVarSourceCount(int32_t fileIndex) {
  const SSourceFile* file = File(fileIndex);
  return file ? static_cast<int32_t>(file->declarations.size()) : 0;
}

IDebugFileVarSource* CDebugFile::GetVarSource(int32_t fileIndex, int32_t index) {
  const SSourceFile* file = File(fileIndex);
  if (!file || static_cast<uint32_t>(index) >= file->declarations.size())
    return nullptr;
  return file->declarations[static_cast<size_t>(index)].get();
}

namespace {

template <class Map>
const typename Map::mapped_type* Lookup(const Map& map, const char* name) {
  if (!name)
    return nullptr;
  auto found = map.find(name);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

bool CDebugFile::HasIntConstant(const char* name) { return Lookup(m_data->intConstants, name) != nullptr; }

int32_t CDebugFile::GetIntConstant(const char* name) {
  const int32_t* value = Lookup(m_data->intConstants, name);
  return value ? *value : 0;
}

bool CDebugFile::HasFloatConstant(const char* name) { return Lookup(m_data->floatConstants, name) != nullptr; }

float CDebugFile::GetFloatConstant(const char* name) {
  const float* value = Lookup(m_data->floatConstants, name);
  return value ? *value : 0.0f;
}

bool CDebugFile::HasStringConstant(const char* name) { return Lookup(m_data->stringConstants, name) != nullptr; }

const char* CDebugFile::GetStringConstant(const char* name) {
  const std::string* value = Lookup(m_data->stringConstants, name);
  return value ? value->c_str() : nullptr;
}

bool CDebugFile::HasBoolConstant(const char* name) { return Lookup(m_data->boolConstants, name) != nullptr; }

bool CDebugFile::GetBoolConstant(const char* name) {
  const bool* value = Lookup(m_data->boolConstants, name);
  return value && *value;
}

// ===========================================================================
// The main system's step
// ===========================================================================

std::string DebugFileNameFor(const std::string& codeName) { return common::RemoveExtension(codeName) + ".DebugA"; }

// Succeeds both when the file loads and when it is absent; otherwise the result is that of
// usernotice::Error, shown with the file's name.
bool LoadDebugInfo(CDebugFile& file, const std::string& codeName) {
  const std::string name = DebugFileNameFor(codeName);
  if (file.LoadFile(name))
    return true;
  return usernotice::Error(
      common::FormatString(SJIS("デバッグ情報ファイル【 %s 】の読み込みに失敗しました"), name.c_str()));
}

}  // namespace debugfile
