/*
 * Turns a script kind into its declaration text by using the kind's value as an index into twelve
 * texts; a value past the table gives an empty string.
 */
#include "parts/scriptlib/scriptargs.h"

#include <iterator>

namespace partsengine {

const char* ScriptKindText(EScriptKind kind) {
  static const char* const kTexts[] = {"void",       "int",        "bool",         "float",
                                       "string",     "ref int",    "ref bool",     "ref float",
                                       "ref string", "array<int>", "array<float>", "array<string>"};
  return kind < std::size(kTexts) ? kTexts[kind] : "";
}

}  // namespace partsengine
