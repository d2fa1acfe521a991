/*
 * Serializes an SDebugInfo into the little-endian debug-information format. WriteBody lays out the
 * sections in a fixed order and branches on the version at each record; WrapBody compresses that
 * body with zlib; WrapCompressed puts the header and both sizes in front of it; WriteFile chains
 * the two. Versions 3 and 4 also get fixed marker words, a tagged header block and a tagged block
 * before the declarations. SampleInfo builds a small program whose records hit each version
 * branch.
 */
#include "tests/support/debugawriter.h"

#include <cstring>

#include "base/interfaceptr.h"
#include "base/nutria.h"

namespace debugawriter {

namespace {

// Only versions 3 and 4 take the extra marker words, the second file count, the keyed header and
// the block before the declarations.
bool IsOld(int32_t version) { return version == 3 || version == 4; }

}  // namespace

// Writes the lowest byte first whatever the host order, so 0x01020304 becomes 04 03 02 01; the
// unsigned cast keeps the shifts defined for negative values.
CBytes& CBytes::Int32(int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    m_data.push_back(static_cast<uint8_t>(bits >> shift));
  return *this;
}

// Stores the float's raw bit pattern through Int32, so it gets the same byte order; memcpy copies
// the bits without a pointer cast.
CBytes& CBytes::Float(float value) {
  int32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return Int32(bits);
}

// An empty text writes a single zero byte.
CBytes& CBytes::CString(const std::string& text) {
  m_data.insert(m_data.end(), text.begin(), text.end());
  m_data.push_back(0);
  return *this;
}

// Copies exactly four bytes and no terminator, so the tag must point to at least four characters.
CBytes& CBytes::Tag(const char* tag) {
  m_data.insert(m_data.end(), tag, tag + 4);
  return *this;
}

CBytes& CBytes::Raw(const Bytes& bytes) {
  m_data.insert(m_data.end(), bytes.begin(), bytes.end());
  return *this;
}

// Version 5 and older write a dimension count and no element list, and version 6 and newer the
// reverse. Element types recurse, so nested types come out depth first, each with its own count.
void WriteType(CBytes& out, const SType& type, int32_t version) {
  out.Int32(type.code);
  if (version <= 5)
    out.Int32(type.dimensions);
  out.CString(type.name);
  if (version >= 6) {
    out.Int32(static_cast<int32_t>(type.elements.size()));
    for (const SType& element : type.elements)
      WriteType(out, element, version);
  }
}

// Version 5 and newer replace the return type and argument list with the declaration text. Only 3
// and 4 also start the record with a marker word.
void WriteFunction(CBytes& out, const SFunction& function, int32_t version) {
  if (IsOld(version))
    out.Int32(0x11223344);
  out.CString(function.name);
  if (version >= 5) {
    out.CString(function.declaration);
  } else {
    WriteType(out, function.returnType, version);
    out.Int32(static_cast<int32_t>(function.arguments.size()));
    for (const SArgument& argument : function.arguments) {
      WriteType(out, argument.type, version);
      out.CString(argument.name);
      out.Int32(argument.hasDefault ? 1 : 0);
      // Each default gets the same filler: two ints and three strings.
      if (argument.hasDefault)
        out.Int32(7).Int32(8).CString("default").CString("").CString("x");
    }
  }
  out.CString(function.locationText).Int32(function.locationNumber);
}

void WriteVariable(CBytes& out, const SVariable& variable, int32_t version) {
  out.Int32(variable.kind).CString(variable.name);
  for (int32_t range : variable.range)
    out.Int32(range);
  out.Int32(variable.slotIndex);
  WriteType(out, variable.type, version);
  out.Int32(variable.functionNumber);
  if (IsOld(version))
    out.Int32(0x55667788);
  out.Int32(variable.intValue).Float(variable.floatValue).CString(variable.stringValue);
}

// Files are walked three times: first their line tables, then their names and texts, and last,
// after the functions, structs and constants, their declarations. So file i's records take
// position i in each of those sections.
Bytes WriteBody(const SDebugInfo& info) {
  const int32_t version = info.version;
  const int32_t fileCount = static_cast<int32_t>(info.files.size());
  CBytes out;
  out.Int32(fileCount);
  for (const SSourceFile& file : info.files) {
    out.Int32(static_cast<int32_t>(file.lines.size()));
    for (int32_t entry : file.lines)
      out.Int32(entry);
  }
  if (IsOld(version))
    out.Int32(fileCount);
  for (const SSourceFile& file : info.files) {
    out.CString(file.name).Int32(static_cast<int32_t>(file.text.size()));
    // The text follows its byte count with no terminator, unlike CString; an empty text writes
    // only the count 0.
    out.Raw(Bytes(file.text.begin(), file.text.end()));
  }
  out.Int32(static_cast<int32_t>(info.functions.size()));
  for (const SFunction& function : info.functions)
    WriteFunction(out, function, version);
  out.Int32(static_cast<int32_t>(info.structs.size()));
  for (const SStruct& record : info.structs) {
    out.CString(record.name).CString(record.secondText).Int32(record.number);
    out.Int32(static_cast<int32_t>(record.methods.size()));
    for (const SFunction& method : record.methods)
      WriteFunction(out, method, version);
  }
  if (version >= 7) {
    out.Int32(static_cast<int32_t>(info.intConstants.size()));
    for (const auto& [name, value] : info.intConstants)
      out.CString(name).Int32(value);
    out.Int32(static_cast<int32_t>(info.floatConstants.size()));
    for (const auto& [name, value] : info.floatConstants)
      out.CString(name).Float(value);
    out.Int32(static_cast<int32_t>(info.stringConstants.size()));
    for (const auto& [name, value] : info.stringConstants)
      out.CString(name).CString(value);
    out.Int32(static_cast<int32_t>(info.boolConstants.size()));
    for (const auto& [name, value] : info.boolConstants)
      out.CString(name).Int32(value);
  }
  if (IsOld(version)) {
    out.Tag("JDG2");
    // The run of filler bytes is as long as the version number, 3 or 4 bytes.
    for (int32_t i = 0; i < version; ++i)
      out.Raw({0xEE});
    out.Int32(fileCount);
  }
  for (const SSourceFile& file : info.files) {
    out.Int32(static_cast<int32_t>(file.declarations.size()));
    for (const SVariable& variable : file.declarations)
      WriteVariable(out, variable, version);
  }
  return out.Data();
}

// The two sizes are written as given and never checked against `compressed`, so a test can make a
// header whose sizes are wrong.
Bytes WrapCompressed(int32_t version, const Bytes& compressed, int32_t compressedSize, int32_t bodySize) {
  CBytes out;
  out.Tag("JDBG").Int32(version);
  if (IsOld(version))
    out.Tag("KEYC").Int32(0x0BADF00D);
  out.Int32(compressedSize).Int32(bodySize).Raw(compressed);
  return out.Data();
}

Bytes WrapBody(int32_t version, const Bytes& body) {
  auto compressor = nutria::CreateZlibCompressor(0);
  common::CInterfacePtr<IMemory> packed(compressor->Compress(body.data(), static_cast<int32_t>(body.size())),
                                        common::AdoptRef);
  Bytes compressed;
  // When compression gives nothing, the compressed size is written as 0, while the body size keeps
  // the body's real length.
  if (packed.IsNotNull() && packed->GetSize() > 0)
    compressed.assign(packed->GetData(), packed->GetData() + packed->GetSize());
  return WrapCompressed(version, compressed, static_cast<int32_t>(compressed.size()),
                        static_cast<int32_t>(body.size()));
}

Bytes WriteFile(const SDebugInfo& info) { return WrapBody(info.version, WriteBody(info)); }

SDebugInfo SampleInfo(int32_t version) {
  SDebugInfo info;
  info.version = version;

  const SType intType{10, "", 0, {}};
  const SType pointType{13, "Point", 0, {}};
  // Before version 6 an array is marked by a dimension count of 1; from 6 on it lists int as its
  // one element type instead.
  SType arrayType{79, "", 1, {}};
  if (version >= 6)
    arrayType = SType{79, "", 0, {intType}};

  SSourceFile main;
  main.name = "main.jaf";
  main.text = "int g_count;\nvoid main()\n{\n}\n";
  // The -1 entry puts a negative value in a line table. The second file below has no text, so it
  // is written with length 0.
  main.lines = {100, -1, 120, 140};
  SVariable global;
  global.kind = 0;
  global.name = "g_count";
  global.range[0] = 1;
  global.range[1] = 1;
  global.range[2] = 5;
  global.range[3] = 12;
  global.slotIndex = 0;
  global.type = intType;
  SVariable local;
  local.kind = 1;
  local.name = "points";
  local.slotIndex = 2;
  local.type = arrayType;
  local.functionNumber = 1;
  SVariable constant;
  constant.kind = 2;
  constant.name = "LIMIT";
  constant.type = intType;
  constant.intValue = 42;
  constant.floatValue = 1.5f;
  constant.stringValue = "limit";
  main.declarations = {global, local, constant};

  SSourceFile other;
  other.name = "point.jaf";
  other.lines = {200, 210};
  SVariable member;
  member.kind = 3;
  member.name = "x";
  member.slotIndex = 0;
  member.type = intType;
  member.functionNumber = 2;
  other.declarations = {member};
  info.files = {main, other};

  SFunction mainFunction;
  mainFunction.name = "main";
  mainFunction.declaration = "main()";
  mainFunction.locationText = "main.jaf";
  mainFunction.locationNumber = 2;
  SFunction move;
  move.name = "Move";
  move.declaration = "Move(int dx, Point p)";
  // Only the second argument has a default, so the argument lists of versions 3 and 4 write the
  // filler once.
  move.arguments = {{intType, "dx", false}, {pointType, "p", true}};
  move.locationText = "main.jaf";
  move.locationNumber = 6;
  SFunction method;
  method.name = "Point@Reset";
  method.declaration = "Point@Reset()";
  method.locationText = "point.jaf";
  method.locationNumber = 1;
  info.functions = {mainFunction, move, method};
  // The struct's method is the same record as the third free function, so it is written twice:
  // once in each list.
  info.structs = {{"Point", "point.jaf", 0, {method}}};

  info.intConstants = {{"MAX_PARTS", 64}};
  info.floatConstants = {{"SCALE", 0.5f}};
  info.stringConstants = {{"TITLE", "sample"}};
  info.boolConstants = {{"DEBUG", 1}};
  return info;
}

}  // namespace debugawriter
