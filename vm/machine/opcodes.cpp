// The opcode table and its lookups.
#include "vm/machine/opcodes.h"

#include <array>
#include <string>
#include <unordered_map>

namespace qeb43vm {
namespace {

using enum EOperand;

// One entry per X line of TAZRE_OPCODES, with operandCount set to the number of trailing kinds.
// Operand slots beyond that count hold the enum's first value and must be ignored.
constexpr SOpcodeInfo kTable[] = {
#define TAZRE_OPCODE_INFO(number, id, name, stack, meaning, ...) \
  {id, name, uint8_t(opcodedetail::CountOperands(__VA_ARGS__)), {__VA_ARGS__}, stack, meaning},
    TAZRE_OPCODES(TAZRE_OPCODE_INFO)
#undef TAZRE_OPCODE_INFO
};

// Fails the build unless the list has exactly kDefinedOpcodeCount entries.
static_assert(std::size(kTable) == kDefinedOpcodeCount);

// Number -> table entry; built once, read-only afterwards.
const std::array<const SOpcodeInfo*, kOpcodeLimit>& ByNumber() {
  // The lambda runs once, on the first call. Numbers with no entry stay null because `t{}`
  // zero-fills the array.
  static const auto table = [] {
    std::array<const SOpcodeInfo*, kOpcodeLimit> t{};
    for (const SOpcodeInfo& info : kTable)
      t[info.number] = &info;
    return t;
  }();
  return table;
}

const std::unordered_map<std::string_view, const SOpcodeInfo*>& ByName() {
  static const auto table = [] {
    std::unordered_map<std::string_view, const SOpcodeInfo*> t;
    // On a repeated name emplace keeps the first entry. The keys view string literals, so they
    // stay valid for the program's life.
    for (const SOpcodeInfo& info : kTable)
      t.emplace(info.name, &info);
    return t;
  }();
  return table;
}

}  // namespace

std::span<const SOpcodeInfo> GetOpcodeTable() { return kTable; }

const SOpcodeInfo* FindOpcode(int number) {
  // The range check comes before indexing. A number in range but undefined, such as 2, still
  // returns null from its empty slot.
  if (number < 0 || number >= kOpcodeLimit)
    return nullptr;
  return ByNumber()[number];
}

const SOpcodeInfo* FindOpcodeByName(std::string_view name) {
  const auto& map = ByName();
  auto it = map.find(name);
  return it == map.end() ? nullptr : it->second;
}

const char* GetOperandKindName(EOperand kind) {
  switch (kind) {
    case EOperand::Imm:
      return "imm";
    case EOperand::Off:
      return "off";
    case EOperand::Fn:
      return "fn";
    case EOperand::St:
      return "st";
    case EOperand::Str:
      return "str";
    case EOperand::Msg:
      return "msg";
    case EOperand::Tab:
      return "tab";
    case EOperand::Dt:
      return "dt";
    case EOperand::Lib:
      return "lib";
    case EOperand::Hfn:
      return "hfn";
    case EOperand::N:
      return "n";
    case EOperand::Type:
      return "type";
    case EOperand::Kind:
      return "kind";
    case EOperand::Mode:
      return "mode";
  }
  // Reached only for a value outside the enumerators.
  return "?";
}

}  // namespace qeb43vm
