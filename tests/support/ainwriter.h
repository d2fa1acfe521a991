// Writer of compiled program files for tests, fuzz seeds and tools: the
// chunk records the loader reads, a zlib stream around them and the "AI2"
// header in front.  A low-level body writer makes damaged files as easily as
// sound ones.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "vm/machine/opcodes.h"
#include "vm/program/ainfile.h"

namespace ainwriter {

using Bytes = std::vector<uint8_t>;

// Field-by-field writer of a body; records where each chunk tag starts.
class CBodyWriter {
public:
  CBodyWriter& Tag(const char* tag);
  CBodyWriter& Int32(int32_t value);
  CBodyWriter& UInt32(uint32_t value);
  CBodyWriter& Float(float value);
  CBodyWriter& String(const std::string& text);  // text and its zero byte
  CBodyWriter& Raw(const Bytes& bytes);
  CBodyWriter& Type(const qeb43vm::CObjType& type);
  CBodyWriter& Variable(const qeb43vm::SVariable& variable);
  CBodyWriter& Global(const qeb43vm::SVariable& global);

  const Bytes& Data() const { return m_data; }
  const std::vector<size_t>& ChunkStarts() const { return m_chunkStarts; }

private:
  Bytes m_data;
  std::vector<size_t> m_chunkStarts;
};

// Instruction bytes, encoded through the opcode table.
class CCodeWriter {
public:
  // Appends the opcode and its operands; the operand count must match.
  CCodeWriter& Op(qeb43vm::EOpcode opcode, std::initializer_list<int32_t> operands = {});
  CCodeWriter& Raw16(uint16_t value);
  CCodeWriter& Raw32(int32_t value);
  uint32_t Here() const { return static_cast<uint32_t>(m_code.size()); }
  // Overwrites the 32-bit word at `at` (for forward jumps).
  void Patch(uint32_t at, int32_t value);
  const Bytes& Code() const { return m_code; }

private:
  Bytes m_code;
};

// A whole program.  Counts written are the sizes of the lists, except a
// function's argument word count, written as given.
struct SProgram {
  std::optional<int32_t> version = 14;
  Bytes code;
  std::vector<std::string> messages;  // readable text; scrambled on write
  std::vector<qeb43vm::SFunction> functions;
  std::vector<qeb43vm::SStruct> structs;
  int32_t mainFunction = -1;
  std::vector<qeb43vm::SVariable> globals;
  std::vector<qeb43vm::SHLLLibrary> libraries;  // argument names are written as "argN"
  std::vector<qeb43vm::SSwitchTable> switches;  // caseKind, defaultOffset and cases are written
  std::vector<std::string> strings;
  int32_t gameVersion = 100;
  std::vector<qeb43vm::SFunction> delegateTypes;
  std::vector<std::string> groups;
  std::vector<std::string> enums;
};

// Every chunk, in the order VERS CODE MSG1 FUNC STRT MAIN GLOB HLL0 SWI0 STR0
// GVER DELG OBJG ENUM ("VERS" only when a version is set).
CBodyWriter WriteBody(const SProgram& program);

// The zlib stream (stored blocks) of `data`.
Bytes ZlibStore(const Bytes& data);
// "AI2", 0, 0, raw size, packed size, then the zlib stream of the body.
Bytes WrapBody(const Bytes& body);
Bytes WriteFile(const SProgram& program);

// Convenience for fixtures.
qeb43vm::SVariable MakeVariable(const std::string& name, const qeb43vm::CObjType& type);
qeb43vm::SFunction MakeFunction(const std::string& name, uint32_t codeOffset, const qeb43vm::CObjType& returnType,
                                const std::vector<qeb43vm::SVariable>& arguments,
                                const std::vector<qeb43vm::SVariable>& locals = {});

}  // namespace ainwriter
