// Helpers every dispatcher uses to read its argument vector safely.
//
// The argument vector comes from the program's declaration of the library,
// which the engine does not control: a program may declare fewer arguments
// than the engine's function reads.  ArgAt answers an empty record for any
// index beyond the vector, and every accessor of an empty record reads 0,
// 0.0, false, "" or null, so a short declaration reads as missing arguments
// instead of reaching past the vector.
#pragma once

#include <cstddef>
#include <vector>

#include "vm/pages/hllvalue.h"

namespace qeb43vm {

const CHLLArg& EmptyHLLArg();

inline const CHLLArg& ArgAt(const std::vector<CHLLArg>* args, size_t index) {
  return args && index < args->size() ? (*args)[index] : EmptyHLLArg();
}

// Fills the result record and returns it, as a dispatcher returns.
inline CHLLValue* SetResult(CHLLValue* result, CHLLValue value) {
  *result = std::move(value);
  return result;
}

}  // namespace qeb43vm
