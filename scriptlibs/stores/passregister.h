// The "PassRegister" library: per register id, a persistent set of ints and
// a persistent set of texts, each register in a save file of its own that the
// script names.
//
// A register loads its file on its first use after it was named, and writes
// it after changes, at most once per kWriteInterval milliseconds of the main
// system's timer (the first change after the load included); changes inside
// that window stay in memory until a later write step or the teardown, which
// writes every loaded register whether it changed or not.  A register that
// never loaded is never written, so a file that could not be read stays as
// it is.
//
// File "PSR" (see scriptlibs/stores/storefile.h for the container): body =
//   number count n (int32), n numbers ascending (int32 each),
//   text count m (int32), m texts ascending (bytes and a zero byte each).
// A count whose top bit is set reads as 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "interfaces/isavedata.h"
#include "vm/hll/hlltable.h"

namespace passregister {

inline constexpr char kFileTag[] = "PSR";
inline constexpr int32_t kFileVersion = 0;
inline constexpr uint32_t kWriteInterval = 10000;

struct SRegisterSets {
  std::set<int32_t> numbers;
  std::set<std::string> texts;  // byte-wise order
};

// Reads a register file into `sets` (emptied first).  True for an empty
// file, a container without body and a whole body; false for a damaged
// file (the sets then hold what was read before the damage).
bool ReadRegisterFile(const uint8_t* data, size_t size, SRegisterSets& sets);
// The file of the sets; false when compression fails.
bool WriteRegisterFile(const SRegisterSets& sets, std::vector<uint8_t>& file);

class CRegister {
public:
  CRegister();
  // Writes the register when it is loaded, throttle or not.
  ~CRegister();
  CRegister(const CRegister&) = delete;
  CRegister& operator=(const CRegister&) = delete;

  // Later writes go to the new name; a loaded register stays loaded.
  void SetFileName(const std::string& name) { m_fileName = name; }
  // Loads the file on first use; false (with a notice where one is due)
  // when the register has no name or its file cannot be loaded.
  bool EnsureLoaded();
  // The write step: writes when loaded and changed and the throttle allows;
  // false only when writing was due and failed.
  bool Save();

  // The changing operations: ensure loaded, change, write step.
  bool Add(int32_t value);
  bool Add(const std::string& text);
  bool Remove(int32_t value);
  bool Remove(const std::string& text);
  bool Clear();
  bool Contains(int32_t value);
  bool Contains(const std::string& text);

  bool IsLoaded() const { return m_loaded; }
  bool IsDirty() const { return m_dirty; }

private:
  bool Load();
  bool Changed(bool changed);

  common::CInterfacePtr<ISaveData> m_saveData;
  std::string m_fileName;
  bool m_loaded = false;
  // Timer value of the load or of the last write attempt, when recorded
  // (a timer may well read 0 at the load).
  uint32_t m_lastWriteTime = 0;
  bool m_writeTimeRecorded = false;
  // A new register counts as changed; loading does not clear it.
  bool m_dirty = true;
  SRegisterSets m_sets;
};

// The register of an id, made on first use; null without a table.
CRegister* GetRegister(int32_t id);

// Replaces the register table by a new empty one (the old one is destroyed
// as below); true.
bool CreateComponent();
// Destroys every register, which writes each loaded one.
void DestroyRegisterTable();
inline void DestroyComponent() { DestroyRegisterTable(); }

TAZRE_HLL_LIBRARY_DECL(PassRegister);

}  // namespace passregister
