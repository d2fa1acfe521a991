// The save-data store as components reach it: whole files in the per-user
// save folder, by name relative to that folder.  The store itself (names it
// refuses, atomic writes) is the machine's save code, vm/save/savedata.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/interface.h"
#include "base/interfaceptr.h"

class ISaveData : public IInterface {
public:
  virtual bool Write(const std::string& fileName, const std::vector<uint8_t>& bytes) = 0;
  virtual bool Read(const std::string& fileName, std::vector<uint8_t>& bytes) = 0;
  // Read for files of a kind that holds at most maxBytes bytes: a bigger file
  // fails before it is read.
  virtual bool ReadAtMost(const std::string& fileName, std::vector<uint8_t>& bytes, uint32_t maxBytes) = 0;
  virtual bool Exists(const std::string& fileName) = 0;
  // True when no such file exists or it was deleted.
  virtual bool Delete(const std::string& fileName) = 0;
};

namespace savedata {

// A new store (one reference) into the pointer, releasing what it held.
// Defined with the store in vm/save.
void CreateSaveData(common::CInterfacePtr<ISaveData>& store);

}  // namespace savedata
