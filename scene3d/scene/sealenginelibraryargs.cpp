/*
 * Gives each kind its declaration text by using the kind's value as an index into one table;
 * results differ only for the string array, which drops the "ref".
 */
#include "scene3d/scene/sealenginelibraryargs.h"

#include <iterator>

namespace sealengine {

const char* SealArgumentKindText(ESealKind kind) {
  // Entries 5 and 6, the scene and instance numbers, read as int.
  static const char* const kSealArgumentTexts[] = {
      "void",      "int",        "bool",           "float",          "string",
      "int",       "int",        "ref int",        "ref bool",       "ref float",
      "ref string", "ref array<int>", "ref array<float>", "ref array<string>"};
  const size_t at = size_t(kind);
  return at < std::size(kSealArgumentTexts) ? kSealArgumentTexts[at] : "";
}

const char* SealResultKindText(ESealKind kind) {
  return kind == ESealKind::StringArray ? "array<string>" : SealArgumentKindText(kind);
}

}  // namespace sealengine
