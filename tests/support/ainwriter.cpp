// Compiled program file writer.
#include "tests/support/ainwriter.h"

#include <algorithm>
#include <cstring>

namespace ainwriter {

// Serialises an SProgram into the byte layout the loader reads. CBodyWriter appends little-endian
// fields to one growing buffer and records where each chunk tag begins. WriteBody walks the
// program's lists chunk by chunk with it. ZlibStore wraps the body in a zlib stream of stored,
// uncompressed blocks, and WrapBody puts the header in front. CCodeWriter builds instruction bytes
// separately; the caller places them in SProgram::code, which is copied whole into the CODE chunk.
// MakeVariable and MakeFunction fill the records that fixtures put into a program.
CBodyWriter& CBodyWriter::Tag(const char* tag) {
  m_chunkStarts.push_back(m_data.size());
  m_data.insert(m_data.end(), tag, tag + 4);
  return *this;
}

// Least significant byte first, so 0x11223344 appends the bytes 44 33 22 11.
CBodyWriter& CBodyWriter::UInt32(uint32_t v) {
  for (int i = 0; i < 4; ++i)
    m_data.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

CBodyWriter& CBodyWriter::Int32(int32_t v) { return UInt32(static_cast<uint32_t>(v)); }

// The float's bit pattern is copied out unchanged and written as an unsigned word, so no
// conversion or rounding happens.
CBodyWriter& CBodyWriter::Float(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return UInt32(bits);
}

CBodyWriter& CBodyWriter::String(const std::string& text) {
  m_data.insert(m_data.end(), text.begin(), text.end());
  m_data.push_back(0);
  return *this;
}

CBodyWriter& CBodyWriter::Raw(const Bytes& bytes) {
  m_data.insert(m_data.end(), bytes.begin(), bytes.end());
  return *this;
}

// Writes the code, index and subtype count, then recurses into each subtype depth first. A type
// with one subtype that has none of its own writes six words.
CBodyWriter& CBodyWriter::Type(const qeb43vm::CObjType& type) {
  Int32(type.GetCode()).Int32(type.GetIndex()).Int32(type.GetSubTypeCount());
  for (const qeb43vm::CObjType& sub : type.GetSubTypes())
    Type(sub);
  return *this;
}

CBodyWriter& CBodyWriter::Variable(const qeb43vm::SVariable& v) {
  // The initial value follows the flag only for int, bool, enum, float and string types. For any
  // other type, a set flag is written with no value after it.
  String(v.name).String(v.secondName).Type(v.type).Int32(v.hasInitialValue ? 1 : 0);
  if (!v.hasInitialValue)
    return *this;
  switch (v.type.GetCode()) {
    case qeb43vm::kTypeInt:
    case qeb43vm::kTypeBool:
    case qeb43vm::kTypeEnum:
      return Int32(v.initialInt);
    case qeb43vm::kTypeFloat:
      return Float(v.initialFloat);
    case qeb43vm::kTypeString:
      return String(v.initialString);
    default:
      return *this;
  }
}

// Globals carry their group number where variables carry an initial value.
CBodyWriter& CBodyWriter::Global(const qeb43vm::SVariable& g) {
  return String(g.name).String(g.secondName).Type(g.type).Int32(g.group);
}

// Low byte first, matching the byte order of the 32-bit words.
CCodeWriter& CCodeWriter::Raw16(uint16_t v) {
  m_code.push_back(static_cast<uint8_t>(v));
  m_code.push_back(static_cast<uint8_t>(v >> 8));
  return *this;
}

CCodeWriter& CCodeWriter::Raw32(int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i)
    m_code.push_back(static_cast<uint8_t>(v >> (8 * i)));
  return *this;
}

// Each operand becomes a full 32-bit word; this method does not compare the count against the
// opcode.
CCodeWriter& CCodeWriter::Op(qeb43vm::EOpcode opcode, std::initializer_list<int32_t> operands) {
  Raw16(static_cast<uint16_t>(opcode));
  for (int32_t operand : operands)
    Raw32(operand);
  return *this;
}

// Rewrites the word in place, low byte first. `at` must leave four bytes inside the code written
// so far, normally a position taken from Here() before a placeholder Raw32.
void CCodeWriter::Patch(uint32_t at, int32_t value) {
  for (int i = 0; i < 4; ++i)
    m_code[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

CBodyWriter WriteBody(const SProgram& p) {
  CBodyWriter w;
  // Without a version, the body starts directly with CODE.
  if (p.version)
    w.Tag("VERS").Int32(*p.version);
  // The code's byte length precedes its raw bytes.
  w.Tag("CODE").UInt32(static_cast<uint32_t>(p.code.size())).Raw(p.code);

  w.Tag("MSG1").Int32(static_cast<int32_t>(p.messages.size()));
  // The extra zero word is written only when there is at least one message. Each message is stored
  // as its length, then ScrambleMessage's bytes with no zero byte after them.
  if (!p.messages.empty()) {
    w.Int32(0);
    for (const std::string& text : p.messages) {
      const std::string stored = qeb43vm::ScrambleMessage(text);
      w.Int32(static_cast<int32_t>(stored.size())).Raw(Bytes(stored.begin(), stored.end()));
    }
  }

  w.Tag("FUNC").Int32(static_cast<int32_t>(p.functions.size()));
  for (const qeb43vm::SFunction& f : p.functions) {
    // argumentCount goes out as stored, while the variable count is the list's size; the checksum
    // follows the lambda flag.
    w.UInt32(f.codeOffset).String(f.name).Type(f.returnType).Int32(f.argumentCount);
    w.Int32(static_cast<int32_t>(f.variables.size())).Int32(f.lambda ? 1 : 0).UInt32(f.checksum);
    for (const qeb43vm::SVariable& v : f.variables)
      w.Variable(v);
  }

  w.Tag("STRT").Int32(static_cast<int32_t>(p.structs.size()));
  for (const qeb43vm::SStruct& s : p.structs) {
    w.String(s.name).Int32(static_cast<int32_t>(s.interfaces.size()));
    // Each interface is a pair of number and offset words.
    for (const auto& [number, offset] : s.interfaces)
      w.Int32(number).Int32(offset);
    w.Int32(s.constructor).Int32(s.destructor).Int32(static_cast<int32_t>(s.members.size()));
    for (const qeb43vm::SVariable& m : s.members)
      w.Variable(m);
  }

  w.Tag("MAIN").Int32(p.mainFunction);

  w.Tag("GLOB").Int32(static_cast<int32_t>(p.globals.size()));
  for (const qeb43vm::SVariable& g : p.globals)
    w.Global(g);

  w.Tag("HLL0").Int32(static_cast<int32_t>(p.libraries.size()));
  for (const qeb43vm::SHLLLibrary& lib : p.libraries) {
    w.String(lib.name).Int32(static_cast<int32_t>(lib.functions.size()));
    for (const qeb43vm::SHLLFunction& f : lib.functions) {
      w.String(f.name).Type(f.returnType).Int32(static_cast<int32_t>(f.argumentTypes.size()));
      // SHLLFunction holds only argument types, so each argument gets the name "arg" plus its
      // index.
      for (size_t a = 0; a < f.argumentTypes.size(); ++a)
        w.String("arg" + std::to_string(a)).Type(f.argumentTypes[a]);
    }
  }

  w.Tag("SWI0").Int32(static_cast<int32_t>(p.switches.size()));
  for (const qeb43vm::SSwitchTable& s : p.switches) {
    w.Int32(s.caseKind).Int32(s.defaultOffset).Int32(static_cast<int32_t>(s.cases.size()));
    for (const auto& [value, offset] : s.cases)
      w.Int32(value).Int32(offset);
  }

  w.Tag("STR0").Int32(static_cast<int32_t>(p.strings.size()));
  for (const std::string& s : p.strings)
    w.String(s);

  w.Tag("GVER").Int32(p.gameVersion);

  // DELG has a zero word before its count.
  w.Tag("DELG").Int32(0).Int32(static_cast<int32_t>(p.delegateTypes.size()));
  for (const qeb43vm::SFunction& d : p.delegateTypes) {
    w.String(d.name).Type(d.returnType).Int32(d.argumentCount).Int32(static_cast<int32_t>(d.variables.size()));
    for (const qeb43vm::SVariable& v : d.variables)
      w.Variable(v);
  }

  w.Tag("OBJG").Int32(static_cast<int32_t>(p.groups.size()));
  for (const std::string& g : p.groups)
    w.String(g);
  w.Tag("ENUM").Int32(static_cast<int32_t>(p.enums.size()));
  for (const std::string& e : p.enums)
    w.String(e);
  return w;
}

// A stored block carries at most 65535 bytes, so 150000 bytes become blocks of 65535, 65535 and
// 18930. Empty data still yields one final block of length zero, because the loop body runs before
// its test.
Bytes ZlibStore(const Bytes& data) {
  Bytes out = {0x78, 0x01};
  size_t pos = 0;
  do {
    const size_t n = std::min<size_t>(data.size() - pos, 65535);
    const bool final = pos + n == data.size();
    // Each block header is a final flag byte, the length low byte first, then the length's ones'
    // complement in the same order.
    out.push_back(final ? 1 : 0);
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), data.begin() + pos, data.begin() + pos + n);
    pos += n;
  } while (pos < data.size());
  // The Adler-32 checksum of the unpacked data, appended most significant byte first as zlib
  // requires.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : data) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  const uint32_t adler = b << 16 | a;
  for (int i = 3; i >= 0; --i)
    out.push_back(static_cast<uint8_t>(adler >> (8 * i)));
  return out;
}

Bytes WrapBody(const Bytes& body) {
  const Bytes packed = ZlibStore(body);
  CBodyWriter header;
  // The first size is the body's length before packing; the second is the zlib stream's length.
  header.Raw({'A', 'I', '2', 0}).UInt32(0).UInt32(static_cast<uint32_t>(body.size()));
  header.UInt32(static_cast<uint32_t>(packed.size())).Raw(packed);
  return header.Data();
}

Bytes WriteFile(const SProgram& program) { return WrapBody(WriteBody(program).Data()); }

qeb43vm::SVariable MakeVariable(const std::string& name, const qeb43vm::CObjType& type) {
  qeb43vm::SVariable v;
  v.name = name;
  v.type = type;
  return v;
}

qeb43vm::SFunction MakeFunction(const std::string& name, uint32_t codeOffset, const qeb43vm::CObjType& returnType,
                                const std::vector<qeb43vm::SVariable>& arguments,
                                const std::vector<qeb43vm::SVariable>& locals) {
  qeb43vm::SFunction f;
  f.name = name;
  f.codeOffset = codeOffset;
  f.returnType = returnType;
  // Arguments come first in the variable list and locals after. argumentCount counts only the
  // arguments, variableCount counts all, and the checksum starts at zero.
  f.argumentCount = static_cast<int32_t>(arguments.size());
  f.variables = arguments;
  f.variables.insert(f.variables.end(), locals.begin(), locals.end());
  f.variableCount = static_cast<int32_t>(f.variables.size());
  f.checksum = 0;
  return f;
}

}  // namespace ainwriter
