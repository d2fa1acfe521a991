#include "parts/core/partsnumber.h"

#include "parts/core/kindtable.h"

namespace partsengine {

bool IsWidgetType(int32_t code) { return PartsKinds().FindView(code) != nullptr; }

bool IsSpriteType(int32_t code) { return PartsKinds().FindSprite(code) != nullptr; }

std::vector<std::string> MakePartsTypeNameList() {
  std::vector<std::string> names;
  names.reserve(size_t(kPartsTypeCount));
  for (int32_t code = 0; code < kPartsTypeCount; ++code)
    names.push_back(PartsKinds().GetName(code));
  return names;
}

std::string GetPartsTypeName(int32_t code) { return PartsKinds().GetName(code); }

int32_t FindPartsTypeCode(const std::string& name) { return PartsKinds().FindCode(name); }

}  // namespace partsengine
