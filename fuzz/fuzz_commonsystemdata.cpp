// The "CommonSystemData.sav" reader: any bytes load or fail without a crash
// and without sizing memory from an unchecked size; every property it keeps
// has a type of its own, and a store that loaded writes and loads again to
// the same properties, floats bit for bit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "scriptlibs/stores/commonsystemdata.h"

namespace {

bool Same(const commonsystemdata::SProperty& a, const commonsystemdata::SProperty& b) {
  if (a.type != b.type)
    return false;
  switch (a.type) {
    case commonsystemdata::kTypeInt:
      return a.intValue == b.intValue;
    case commonsystemdata::kTypeFloat:
      return std::memcmp(&a.floatValue, &b.floatValue, sizeof a.floatValue) == 0;
    case commonsystemdata::kTypeString:
      return a.stringValue == b.stringValue;
    case commonsystemdata::kTypeBool:
      return a.boolValue == b.boolValue;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  commonsystemdata::PropertyMap properties;
  const bool loaded = commonsystemdata::ReadPropertyFile(data, size, properties);
  std::vector<uint8_t> file;
  if (!commonsystemdata::WritePropertyFile(properties, file))
    std::abort();  // whatever was kept, also after a damaged record, can be saved
  if (!loaded)
    return 0;
  commonsystemdata::PropertyMap again;
  if (!commonsystemdata::ReadPropertyFile(file.data(), file.size(), again) || again.size() != properties.size())
    std::abort();
  for (const auto& [key, property] : properties) {
    const auto entry = again.find(key);
    if (entry == again.end() || !Same(property, entry->second))
      std::abort();
  }
  return 0;
}
