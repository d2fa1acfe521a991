// Which debug plug-ins were open at the end of the last run:
// "ShowQVSetting.sav" in the save folder, little-endian:
//   0  "SQV" and a zero byte     8  count N
//   4  version, 1               12  N slot indices
// The file is outside input: a wrong tag or version, or a file that ends
// early, is refused without a message (the indices read before the fault
// are kept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/interfaceptr.h"
#include "interfaces/isavedata.h"

namespace debugplugin {

inline constexpr char kOpenStateFileName[] = "ShowQVSetting.sav";
inline constexpr char kOpenStateTag[] = "SQV";
inline constexpr int32_t kOpenStateVersion = 1;

std::vector<uint8_t> WriteOpenStateFile(const std::vector<int32_t>& open);
// Appends the indices to `open`; false for a file that is not one.
bool ReadOpenStateFile(const uint8_t* data, size_t size, std::vector<int32_t>& open);

class CDebugPluginSettings {
public:
  explicit CDebugPluginSettings(common::CInterfacePtr<ISaveData> store) : m_store(std::move(store)) {}

  // Empties the list, then reads the file; true without a file.  A file
  // that cannot be read, or is empty, is reported.
  bool Load();
  // Writes the list; a failed write is reported.
  bool Save();

  std::vector<int32_t> GetOpenList() const { return m_open; }
  void SetOpenList(std::vector<int32_t> open) { m_open = std::move(open); }

private:
  common::CInterfacePtr<ISaveData> m_store;
  std::vector<int32_t> m_open;
};

}  // namespace debugplugin
