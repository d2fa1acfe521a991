// Compiled program file loader.
#include "vm/program/ainloader.h"

#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "base/debugoutput.h"
#include "base/file.h"
#include "base/format/format.h"
#include "base/nutria.h"
#include "base/sjis.h"
#include "vm/program/ainfile.h"
#include "vm/program/hllbinder.h"
#include "vm/program/noticesink.h"
#include "vm/program/programreader.h"
#include "vm/program/verifier.h"

namespace qeb43vm {
namespace {

// Four 4-byte header words, read by Inflate: the tag, a word that must be zero, the raw size and
// the packed size.
constexpr size_t kHeaderSize = 16;
// zlib cannot expand data by more than about 1032 to 1; a raw size beyond
// that is a damaged header and must not decide an allocation.
constexpr uint64_t kMaxInflateRatio = 1032;
// Added to the ratio limit so that small packed bodies are not refused: a packed size of 1000
// allows at most 1,033,024 raw bytes.
constexpr uint64_t kMaxInflateSlack = 1024;
// Native functions take at most this many arguments.
constexpr int32_t kMaxHLLArguments = 26;

// A count that asks for no records: zero or with its top bit set.
bool TakesNoRecords(int32_t count) { return count <= 0; }

// Only int, bool, enum, float and string variables read an initial value after the flag; for any
// other type a set flag reads nothing more but still sets hasInitialValue.
bool ReadVariable(CProgramReader& r, SVariable& v) {
  int32_t flag;
  if (!r.ReadString(v.name) || !r.ReadString(v.secondName) || !v.type.ReadProgram(r) || !r.ReadInt32(flag))
    return false;
  v.hasInitialValue = flag != 0;
  if (!v.hasInitialValue)
    return true;
  switch (v.type.GetCode()) {
    case kTypeInt:
    case kTypeBool:
    case kTypeEnum:
      return r.ReadInt32(v.initialInt);
    case kTypeFloat:
      return r.ReadFloat(v.initialFloat);
    case kTypeString:
      return r.ReadString(v.initialString);
    default:
      return true;
  }
}

// Globals carry a group number where other variables carry the initial-value flag and value.
bool ReadGlobal(CProgramReader& r, SVariable& v) {
  return r.ReadString(v.name) && r.ReadString(v.secondName) && v.type.ReadProgram(r) && r.ReadInt32(v.group);
}

// The variables of a function or delegate type; every record takes at least
// 14 bytes, so a huge count fails as soon as the data runs out.
bool ReadVariables(CProgramReader& r, int32_t count, std::vector<SVariable>& out) {
  // A negative count fails; zero clears the list and succeeds.
  if (count < 0)
    return false;
  out.clear();
  for (int32_t i = 0; i < count; ++i) {
    SVariable v;
    if (!ReadVariable(r, v))
      return false;
    out.push_back(std::move(v));
  }
  return true;
}

bool ReadFunction(CProgramReader& r, SFunction& f) {
  int32_t lambda;
  if (!r.ReadUInt32(f.codeOffset) || !r.ReadString(f.name) || !f.returnType.ReadProgram(r) ||
      !r.ReadInt32(f.argumentCount) || !r.ReadInt32(f.variableCount) || !r.ReadInt32(lambda) ||
      !r.ReadUInt32(f.checksum))
    return false;
  f.lambda = lambda != 0;
  return ReadVariables(r, f.variableCount, f.variables);
}

bool ReadDelegateType(CProgramReader& r, SFunction& f) {
  // Delegate types have no code offset, checksum or lambda word in the file, so those fields get
  // fixed values.
  f.codeOffset = 0;
  f.checksum = 0xFFFFFFFFu;
  return r.ReadString(f.name) && f.returnType.ReadProgram(r) && r.ReadInt32(f.argumentCount) &&
         r.ReadInt32(f.variableCount) && ReadVariables(r, f.variableCount, f.variables);
}

bool ReadStruct(CProgramReader& r, SStruct& s) {
  int32_t interfaces, members;
  if (!r.ReadString(s.name) || !r.ReadInt32(interfaces) || interfaces < 0)
    return false;
  for (int32_t i = 0; i < interfaces; ++i) {
    int32_t number, offset;
    if (!r.ReadInt32(number) || !r.ReadInt32(offset))
      return false;
    s.interfaces.emplace_back(number, offset);
  }
  if (!r.ReadInt32(s.constructor) || !r.ReadInt32(s.destructor) || !r.ReadInt32(members))
    return false;
  return ReadVariables(r, members, s.members);
}

bool ReadLibrary(CProgramReader& r, SHLLLibrary& lib) {
  int32_t functions;
  if (!r.ReadString(lib.name) || !r.ReadInt32(functions))
    return false;
  // A zero or negative function count gives a library with no functions rather than a failure; a
  // negative argument count likewise reads no argument records.
  if (TakesNoRecords(functions))
    return true;
  for (int32_t i = 0; i < functions; ++i) {
    SHLLFunction f;
    f.number = i;
    int32_t arguments;
    if (!r.ReadString(f.name) || !f.returnType.ReadProgram(r) || !r.ReadInt32(arguments))
      return false;
    for (int32_t a = 0; a < arguments; ++a) {
      std::string unusedName;
      CObjType type;
      if (!r.ReadString(unusedName) || !type.ReadProgram(r))
        return false;
      f.argumentTypes.push_back(std::move(type));
    }
    lib.functions.push_back(std::move(f));
  }
  return true;
}

bool ReadSwitch(CProgramReader& r, SSwitchTable& s) {
  int32_t cases;
  if (!r.ReadInt32(s.caseKind) || !r.ReadInt32(s.defaultOffset) || !r.ReadInt32(cases) || cases < 0)
    return false;
  for (int32_t i = 0; i < cases; ++i) {
    int32_t value, offset;
    if (!r.ReadInt32(value) || !r.ReadInt32(offset))
      return false;
    s.cases.emplace_back(value, offset);
    // cases keeps every pair in file order for BuildStringCases, while intCases keeps one offset
    // per value.
    s.intCases[value] = offset;  // a repeated value: the later pair wins
  }
  return true;
}

// The buffer resized to `size` bytes; false when there is no memory for it.
bool Reserve(std::vector<uint8_t>& buffer, size_t size) {
  // Catches bad_alloc, so an impossible size becomes a plain false and the caller's own error
  // notice.
  try {
    buffer.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool ReadStrings(CProgramReader& r, std::vector<std::string>& out) {
  int32_t count;
  if (!r.ReadInt32(count) || count < 0)
    return false;
  out.clear();
  for (int32_t i = 0; i < count; ++i) {
    std::string s;
    if (!r.ReadString(s))
      return false;
    out.push_back(std::move(s));
  }
  return true;
}

}  // namespace

CAinLoader::CAinLoader(CAinFile& image, INoticeSink& notices, IPluginExports* exports)
    : m_image(image), m_notices(notices), m_exports(exports) {}

bool CAinLoader::Load(const std::string& fileName) {
  m_fileName = fileName;
  std::vector<uint8_t> body;
  {
    // The file's bytes go as soon as the body is out of them, so the file,
    // the body and the image are never held all at once.
    std::vector<uint8_t> bytes;
    if (!filesystem::ReadFileToVector(fileName, bytes, kHeaderSize + kMaxBodyBytes)) {
      m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】\nの読み込みに失敗しました"), fileName.c_str()));
      return false;
    }
    // Inflate reports its own failure before returning false.
    if (!Inflate(bytes.data(), bytes.size(), body))
      return false;
  }
  return LoadBody(body.data(), body.size());
}

bool CAinLoader::LoadFromBytes(const uint8_t* data, size_t size, const std::string& fileName) {
  m_fileName = fileName;
  std::vector<uint8_t> body;
  return Inflate(data, size, body) && LoadBody(body.data(), body.size());
}

bool CAinLoader::Inflate(const uint8_t* data, size_t size, std::vector<uint8_t>& body) {
  const char* name = m_fileName.c_str();
  // The header is 16 bytes, so once that many are present the four header reads below cannot run
  // short.
  if (!data || size < kHeaderSize) {
    m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】\nの読み込みに失敗しました"), name));
    return false;
  }
  CProgramReader header(data, size);
  uint32_t zero = 1, rawSize = 0, packedSize = 0;
  const uint8_t* magic = header.ReadBytes(4);
  header.ReadUInt32(zero);
  // Only the first three tag bytes are compared, and the second header word must be zero.
  if (std::memcmp(magic, "AI2", 3) != 0 || zero != 0) {
    m_notices.Error(common::FormatString(
        SJIS("AINファイル【 %s 】\nの解析に失敗しました\n旧バージョンのファイルの可能性があります"), name));
    return false;
  }
  header.ReadUInt32(rawSize);
  header.ReadUInt32(packedSize);
  // The packed bytes must lie wholly after the header and fit in the int32 length the decompressor
  // takes.
  const bool packedPresent = packedSize <= size - kHeaderSize && packedSize <= 0x7FFFFFFFu;
  // The raw size must stay under the body limit and under what the packed size could expand to
  // before it decides the allocation.
  const bool rawPlausible =
      rawSize <= kMaxBodyBytes && uint64_t(rawSize) <= uint64_t(packedSize) * kMaxInflateRatio + kMaxInflateSlack;
  bool inflated = false;
  if (packedPresent && rawPlausible && Reserve(body, rawSize)) {
    // A raw size of zero leaves the vector empty; spare then gives the decompressor a valid
    // pointer.
    uint8_t spare = 0;
    auto decompressor = nutria::CreateZlibDecompressor();
    inflated = decompressor.IsNotNull() &&
               decompressor->Decompress(body.empty() ? &spare : body.data(), static_cast<int32_t>(rawSize),
                                        data + kHeaderSize, static_cast<int32_t>(packedSize));
  }
  if (!inflated) {
    m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】\nの展開に失敗しました"), name));
    return false;
  }
  return true;
}

bool CAinLoader::LoadBody(const uint8_t* body, size_t size) {
  const char* name = m_fileName.c_str();
  CProgramReader r(body, size);
  // Each table chunk may occur once: a repeated chunk would leave the maps
  // built from the first one naming records that no longer exist.
  std::set<std::string> seen;
  // Chunks are read one after another until the body is used up; a tag cut short ends the load.
  while (!r.AtEnd()) {
    const uint8_t* tagBytes = r.ReadBytes(4);
    if (!tagBytes) {
      m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】でチャンク解析に失敗しました"), name));
      return false;
    }
    const std::string tag(reinterpret_cast<const char*>(tagBytes), 4);
    // ok starts false for a repeated tag, and each branch only ands further reads onto it, so a
    // repeated chunk fails at the check after the branch; VERS leaves ok as it is and fails the
    // same way.
    const bool repeated = !seen.insert(tag).second;
    bool ok = !repeated;
    if (tag == "VERS") {
      int32_t version;
      if (!r.ReadInt32(version))
        return false;
      // kVersion is the only version accepted; any other stops the load at once.
      if (version != kVersion) {
        m_notices.Error(common::FormatString(SJIS("このAINファイルのバージョン【 %d 】は対応していません"), version));
        return false;
      }
    } else if (tag == "CODE") {
      uint32_t n;
      const uint8_t* bytes = nullptr;
      // The whole code block must be present in the body before the image's code buffer is resized
      // and filled.
      ok = ok && r.ReadUInt32(n) && (bytes = r.ReadBytes(n)) != nullptr && m_image.m_code.Resize(n);
      if (ok && n > 0)
        std::memcpy(m_image.m_code.Data(), bytes, n);
    } else if (tag == "MSG1") {
      int32_t count, reserved;
      ok = ok && r.ReadInt32(count) && count >= 0;
      if (ok && count > 0) {
        // A non-empty message list carries one extra word, which must be zero; an empty list has
        // none. Messages are kept as stored, still scrambled.
        ok = r.ReadInt32(reserved) && reserved == 0;
        for (int32_t i = 0; ok && i < count; ++i) {
          int32_t length;
          const uint8_t* bytes = nullptr;
          ok = r.ReadInt32(length) && length >= 0 && (bytes = r.ReadBytes(length)) != nullptr;
          if (ok)
            m_image.m_messages.emplace_back(reinterpret_cast<const char*>(bytes), length);
        }
      }
    } else if (tag == "FUNC") {
      int32_t count;
      ok = ok && r.ReadInt32(count);
      std::set<std::string> duplicates;
      for (int32_t i = 0; ok && i < count; ++i) {
        SFunction f;
        f.number = i;
        ok = ReadFunction(r, f);
        if (!ok)
          break;
        // A name shared by several functions is removed from the name map after the chunk, so
        // FindFunction never returns one of them; codeOffsets keeps the first function at each
        // offset.
        if (!m_image.m_functionNames.emplace(f.name, i).second)
          duplicates.insert(f.name);
        m_image.m_codeOffsets.emplace(f.codeOffset, i);
        m_image.m_functions.push_back(std::move(f));
      }
      for (const std::string& duplicate : duplicates)
        m_image.m_functionNames.erase(duplicate);
    } else if (tag == "STRT") {
      int32_t count;
      ok = ok && r.ReadInt32(count);
      for (int32_t i = 0; ok && i < count; ++i) {
        SStruct s;
        ok = ReadStruct(r, s);
        if (!ok)
          break;
        // A struct name maps to the last struct that has it.
        m_image.m_structNames[s.name] = i;
        m_image.m_structs.push_back(std::move(s));
      }
    } else if (tag == "MAIN") {
      ok = ok && r.ReadInt32(m_image.m_mainFunction);
    } else if (tag == "GLOB") {
      int32_t count;
      ok = ok && r.ReadInt32(count);
      for (int32_t i = 0; ok && i < count; ++i) {
        SVariable v;
        ok = ReadGlobal(r, v);
        if (ok)
          m_image.m_globals.push_back(std::move(v));
      }
    } else if (tag == "HLL0") {
      int32_t count;
      ok = ok && r.ReadInt32(count);
      for (int32_t i = 0; ok && i < count; ++i) {
        SHLLLibrary lib;
        ok = ReadLibrary(r, lib);
        if (ok)
          m_image.m_libraries.push_back(std::move(lib));
      }
      if (!ok)
        return false;
      // The argument limit is checked over all libraries once the chunk is read, and every
      // function over it is listed in a single notice.
      std::string overLimit;
      for (const SHLLLibrary& lib : m_image.m_libraries)
        for (const SHLLFunction& f : lib.functions)
          if (static_cast<int32_t>(f.argumentTypes.size()) > kMaxHLLArguments)
            overLimit += common::FormatString("hll [%s] Function [%s] Over NumofParameter [%d]\n", lib.name.c_str(),
                                              f.name.c_str(), static_cast<int>(f.argumentTypes.size()));
      if (!overLimit.empty()) {
        m_notices.Error(overLimit);
        return false;
      }
    } else if (tag == "SWI0") {
      int32_t count;
      ok = ok && r.ReadInt32(count);
      for (int32_t i = 0; ok && i < count; ++i) {
        SSwitchTable s;
        ok = ReadSwitch(r, s);
        if (ok)
          m_image.m_switchTables.push_back(std::move(s));
      }
    } else if (tag == "STR0") {
      std::vector<std::string> strings;
      ok = ok && ReadStrings(r, strings);
      for (const std::string& s : strings) {
        // Each string goes into the pool once, followed by a zero byte, and its start offset
        // becomes its number's entry: strings "ab" and "c" get offsets 0 and 3.
        m_image.m_stringOffsets.push_back(static_cast<int32_t>(m_image.m_stringPool.size()));
        m_image.m_stringPool.append(s);
        m_image.m_stringPool.push_back('\0');
      }
    } else if (tag == "GVER") {
      ok = ok && r.ReadInt32(m_image.m_gameVersion);
    } else if (tag == "DELG") {
      int32_t unused, count;
      // The chunk's first word is read and ignored.
      ok = ok && r.ReadInt32(unused) && r.ReadInt32(count);
      for (int32_t i = 0; ok && i < count; ++i) {
        SFunction d;
        d.number = i;
        ok = ReadDelegateType(r, d);
        if (ok)
          m_image.m_delegateTypes.push_back(std::move(d));
      }
    } else if (tag == "OBJG") {
      // Group and enum names replace the lists they fill rather than adding to them.
      ok = ok && ReadStrings(r, m_image.m_groupNames);
    } else if (tag == "ENUM") {
      ok = ok && ReadStrings(r, m_image.m_enumNames);
    } else {
      // Any tag not handled above ends the load with a notice that names it.
      m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】の中に解析不能なチャンク【 %s 】が現れました"),
                                           name, tag.c_str()));
      return false;
    }
    if (!ok)
      return false;
  }
  // String cases are built after the loop because the switch and string chunks may come in either
  // order; a case naming a string number out of range fails the load.
  if (!BuildStringCases())
    return false;
  std::string reason;
  // Verification, native binding and signature building run in this order, so the binder and the
  // signature texts only ever see a program the verifier accepted.
  if (!VerifyProgram(m_image, &reason)) {
    // The program stays refused; the user and the log learn why.
    DebugPrintLine("program " + m_fileName + " refused by the verifier: " + reason);
    m_notices.Error(common::FormatString(SJIS("AINファイル【 %s 】の検証に失敗しました\n%s"), name, reason.c_str()));
    return false;
  }
  if (!hllbinder::Bind(m_image, m_exports, m_notices))
    return false;
  BuildSignatures();
  return true;
}

bool CAinLoader::BuildStringCases() {
  for (SSwitchTable& table : m_image.m_switchTables) {
    if (table.caseKind != kSwitchString)
      continue;
    for (const auto& [value, offset] : table.cases) {
      // In a string switch each case value is a string constant number; its text becomes the key,
      // and a repeated text keeps the later offset.
      if (m_image.m_stringOffsets.empty() || value < 0 || value >= m_image.GetStringCount()) {
        m_notices.Error(SJIS("switchテーブル生成に失敗しました"));
        return false;
      }
      table.textCases[m_image.GetStringConstant(value)] = offset;
    }
  }
  return true;
}

void CAinLoader::BuildSignatures() {
  for (SFunction& f : m_image.m_functions) {
    f.signature = BuildSignatureText(f);
    // emplace keeps the first function for a signature shared by several, so
    // FindFunctionBySignature always answers with that one.
    m_image.m_functionSignatures.emplace(f.signature, f.number);
  }
}

bool LoadProgram(CAinFile& image, const std::string& fileName, INoticeSink& notices, IPluginExports* exports) {
  bool loaded = false;
  // An allocation failure anywhere in the load becomes a plain false; every failure also adds this
  // general parse notice after any more specific one.
  try {
    loaded = CAinLoader(image, notices, exports).Load(fileName);
  } catch (const std::bad_alloc&) {
    loaded = false;  // a program too big for the memory there is
  }
  if (loaded)
    return true;
  notices.Error(common::FormatString(SJIS("AINファイル【 %s 】の解析に失敗しました"), fileName.c_str()));
  return false;
}

bool LoadProgramFromBytes(CAinFile& image, const uint8_t* data, size_t size, const std::string& fileName,
                          INoticeSink& notices, IPluginExports* exports) {
  bool loaded = false;
  try {
    // The same as LoadProgram, with the file name used only in notices and the log.
    loaded = CAinLoader(image, notices, exports).LoadFromBytes(data, size, fileName);
  } catch (const std::bad_alloc&) {
    loaded = false;
  }
  if (loaded)
    return true;
  notices.Error(common::FormatString(SJIS("AINファイル【 %s 】の解析に失敗しました"), fileName.c_str()));
  return false;
}

}  // namespace qeb43vm
