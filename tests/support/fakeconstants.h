// The script's named constants as the debug information answers them, for
// the EX text tests and fuzz targets.
#pragma once

#include <map>
#include <string>

#include "interfaces/idebugfile.h"

namespace testsupport {

// Only the named constants are answered; everything else is empty.
class CFakeConstants final : public IDebugFile {
public:
  // Each map answers one kind of constant by name, and a test fills it directly. A name may sit in
  // several maps at once, because each kind is looked up on its own.
  std::map<std::string, int32_t> ints;
  std::map<std::string, float> floats;
  std::map<std::string, std::string> strings;
  std::map<std::string, bool> bools;

  // Reports itself loaded so callers go on to ask for constants. Every line, struct, function,
  // source-file and variable query below answers empty, zero or null.
  bool IsLoaded() override { return true; }
  bool FindLineByAddress(int32_t&, int32_t&, uint32_t) override { return false; }
  bool GetAddressOfLine(int32_t, int32_t, uint32_t&) override { return false; }
  int32_t GetStructCount() override { return 0; }
  IDebugFileStruct* GetStruct(int32_t) override { return nullptr; }
  int32_t GetFunctionCount() override { return 0; }
  IDebugFileFunction* FindFunction(const char*) override { return nullptr; }
  IDebugFileFunction* GetFunction(int32_t) override { return nullptr; }
  int32_t GetSourceFileCount() override { return 0; }
  const char* GetSourceFileName(int32_t) override { return nullptr; }
  IMemory* GetSourceText(int32_t) override { return nullptr; }
  int32_t GetVarSourceCount(int32_t) override { return 0; }
  IDebugFileVarSource* GetVarSource(int32_t, int32_t) override { return nullptr; }
  bool HasIntConstant(const char* name) override { return ints.count(name) > 0; }
  // Checking first keeps operator[] from inserting a missing name. A missing integer reads as 0,
  // so only HasIntConstant tells 0 apart from absent.
  int32_t GetIntConstant(const char* name) override { return HasIntConstant(name) ? ints[name] : 0; }
  bool HasFloatConstant(const char* name) override { return floats.count(name) > 0; }
  float GetFloatConstant(const char* name) override { return HasFloatConstant(name) ? floats[name] : 0.0f; }
  bool HasStringConstant(const char* name) override { return strings.count(name) > 0; }
  // The pointer comes from the string stored in the map and stays usable until that entry is
  // changed or erased.
  const char* GetStringConstant(const char* name) override {
    return HasStringConstant(name) ? strings[name].c_str() : nullptr;
  }
  bool HasBoolConstant(const char* name) override { return bools.count(name) > 0; }
  // Short-circuits, so an absent name gives false without touching the map.
  bool GetBoolConstant(const char* name) override { return HasBoolConstant(name) && bools[name]; }
};

}  // namespace testsupport
