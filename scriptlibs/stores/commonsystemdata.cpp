// Load (function 0): an absent file is success with the properties as they
// are; an unreadable or empty file is a failure with the read-failure notice;
// a damaged one fails quietly (see ReadPropertyFile for what it leaves).
// Save: a failure to write shows the save-failure notice; the old file stays
// whole (the save-data store replaces files atomically).
#include "scriptlibs/stores/commonsystemdata.h"

#include <memory>

#include "base/fileimage.h"
#include "base/istring.h"
#include "scriptlibs/stores/storefile.h"

namespace commonsystemdata {
namespace {

// A function-local static holds the store; CreateComponent and DestroyStore replace or free it
// through this reference.
std::unique_ptr<CStore>& Holder() {
  static std::unique_ptr<CStore> store;
  return store;
}

// Reads one record's type tag and then its value. An unknown tag or a short read answers false,
// and the caller then drops the whole record, so a type set here before a failed read never
// reaches the map.
bool ReadValue(fileimage::CFileImageAnalyser& reader, SProperty& property) {
  int32_t type = 0;
  if (!reader.ReadInt32(type))
    return false;
  switch (type) {
    case kTypeInt:
      property.type = kTypeInt;
      return reader.ReadInt32(property.intValue);
    case kTypeFloat:
      property.type = kTypeFloat;
      return reader.ReadFloat(property.floatValue);
    case kTypeString:
      property.type = kTypeString;
      return reader.ReadCString(property.stringValue);
    case kTypeBool: {
      int32_t value = 0;
      if (!reader.ReadInt32(value))
        return false;
      property.type = kTypeBool;
      property.boolValue = value != 0;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// ---- the file -------------------------------------------------------------------
bool ReadPropertyFile(const uint8_t* data, size_t size, PropertyMap& properties) {
  std::vector<uint8_t> body;
  // Anything but a body leaves the map untouched: kNoBody counts as success and any other result
  // as damage.
  const storefile::EUnpack unpacked = storefile::UnpackContainer(kFileTag, kFileVersion, data, size, body);
  if (unpacked != storefile::EUnpack::kBody)
    return unpacked == storefile::EUnpack::kNoBody;
  // The map is cleared only after the container checks out, so a bad header cannot wipe it;
  // properties the script set before loading are replaced by the file's.
  properties.clear();
  fileimage::CFileImageAnalyser reader(body.data(), body.size());
  int32_t count = 0;
  // A negative count skips the loop and leaves the map empty, as the header's rule for a set top
  // bit says.
  if (!reader.ReadInt32(count))
    return false;
  // Every record takes bytes of the body: the loop ends at the first short
  // read whatever the count claims.
  for (int32_t i = 0; i < count; ++i) {
    std::string key;
    SProperty property;
    if (!reader.ReadCString(key) || !ReadValue(reader, property))
      return false;
    // Assignment rather than insertion, so a key repeated in the file keeps its last record.
    properties[key] = std::move(property);
  }
  return true;
}

bool WritePropertyFile(const PropertyMap& properties, std::vector<uint8_t>& file) {
  fileimage::CFileImageMaker body;
  // Records follow in the map's key order: key, type tag, then a value whose layout the switch
  // picks by that tag.
  body.WriteInt32(int32_t(properties.size()));
  for (const auto& [key, property] : properties) {
    body.WriteCString(key);
    body.WriteInt32(property.type);
    switch (property.type) {
      case kTypeInt:
        body.WriteInt32(property.intValue);
        break;
      case kTypeFloat:
        body.WriteFloat(property.floatValue);
        break;
      case kTypeString:
        body.WriteCString(property.stringValue);
        break;
      case kTypeBool:
        body.WriteInt32(property.boolValue ? 1 : 0);
        break;
    }
  }
  return storefile::PackContainer(kFileTag, kFileVersion, body.GetBytes(), file);
}

// ---- the store ------------------------------------------------------------------
CStore::CStore() { savedata::CreateSaveData(m_saveData); }

bool CStore::LoadFromFile() {
  // An absent file counts as a load, so a later SaveToFile writes the store without merging under
  // it.
  if (!m_saveData->Exists(kFileName)) {
    m_loaded = true;
    return true;
  }
  std::vector<uint8_t> file;
  if (!m_saveData->Read(kFileName, file) || file.empty())
    return storefile::ReportReadFailure(kFileName);
  // A damaged file leaves m_loaded false, so the first save merges under the file again and keeps
  // a damaged copy; m_properties meanwhile holds the records read before the damage.
  if (!ReadPropertyFile(file.data(), file.size(), m_properties))
    return false;
  m_loaded = true;
  return true;
}

bool CStore::MergeUnderTheFile() {
  if (!m_saveData->Exists(kFileName))
    return true;
  std::vector<uint8_t> file;
  if (!m_saveData->Read(kFileName, file))
    return false;  // neither read nor kept: it is not replaced either
  // An empty file holds nothing to keep.
  PropertyMap merged;
  // A file that reads badly is copied to kDamagedFileName before anything replaces it, and the
  // merge is given up only when that copy fails too. A partial read still contributes the records
  // read before the damage.
  if (!file.empty() && !ReadPropertyFile(file.data(), file.size(), merged) &&
      !m_saveData->Write(kDamagedFileName, file))
    return false;
  // Script-set values go on top, so a key found in both keeps the script's value even when its
  // type differs from the file's.
  for (const auto& [key, value] : m_properties)
    merged[key] = value;
  m_properties = std::move(merged);
  return true;
}

bool CStore::SaveToFile() {
  // An untouched store that was never loaded writes nothing and leaves the player's file as it is.
  if (m_properties.empty() && !m_loaded)
    return true;
  // A store the script set without loading it goes on top of the file, so
  // the player keeps every property the script did not set.
  if (!m_loaded) {
    if (!MergeUnderTheFile())
      return storefile::ReportSaveFailure(kFileName);
    // Set after the merge so the file is folded in only once; later saves write the store as it
    // stands.
    m_loaded = true;
  }
  std::vector<uint8_t> file;
  // A compression failure returns false without the save-failure notice.
  if (!WritePropertyFile(m_properties, file))
    return false;
  if (!m_saveData->Write(kFileName, file))
    return storefile::ReportSaveFailure(kFileName);
  return true;
}

bool CStore::Set(const std::string& key, const SProperty& value) {
  // try_emplace inserts only a new key. An existing key is overwritten only by a value of its own
  // type: SetInt on "a" followed by SetFloat on "a" answers false and keeps the int.
  const auto [entry, inserted] = m_properties.try_emplace(key, value);
  if (inserted)
    return true;
  if (entry->second.type != value.type)
    return false;
  entry->second = value;
  return true;
}

const SProperty* CStore::Find(const std::string& key, EType type) const {
  const auto entry = m_properties.find(key);
  return entry != m_properties.end() && entry->second.type == type ? &entry->second : nullptr;
}

CStore* GetStore() { return Holder().get(); }

bool CreateComponent() {
  Holder() = std::make_unique<CStore>();
  return true;
}

void DestroyStore() { Holder().reset(); }

bool SaveToFile() {
  CStore* store = GetStore();
  return store == nullptr || store->SaveToFile();
}

// ---- the library -----------------------------------------------------------------
namespace {

using qeb43vm::ArgAt;
using qeb43vm::CHLLValue;
using qeb43vm::HLLArgs;

CHLLValue Bool(bool value) { return CHLLValue::ConstructBool(value); }

CHLLValue Load(HLLArgs) {
  CStore* store = GetStore();
  // False both without a store and when the load fails.
  return Bool(store && store->LoadFromFile());
}

CHLLValue SetProperty(HLLArgs args, const SProperty& value) {
  CStore* store = GetStore();
  // Argument 0 is the key; the callers read the value from argument 1.
  return Bool(store && store->Set(ArgAt(args, 0).GetString(), value));
}

CHLLValue SetInt(HLLArgs args) {
  SProperty value;
  value.type = kTypeInt;
  value.intValue = ArgAt(args, 1).GetInt();
  return SetProperty(args, value);
}

CHLLValue SetFloat(HLLArgs args) {
  SProperty value;
  value.type = kTypeFloat;
  value.floatValue = ArgAt(args, 1).GetFloat();
  return SetProperty(args, value);
}

CHLLValue SetString(HLLArgs args) {
  SProperty value;
  value.type = kTypeString;
  value.stringValue = ArgAt(args, 1).GetString();
  return SetProperty(args, value);
}

CHLLValue SetBool(HLLArgs args) {
  SProperty value;
  value.type = kTypeBool;
  value.boolValue = ArgAt(args, 1).GetBool();
  return SetProperty(args, value);
}

// The property of the key's type, or null; the reference is written only
// when there is one.
const SProperty* Found(HLLArgs args, EType type) {
  const CStore* store = GetStore();
  return store ? store->Find(ArgAt(args, 0).GetString(), type) : nullptr;
}

CHLLValue GetInt(HLLArgs args) {
  const SProperty* property = Found(args, kTypeInt);
  // The reference is fetched even when no property is found. A missing property or a non-reference
  // argument answers false and leaves the variable as it was.
  int32_t* out = ArgAt(args, 1).GetRefIntPtr();
  if (!property || !out)
    return Bool(false);
  *out = property->intValue;
  return Bool(true);
}

CHLLValue GetFloat(HLLArgs args) {
  const SProperty* property = Found(args, kTypeFloat);
  float* out = ArgAt(args, 1).GetRefFloatPtr();
  if (!property || !out)
    return Bool(false);
  *out = property->floatValue;
  return Bool(true);
}

CHLLValue GetString(HLLArgs args) {
  const SProperty* property = Found(args, kTypeString);
  IString* out = ArgAt(args, 1).GetStringPage();
  if (!property || !out)
    return Bool(false);
  out->Set(property->stringValue.c_str());
  return Bool(true);
}

CHLLValue GetBool(HLLArgs args) {
  const SProperty* property = Found(args, kTypeBool);
  int32_t* out = ArgAt(args, 1).GetRefBoolPtr();
  if (!property || !out)
    return Bool(false);
  *out = property->boolValue ? 1 : 0;
  return Bool(true);
}

constexpr qeb43vm::SHLLRow kRows[] = {
    {"Load", Load},           {"SetInt", SetInt},       {"SetFloat", SetFloat},
    {"SetString", SetString}, {"SetBool", SetBool},     {"GetInt", GetInt},
    {"GetFloat", GetFloat},   {"GetString", GetString}, {"GetBool", GetBool},
};

}  // namespace

TAZRE_HLL_LIBRARY(CommonSystemData, kRows)

}  // namespace commonsystemdata
