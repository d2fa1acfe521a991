#include "vm/machine/predecode.h"

#include <cstring>

namespace qeb43vm {

namespace {

constexpr int kPushSize = kOpcodeBytes + kOperandBytes;

int ReadOpcodeAt(const uint8_t* p) { return p[0] | p[1] << 8; }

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

// The comparison of a fused branch: the index into the six comparisons
// (Less, Greater, LessEqual, GreaterEqual, NotEqual, Equal) whose falsehood
// takes the jump; -1 when `compare; jump` is no fusable pair.
int BranchIndex(int compare, int jump) {
  static constexpr int kCompares[] = {IntLess, IntGreater, IntLessEqual, IntGreaterEqual, IntNotEqual, IntEqual};
  // The opposite comparison of each, for JumpIfNotZero.
  static constexpr int kOpposite[] = {3, 2, 1, 0, 5, 4};
  for (int i = 0; i < 6; ++i) {
    if (kCompares[i] != compare)
      continue;
    if (jump == JumpIfZero)
      return i;
    if (jump == JumpIfNotZero)
      return kOpposite[i];
    return -1;
  }
  return -1;
}

class CMatcher {
public:
  CMatcher(const std::vector<SDecoded>& list, const uint8_t* code) : m_list(list), m_code(code) {}

  // The fused number for the sequence starting at instruction i; 0 for none.
  int Match(size_t i) const {
    const int op = At(i);
    if (op == PushLocalPage && At(i + 1) == Push)
      return MatchLocal(i);
    const int branch = BranchIndex(op, At(i + 1));
    if (branch >= 0)
      return FusedLessJump + branch;
    if (op == IntPlus && At(i + 1) == Return)
      return FusedIntPlusReturn;
    if (op == Assign && Word(i, 0) == 1 && At(i + 1) == Pop)
      return FusedAssignPop;
    if (op == NewString && At(i + 1) == StringPlusAssign && At(i + 2) == PageDec)
      return FusedStringAppendDrop;
    return 0;
  }

private:
  int At(size_t i) const { return i < m_list.size() ? m_list[i].opcode : -1; }
  int32_t Word(size_t i, int k) const {
    return ReadWordAt(m_code + m_list[i].pos + kOpcodeBytes + size_t(k) * kOperandBytes);
  }
  bool IsLocalRef(size_t i) const {
    return At(i) == PushLocalPage && At(i + 1) == Push && At(i + 2) == Ref && Word(i + 2, 0) == 1;
  }

  // Sequences that start with "PushLocalPage; Push k", longest first.
  int MatchLocal(size_t i) const {
    if (IsLocalRef(i)) {
      if (At(i + 3) == Push) {
        const int branch = BranchIndex(At(i + 4), At(i + 5));
        if (branch >= 0)
          return FusedLocalConstLessJump + branch;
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
    const int next = At(i + 2);
    if (next == VariableInc)
      return FusedLocalInc;
    if (next == VariableDec)
      return FusedLocalDec;
    if (next == Push && At(i + 3) == IntPlusAssign && At(i + 4) == Pop)
      return FusedLocalPlusAssignConst;
    if (IsLocalRef(i + 2) && At(i + 6) == Pop) {
      if (At(i + 5) == IntPlusAssign)
        return FusedLocalPlusAssignLocal;
      if (At(i + 5) == IntMinusAssign)
        return FusedLocalMinusAssignLocal;
    }
    return FusedLocalAddress;
  }

  const std::vector<SDecoded>& m_list;
  const uint8_t* m_code;
};

}  // namespace

int FusedLength(int number) {
  constexpr int kLocalRef = kOpcodeBytes + kPushSize + kPushSize;  // PushLocalPage; Push k; Ref 1
  constexpr int kBranch = kOpcodeBytes + kPushSize;                // cmp; jz
  switch (number) {
    case FusedLocalRef:
      return kLocalRef;
    case FusedLocalAddress:
      return kOpcodeBytes + kPushSize;
    case FusedLocalInc:
    case FusedLocalDec:
      return kOpcodeBytes + kPushSize + kOpcodeBytes;
    case FusedLocalPlusConst:
    case FusedLocalMinusConst:
      return kLocalRef + kPushSize + kOpcodeBytes;
    case FusedLocalPlusAssignConst:
      return kOpcodeBytes + kPushSize + kPushSize + kOpcodeBytes + kOpcodeBytes;
    case FusedLocalPlusAssignLocal:
    case FusedLocalMinusAssignLocal:
      return kOpcodeBytes + kPushSize + kLocalRef + kOpcodeBytes + kOpcodeBytes;
    case FusedAssignPop:
      return kPushSize + kOpcodeBytes;
    case FusedLocalRefReturn:
      return kLocalRef + kOpcodeBytes;
    case FusedIntPlusReturn:
      return kOpcodeBytes + kOpcodeBytes;
    case FusedLocalPlusConstCall:
    case FusedLocalMinusConstCall:
      return kLocalRef + kPushSize + kOpcodeBytes + kPushSize;
    case FusedStringAppendDrop:
      return kPushSize + kOpcodeBytes + kOpcodeBytes;
    default:
      break;
  }
  if (number >= FusedLessJump && number <= FusedEqualJump)
    return kBranch;
  if (number >= FusedLocalConstLessJump && number <= FusedLocalConstEqualJump)
    return kLocalRef + kPushSize + kBranch;
  if (number >= FusedLocalLocalLessJump && number <= FusedLocalLocalEqualJump)
    return kLocalRef + kLocalRef + kBranch;
  return 0;
}

std::vector<uint8_t> BuildExecutionCode(const uint8_t* code, size_t size, std::vector<bool>* starts) {
  std::vector<uint8_t> copy(code, code + size);
  if (starts)
    starts->assign(size, false);
  std::vector<SDecoded> list;
  size_t pos = 0;
  while (pos < size) {
    if (size - pos < size_t(kOpcodeBytes))
      return copy;
    const int number = ReadOpcodeAt(code + pos);
    const SOpcodeInfo* info = FindOpcode(number);
    if (!info || size - pos < size_t(info->Size()))
      return copy;
    list.push_back({pos, number, info->Size()});
    pos += size_t(info->Size());
  }
  if (starts)
    for (const SDecoded& d : list)
      (*starts)[d.pos] = true;
  const CMatcher matcher(list, code);
  for (size_t i = 0; i < list.size(); ++i) {
    const int fused = matcher.Match(i);
    if (fused == 0)
      continue;
    copy[list[i].pos] = uint8_t(fused & 0xFF);
    copy[list[i].pos + 1] = uint8_t(fused >> 8);
  }
  return copy;
}

}  // namespace qeb43vm
