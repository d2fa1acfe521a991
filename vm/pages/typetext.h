// The word form of script type codes: "int", "ref float", "array<int>",
// "string?", "float&", "ref Point" ...  One list serves the type
// descriptor's text and the debugger's type texts; each reader says how it
// names a named type, how it reads the element type, whether it spells only
// the codes a variable can have, and what a code without a word reads as.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qeb43vm {

// The kind of a named type.
enum class ETypeNameKind : uint8_t { kStruct, kDelegate, kInterface, kEnum };

// The kind's own word: "struct", "delegate", "interface", "enum".
const char* TypeNameKindWord(ETypeNameKind kind);

struct STypeTextStyle {
  // The text of a code with no word.
  const char* unknown = "???";
  // True to spell only the codes a variable can have: void (0) and the
  // struct-named wrap target (100) then read as `unknown`.
  bool variableTypesOnly = false;
  // The name of a named type (struct, delegate, interface, enum).
  std::function<std::string(ETypeNameKind kind)> name;
  // The text of the element type of an array, wrap or option; the reader
  // gives its own text for a missing one.
  std::function<std::string()> element;
};

// The text of `code` in the given style.
std::string TypeCodeText(int32_t code, const STypeTextStyle& style);

}  // namespace qeb43vm
