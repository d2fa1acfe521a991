/*
 * Builds the execution copy in two passes. The first pass decodes the whole code from its start
 * into a list of instruction positions, opcodes and sizes. The second pass lets CMatcher test
 * every listed instruction against the fused sequences, looking ahead by list index. Where a
 * sequence matches, the fused number overwrites the two opcode bytes in the copy. Any decode
 * failure returns the untouched copy before a single byte is changed.
 */
#include "vm/machine/predecode.h"

#include <cstring>

#include "vm/machine/valuerules.h"

namespace qeb43vm {

namespace {

// Little-endian 16-bit opcode: bytes 0x2C 0x00 read as 44 (Jump).
int ReadOpcodeAt(const uint8_t* p) { return p[0] | p[1] << 8; }

// memcpy, because an operand may start at any byte.
int32_t ReadWordAt(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// One decoded instruction of the code.
struct SDecoded {
  size_t pos;
  int opcode;
  int size;
};

// The comparison of a fused branch: its index among the six int
// comparisons (TAZRE_INT_COMPARISONS order), whose falsehood takes the jump;
// -1 when `compare; jump` is no fusable pair.
int BranchIndex(int compare, int jump) {
  // JumpIfNotZero jumps when the comparison holds, so it is stored as the opposite comparison;
  // every fused branch then jumps when its comparison is false. Any other follower cannot fuse.
  if (jump == JumpIfNotZero)
    compare = rules::OppositeComparison(compare);
  else if (jump != JumpIfZero)
    return -1;
  // The result is the comparison's position in TAZRE_INT_COMPARISONS, which selects one of the six
  // consecutive fused numbers. A first opcode that is no int comparison, such as IntPlus, gives
  // -1.
  int index = 0;
#define TAZRE_BRANCH_INDEX(opcode, rule, op) \
  if (compare == opcode)                     \
    return index;                            \
  ++index;
  TAZRE_INT_COMPARISONS(TAZRE_BRANCH_INDEX)
#undef TAZRE_BRANCH_INDEX
  return -1;
}

class CMatcher {
public:
  CMatcher(const std::vector<SDecoded>& list, const uint8_t* code) : m_list(list), m_code(code) {}

  // The fused number for the sequence starting at instruction i; 0 for none.
  int Match(size_t i) const {
    // Once the code holds PushLocalPage followed by Push, the local forms are tried first.
    // MatchLocal never returns 0, because it falls back to FusedLocalAddress.
    const int op = At(i);
    if (op == PushLocalPage && At(i + 1) == Push)
      return MatchLocal(i);
    const int branch = BranchIndex(op, At(i + 1));
    if (branch >= 0)
      return FusedLessJump + branch;
    if (op == IntPlus && At(i + 1) == Return)
      return FusedIntPlusReturn;
    // Only a single-word Assign is fused.
    if (op == Assign && Word(i, 0) == 1 && At(i + 1) == Pop)
      return FusedAssignPop;
    if (op == NewString && At(i + 1) == StringPlusAssign && At(i + 2) == PageDec)
      return FusedStringAppendDrop;
    return 0;
  }

private:
  // Past the list's end At yields -1, which equals no opcode, so lookahead needs no bounds checks.
  // Word is reached only after At has confirmed that instruction.
  int At(size_t i) const { return i < m_list.size() ? m_list[i].opcode : -1; }
  int32_t Word(size_t i, int k) const {
    return ReadWordAt(m_code + m_list[i].pos + kOpcodeBytes + size_t(k) * kOperandBytes);
  }
  bool IsLocalRef(size_t i) const { return At(i) == PushLocalPage && At(i + 1) == Push && IsRefOne(i + 2); }
  bool IsRefOne(size_t i) const { return At(i) == Ref && Word(i, 0) == 1; }

  // Sequences that start with "PushLocalPage; Push k", longest first.
  int MatchLocal(size_t i) const {
    // Longer sequences are tested first, for example the 7-instruction element read before the
    // 3-instruction LocalRef.
    if (IsLocalRef(i)) {
      if (IsLocalRef(i + 3) && IsRefOne(i + 6))
        return FusedLocalElementRef;
      if (IsLocalRef(i + 3) && IsLocalRef(i + 6) && At(i + 9) == Assign && Word(i + 9, 0) == 1 && At(i + 10) == Pop)
        return FusedLocalElementAssignLocal;
      if (At(i + 3) == Push) {
        const int branch = BranchIndex(At(i + 4), At(i + 5));
        if (branch >= 0) {
          // The return form needs the jump's fall-through path to be another LocalRef followed by
          // Return.
          if (IsLocalRef(i + 6) && At(i + 9) == Return)
            return FusedLocalConstLessReturnLocal + branch;
          return FusedLocalConstLessJump + branch;
        }
        if (At(i + 4) == IntPlus)
          return At(i + 5) == CallFunc ? FusedLocalPlusConstCall : FusedLocalPlusConst;
        if (At(i + 4) == IntMinus)
          return At(i + 5) == CallFunc ? FusedLocalMinusConstCall : FusedLocalMinusConst;
      }
      if (IsLocalRef(i + 3)) {
        const int branch = BranchIndex(At(i + 6), At(i + 7));
        if (branch >= 0)
          return FusedLocalLocalLessJump + branch;
      }
      return At(i + 3) == Return ? FusedLocalRefReturn : FusedLocalRef;
    }
    // Here the Push k at i + 1 is not followed by Ref 1, so the instruction at i + 2 decides the
    // form.
    const int next = At(i + 2);
    if (next == VariableInc)
      return At(i + 3) == Jump ? FusedLocalIncJump : FusedLocalInc;
    if (next == VariableDec)
      return At(i + 3) == Jump ? FusedLocalDecJump : FusedLocalDec;
    if (IsLocalRef(i + 2) && IsLocalRef(i + 5) && IsRefOne(i + 8) && At(i + 9) == IntPlusAssign && At(i + 10) == Pop)
      return FusedLocalPlusAssignElement;
    if (next == Push && At(i + 3) == IntPlusAssign && At(i + 4) == Pop)
      return FusedLocalPlusAssignConst;
    if (IsLocalRef(i + 2) && At(i + 6) == Pop) {
      if (At(i + 5) == IntPlusAssign)
        return FusedLocalPlusAssignLocal;
      if (At(i + 5) == IntMinusAssign)
        return FusedLocalMinusAssignLocal;
    }
    // Any PushLocalPage; Push pair fuses at least to the address form.
    return FusedLocalAddress;
  }

  const std::vector<SDecoded>& m_list;
  const uint8_t* m_code;
};

}  // namespace

std::vector<uint8_t> BuildExecutionCode(const uint8_t* code, size_t size, std::vector<bool>* starts) {
  // The copy is taken first, so every early return hands back the original bytes.
  std::vector<uint8_t> copy(code, code + size);
  // Flags are cleared before decoding, so a failed decode leaves them all clear.
  if (starts)
    starts->assign(size, false);
  std::vector<SDecoded> list;
  size_t pos = 0;
  while (pos < size) {
    if (size - pos < size_t(kOpcodeBytes))
      return copy;
    const int number = ReadOpcodeAt(code + pos);
    const SOpcodeInfo* info = FindOpcode(number);
    // An undefined number, or operands running past the end, stops the build with the code
    // unchanged.
    if (!info || size - pos < size_t(info->Size()))
      return copy;
    list.push_back({pos, number, info->Size()});
    pos += size_t(info->Size());
  }
  // Flags are set only after the whole code decoded.
  if (starts)
    for (const SDecoded& d : list)
      (*starts)[d.pos] = true;
  const CMatcher matcher(list, code);
  // Every instruction is matched, including those inside an earlier match, so a jump into a
  // sequence's middle can still land on a fused start.
  for (size_t i = 0; i < list.size(); ++i) {
    const int fused = matcher.Match(i);
    if (fused == 0)
      continue;
    // Fused numbers exceed 272, so both opcode bytes are written, little-endian. Operand bytes
    // stay untouched.
    copy[list[i].pos] = uint8_t(fused & 0xFF);
    copy[list[i].pos + 1] = uint8_t(fused >> 8);
  }
  return copy;
}

}  // namespace qeb43vm
