/*
 * Turns a kind into the text that declarations and signatures show; arrays gain "ref" only as
 * arguments.
 */
#include "vm/hll/hllrow.h"

#include <iterator>

namespace qeb43vm {

const char* HLLKindText(EHLLKind kind) {
  static const char* const kTexts[] = {"void",       "int",        "bool",         "float",
                                       "string",     "ref int",    "ref bool",     "ref float",
                                       "ref string", "array<int>", "array<float>", "array<string>"};
  const size_t at = size_t(kind);
  // Any value past the twelve names reads as the empty string.
  return at < std::size(kTexts) ? kTexts[at] : "";
}

const char* HLLArgumentKindText(EHLLKind kind) {
  switch (kind) {
    case EHLLKind::IntArray:
      return "ref array<int>";
    case EHLLKind::FloatArray:
      return "ref array<float>";
    case EHLLKind::StringArray:
      return "ref array<string>";
    default:
      return HLLKindText(kind);
  }
}

}  // namespace qeb43vm
