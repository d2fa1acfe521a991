/*
 * Answers the type-code questions of the parts numbers header by reading the kind table: a code is
 * a widget or a sprite when the table has that row, and names and codes map to each other through
 * the same table.
 */
#include "parts/core/partsnumber.h"

#include "parts/core/kindtable.h"

namespace partsengine {

bool IsWidgetType(int32_t code) { return PartsKinds().FindView(code) != nullptr; }

bool IsSpriteType(int32_t code) { return PartsKinds().FindSprite(code) != nullptr; }

bool IsViewType(int32_t code) { return code == kPartsTypeLowLevel || IsWidgetType(code); }

std::vector<std::string> MakePartsTypeNameList() {
  std::vector<std::string> names;
  const CPartsKindTable& kinds = PartsKinds();
  names.reserve(size_t(kinds.Count()));
  // The index is the code, since codes run from 0 up to the table's count.
  for (int32_t code = 0; code < kinds.Count(); ++code)
    names.push_back(kinds.GetName(code));
  return names;
}

std::string GetPartsTypeName(int32_t code) { return PartsKinds().GetName(code); }

int32_t FindPartsTypeCode(const std::string& name) { return PartsKinds().FindCode(name); }

}  // namespace partsengine
