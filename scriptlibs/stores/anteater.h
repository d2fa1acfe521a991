// The "AnteaterADVLogList" library: the message backlog.  Texts shown by the
// script are recorded in entries, each with its lines and name/value pairs;
// at most kCapacity entries are kept, the oldest dropped first.
//
// Invariants: the list is never empty (its last entry is the one being
// filled) and every entry has at least one line.  The line count of an entry
// leaves out a last line that is empty; an entry is empty when that count
// is 0.
//
// The backlog has no file: the script saves it into an int array of its own
// save data (four bytes per element, low byte first) and restores it:
//   "ADL" and a zero byte, version (int32, 1), entry count (int32), then per
//   entry: line count (int32), the lines (bytes and a zero byte each), pair
//   count (int32), per pair key and value (bytes and a zero byte each); then
//   the enabled flag (one byte, 1 or 0), the current key (bytes and a zero
//   byte), and zero bytes up to a multiple of four.
// A stored count whose top bit is set reads as 0; a stored entry without
// lines is read as one empty line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "vm/hll/hlltable.h"

namespace anteater {

inline constexpr char kFormTag[] = "ADL";
inline constexpr int32_t kFormVersion = 1;
inline constexpr size_t kCapacity = 1000;

struct SLogEntry {
  std::vector<std::string> lines{std::string()};
  std::vector<std::string> keys;
  std::vector<std::string> values;  // as many as keys

  int32_t LineCount() const;
};

class CLogList {
public:
  CLogList() { Reset(); }

  // One new entry, enabled; the current key stays.
  void Reset();
  void AddText(const std::string& text, const std::string& key);
  void NewLine();
  void Commit();
  void AddPair(const std::string& key, const std::string& value);
  void SetEnabled(bool enabled) { m_enabled = enabled; }
  bool IsEnabled() const { return m_enabled; }

  // The entry count, leaving out an empty last entry.
  int32_t GetCount() const;
  // Null for an index outside the list.
  const SLogEntry* Entry(int32_t index) const;
  const std::deque<SLogEntry>& Entries() const { return m_entries; }
  const std::string& CurrentKey() const { return m_currentKey; }

  // The saved form (a multiple of four bytes).
  std::vector<uint8_t> SaveToBytes() const;
  // False for a wrong header or an entry count that is not there (the list
  // unchanged) and for a form that ends early (the list reset and holding
  // what was read before).
  bool LoadFromBytes(const uint8_t* data, size_t size);

private:
  std::deque<SLogEntry> m_entries;
  bool m_enabled = true;
  std::string m_currentKey;
};

// Null before CreateComponent and after DestroyLogList.
CLogList* GetLogList();
// Replaces the list by a new one (nothing is written anywhere); true.
bool CreateComponent();
void DestroyLogList();
inline void DestroyComponent() { DestroyLogList(); }

TAZRE_HLL_LIBRARY_DECL(AnteaterADVLogList);

}  // namespace anteater
