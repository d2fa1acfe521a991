// Calls of script-library functions that plug-in modules export.  The
// convention (64-bit argument words, result by declared type) is written
// down for module authors in system/pluginabi.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeb43vm {

class CHLLArg;
struct SHLLFunction;

class CCallDLL {
public:
  static constexpr int32_t kMaxArgs = 26;

  // Calls `procedure` with the first `count` words and returns its result by
  // the return type code: 0 for void, the integer or pointer result for int,
  // bool and string, the float's bits (low half) for float.  A return type
  // other than void, int, float, string and bool, or more than 26 words, is
  // shown to the user and gives 0 without a call.
  static uint64_t DynaCall(int32_t count, void* procedure, const uint64_t* words, int32_t returnType);
};

// The module call of the library-call instruction: turns the argument
// records into words by the function's declared parameter types and calls
// the bound export.  When a parameter type has no word form, nothing is
// called, `refusedType` receives the type's text form and the result is
// false.
bool CallModuleFunction(const SHLLFunction& function, const std::vector<CHLLArg>& arguments, uint64_t& result,
                        std::string& refusedType);

}  // namespace qeb43vm
