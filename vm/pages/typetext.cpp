// The word list of script type codes.
#include "vm/pages/typetext.h"

namespace qeb43vm {

namespace {

// What sits between a row's two words.
enum class EPart : uint8_t { kNothing, kName, kElement };

// A row spells a code as before, then the named type's name, the element's text or nothing, then
// after.
struct SWordRow {
  int32_t code;
  const char* before;
  EPart part;
  const char* after;
  ETypeNameKind kind;  // of a kName row
  bool variable;       // a code a variable can have
};

// A code missing from this list reads as the style's unknown text.
constexpr SWordRow kWordRows[] = {
    {0, "void", EPart::kNothing, "", ETypeNameKind::kStruct, false},
    {10, "int", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {11, "float", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {12, "string", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {13, "", EPart::kName, "", ETypeNameKind::kStruct, true},
    {18, "ref int", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {19, "ref float", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {20, "ref string", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {21, "ref ", EPart::kName, "", ETypeNameKind::kStruct, true},
    {47, "bool", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {51, "ref bool", EPart::kNothing, "", ETypeNameKind::kStruct, true},
    {63, "", EPart::kName, "", ETypeNameKind::kDelegate, true},
    {67, "ref ", EPart::kName, "", ETypeNameKind::kDelegate, true},
    {79, "array<", EPart::kElement, ">", ETypeNameKind::kStruct, true},
    {80, "ref array<", EPart::kElement, ">", ETypeNameKind::kStruct, true},
    {82, "", EPart::kElement, "&", ETypeNameKind::kStruct, true},
    {86, "", EPart::kElement, "?", ETypeNameKind::kStruct, true},
    {87, "ref ", EPart::kElement, "?", ETypeNameKind::kStruct, true},
    {89, "ref ", EPart::kName, "", ETypeNameKind::kInterface, true},
    {92, "", EPart::kName, "", ETypeNameKind::kEnum, true},
    {93, "ref ", EPart::kName, "", ETypeNameKind::kEnum, true},
    {100, "", EPart::kName, "", ETypeNameKind::kStruct, false},
};

}  // namespace

const char* TypeNameKindWord(ETypeNameKind kind) {
  switch (kind) {
    case ETypeNameKind::kStruct:
      return "struct";
    case ETypeNameKind::kDelegate:
      return "delegate";
    case ETypeNameKind::kInterface:
      return "interface";
    case ETypeNameKind::kEnum:
      return "enum";
  }
  // Reached only for a value outside the four enumerators.
  return "";
}

std::string TypeCodeText(int32_t code, const STypeTextStyle& style) {
  for (const SWordRow& row : kWordRows) {
    if (row.code != code)
      continue;
    // A row that is not a variable code ends the search, so under this style void and code 100
    // fall back to unknown.
    if (style.variableTypesOnly && !row.variable)
      break;
    switch (row.part) {
      case EPart::kNothing:
        return row.before;
      case EPart::kName:
        // Code 21 with a struct named Point gives "ref Point". The callback receives the row's
        // kind so it can choose its table.
        return row.before + style.name(row.kind) + row.after;
      case EPart::kElement:
        // With element text "int", code 86 gives "int?" and code 82 gives "int&".
        return row.before + style.element() + row.after;
    }
  }
  return style.unknown;
}

}  // namespace qeb43vm
