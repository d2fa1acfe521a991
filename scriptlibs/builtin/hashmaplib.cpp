// Handles, values and counts are read with the int conversion, keys with the
// text conversion.  A handle that is not live makes every function a no-op
// with its neutral answer; the library shows no messages.
#include "scriptlibs/builtin/hashmaplib.h"

#include <string>
#include <vector>

#include "scriptlibs/builtin/hashmapstore.h"
#include "vm/pages/vminterfaces.h"

namespace hashmap {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

namespace {

// Argument 0 is the handle; the store gives null for any handle that is not live, and every
// function below tests for that null.
CHashMapStore::Map* MapOf(HLLArgs args) { return GetHashMapStore().Find(ArgAt(args, 0).GetInt()); }
std::string KeyOf(HLLArgs args) { return ArgAt(args, 1).GetString(); }

// An int array can hold the saved words; others are refused.
bool IsIntArray(qeb43vm::IVMArray* array) {
  // A null array reads as kTypeNone and is refused; enum arrays are accepted as well as int
  // arrays.
  const int32_t code = array ? array->GetElementTypeCode() : qeb43vm::kTypeNone;
  return code == qeb43vm::kTypeInt || code == qeb43vm::kTypeEnum;
}

// Passes on the store's handle, which is -1 when the slot list is full.
CHLLValue Create(HLLArgs) { return CHLLValue::ConstructInt(GetHashMapStore().Create()); }

CHLLValue Delete(HLLArgs args) {
  GetHashMapStore().Delete(ArgAt(args, 0).GetInt());
  return CHLLValue::ConstructVoid();
}

CHLLValue Clear(HLLArgs args) {
  if (CHashMapStore::Map* map = MapOf(args))
    map->clear();
  return CHLLValue::ConstructVoid();
}

CHLLValue Set(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  if (map)
    (*map)[KeyOf(args)] = ArgAt(args, 2).GetInt();
  // The answer reports only whether the handle was live.
  return CHLLValue::ConstructBool(map != nullptr);
}

CHLLValue Erase(HLLArgs args) {
  if (CHashMapStore::Map* map = MapOf(args))
    map->erase(KeyOf(args));
  return CHLLValue::ConstructVoid();
}

CHLLValue Numof(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  return CHLLValue::ConstructInt(map ? int32_t(map->size()) : 0);
}

CHLLValue Empty(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  // For a handle that is not live, Empty answers false and NotEmpty answers true.
  return CHLLValue::ConstructBool(map && map->empty());
}

CHLLValue NotEmpty(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  return CHLLValue::ConstructBool(!(map && map->empty()));
}

CHLLValue Exist(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  return CHLLValue::ConstructBool(map && map->count(KeyOf(args)) != 0);
}

CHLLValue Get(HLLArgs args) {
  CHashMapStore::Map* map = MapOf(args);
  if (!map)
    return CHLLValue::ConstructBool(false);
  const auto entry = map->find(KeyOf(args));
  if (entry == map->end())
    return CHLLValue::ConstructBool(false);
  // A missing key or dead handle answers false and leaves the reference untouched; when the key is
  // found but the reference leads nowhere, nothing is written and the answer is still true.
  if (int32_t* out = ArgAt(args, 2).GetRefIntPtr())
    *out = entry->second;
  return CHLLValue::ConstructBool(true);
}

CHLLValue GetKeys(HLLArgs args) {
  std::vector<std::string> keys;
  if (CHashMapStore::Map* map = MapOf(args)) {
    // Keys and values follow the map's one iteration order, so GetKeys and GetValues line up index
    // by index while the map is unchanged.
    for (const auto& entry : *map)
      keys.push_back(entry.first);
  }
  return CHLLValue::ConstructStringArray(keys);
}

CHLLValue GetValues(HLLArgs args) {
  std::vector<int32_t> values;
  if (CHashMapStore::Map* map = MapOf(args)) {
    for (const auto& entry : *map)
      values.push_back(entry.second);
  }
  return CHLLValue::ConstructIntArray(values);
}

CHLLValue Save(HLLArgs args) {
  qeb43vm::IVMArray* array = ArgAt(args, 0).GetArrayPage();
  std::vector<int32_t> words;
  // The array is sized to the word count before filling; if one SetInt fails partway, the answer
  // is false and the array keeps the words already set.
  if (!IsIntArray(array) || !GetHashMapStore().SaveWords(words) || !array->Alloc(int32_t(words.size())))
    return CHLLValue::ConstructBool(false);
  for (size_t i = 0; i < words.size(); ++i) {
    if (!array->SetInt(int32_t(i), words[i]))
      return CHLLValue::ConstructBool(false);
  }
  return CHLLValue::ConstructBool(true);
}

CHLLValue Load(HLLArgs args) {
  CHashMapStore& store = GetHashMapStore();
  // The store is emptied before the array is checked, so a refused or damaged array leaves no maps
  // at all.
  store.Reset();
  qeb43vm::IVMArray* array = ArgAt(args, 0).GetArrayPage();
  if (!IsIntArray(array))
    return CHLLValue::ConstructBool(false);
  std::vector<int32_t> words(size_t(array->Numof()), 0);
  for (size_t i = 0; i < words.size(); ++i) {
    // An element with no pointer reads as word 0.
    if (const int32_t* word = array->GetIntPointer(int32_t(i)))
      words[i] = *word;
  }
  return CHLLValue::ConstructBool(store.LoadWords(words.data(), words.size()));
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"Create", Create},   {"Delete", Delete},       {"Clear", Clear},       {"Set", Set},     {"Erase", Erase},
    {"Numof", Numof},     {"Empty", Empty},         {"NotEmpty", NotEmpty}, {"Exist", Exist}, {"Get", Get},
    {"GetKeys", GetKeys}, {"GetValues", GetValues}, {"Save", Save},         {"Load", Load},
};

}  // namespace

CHashMapStore& GetHashMapStore() {
  static CHashMapStore store;
  return store;
}

bool ResetHashMapStore() {
  GetHashMapStore().Reset();
  return true;
}

TAZRE_HLL_LIBRARY(HashMap, kRows)

}  // namespace hashmap
