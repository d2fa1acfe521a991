// The "CommonSystemData" store: typed properties (int, float, string, bool)
// by text key, shared by every save slot of a game, kept in the file
// "CommonSystemData.sav" of the save folder.
//
// The script loads the file when it chooses to; the main window writes the
// store before every engine restart and when it closes (SaveToFile).  A key
// keeps the type it was first given.  Every property in the store has one of
// the four types: a record of a damaged file is never entered half-read.
//
// A store that holds nothing and was never loaded from its file writes
// nothing, so a player's file is not replaced by an empty one because the
// script did not load it (or could not) before the window closed.  A store
// the script set without loading it reads the file before its first write
// and puts what the script set on top: nothing the player had is lost.  A
// damaged file is kept beside as "CommonSystemData.sav.damaged" (with the
// records read before the damage taken over); one that cannot be read at
// all is not replaced.
//
// File "CSD" (see scriptlibs/stores/storefile.h for the container): body =
//   property count (int32; 0 or top bit set: none), then per property
//   key (bytes and a zero byte), type (int32, EType), value: int32 for int
//   and bool (any non-zero reads as true), the float's 4 bytes, or the
//   text's bytes and a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interfaces/isavedata.h"
#include "vm/hll/hlltable.h"

namespace commonsystemdata {

inline constexpr char kFileTag[] = "CSD";
inline constexpr int32_t kFileVersion = 0;
inline constexpr char kFileName[] = "CommonSystemData.sav";
inline constexpr char kDamagedFileName[] = "CommonSystemData.sav.damaged";

enum EType : int32_t { kTypeInt = 1, kTypeFloat = 2, kTypeString = 3, kTypeBool = 4 };

struct SProperty {
  EType type = kTypeInt;
  int32_t intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
  bool boolValue = false;
};
using PropertyMap = std::map<std::string, SProperty>;  // byte-wise keys

// Reads a file's bytes into `properties`.  Absent body: true, unchanged.
// A damaged header or stream: false, unchanged.  Otherwise the properties
// are emptied and the records read into them; a damaged record answers false
// and leaves the records before it (a later record of a key replaces an
// earlier one).
bool ReadPropertyFile(const uint8_t* data, size_t size, PropertyMap& properties);
// The file of the properties; false when compression fails.
bool WritePropertyFile(const PropertyMap& properties, std::vector<uint8_t>& file);

class CStore {
public:
  CStore();

  // Function 0 of the library (see commonsystemdata.cpp for the results).
  bool LoadFromFile();
  bool SaveToFile();

  // False when the key exists with another type.
  bool Set(const std::string& key, const SProperty& value);
  // The property of the key when it has the type; null otherwise.
  const SProperty* Find(const std::string& key, EType type) const;

  const PropertyMap& Properties() const { return m_properties; }

private:
  // Takes the file's properties under the ones set; false when the file is
  // there but can neither be read nor kept.
  bool MergeUnderTheFile();

  common::CInterfacePtr<ISaveData> m_saveData;
  PropertyMap m_properties;
  bool m_loaded = false;  // a load succeeded (an absent file included)
};

// Null before CreateComponent and after DestroyStore.
CStore* GetStore();
// Replaces the store by a new empty one without writing the old; true.
bool CreateComponent();
// Frees the store without writing it.
void DestroyStore();
inline void DestroyComponent() { DestroyStore(); }
// Writes the store (the main window's call); true without a store.
bool SaveToFile();

TAZRE_HLL_LIBRARY_DECL(CommonSystemData);

}  // namespace commonsystemdata
