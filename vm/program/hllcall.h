// The argument side of a native library call: reading the arguments of one
// declared function off the value stack into argument records, with the
// generic parameters taking their kind from the instruction's kind word.
#pragma once

#include <cstdint>
#include <vector>

#include "vm/pages/hllvalue.h"

namespace qeb43vm {

struct SHLLFunction;

// The flags a generic parameter gets from the kind operand: code 74 takes it
// as it is; code 75 (a reference of any type) becomes a 74 with 0x10001 when
// the operand marks an option, else the operand with the reference bit.
int32_t GenericFlagsFor(int32_t parameterCode, int32_t kindOperand);

// Reads one record per declared parameter, the last parameter first (its
// words lie on top), into `args` in parameter order.  False when the stack
// ran short; the records read so far are released by `args` as usual.
bool GatherHLLArguments(const SHLLFunction& function, int32_t kindOperand, IHLLWordStack& stack,
                        std::vector<CHLLArg>& args);

// A word stack over a vector (the top is the back), for native-to-script
// calls and tests.
class CVectorWordStack final : public IHLLWordStack {
public:
  bool PushWord(int32_t value) override {
    words.push_back(value);
    return true;
  }
  bool PopWord(int32_t& value) override {
    if (words.empty())
      return false;
    value = words.back();
    words.pop_back();
    return true;
  }
  std::vector<int32_t> words;
};

}  // namespace qeb43vm
