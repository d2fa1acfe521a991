// Writes ".afa" archives of version 2 or 3 for tests, fuzz seeds and
// benchmarks, with the reader's own format constants.
//
//   afawriter::CAFAWriter w(3);
//   w.Add("ev001.qnt", "bytes").Add("bg\\room.png", other);
//   w.WriteFile(folder.HostPath() + "/codeCG.afa");
//
// Entries are stored in the order added, their data one after another
// behind the table.  Names are written as given (Shift-JIS bytes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace afawriter {

using Bytes = std::vector<uint8_t>;

class CAFAWriter {
public:
  // version 2 or 3.
  explicit CAFAWriter(int version = 2) : m_version(version) {}

  CAFAWriter& Add(const std::string& name, const Bytes& data, uint32_t a = 0, uint32_t b = 0);
  CAFAWriter& Add(const std::string& name, std::string_view data) { return Add(name, Bytes(data.begin(), data.end())); }
  CAFAWriter& SetFlag(bool flag) {
    m_flag = flag;
    return *this;
  }
  // Damage: the table claims this many entries, whatever it holds.
  CAFAWriter& SetClaimedEntryCount(uint32_t count) {
    m_claimedCount = count;
    m_claimCount = true;
    return *this;
  }

  // Damage: the unpacked table goes on with this many zero bytes after its
  // entries (counted in its unpacked length): a small stream that inflates
  // to far more than its entries need.  The stream is made without ever
  // holding the zeros.
  CAFAWriter& SetTablePadding(uint64_t zeroBytes) {
    m_padding = zeroBytes;
    return *this;
  }

  // Damage: the unpacked length claims this many bytes more than the stream
  // holds (a table written short).
  CAFAWriter& SetDeclaredSurplus(uint32_t bytes) {
    m_surplus = bytes;
    return *this;
  }

  int GetVersion() const { return m_version; }
  Bytes Build() const;
  // Writes the archive to a host path (UTF-8, "/" separators).
  bool WriteFile(const std::string& hostPath) const;

private:
  struct SEntry {
    std::string name;
    Bytes data;
    uint32_t a = 0;
    uint32_t b = 0;
  };

  Bytes BuildVersion2() const;
  Bytes BuildVersion3() const;
  uint32_t EntryCount() const { return m_claimCount ? m_claimedCount : static_cast<uint32_t>(m_entries.size()); }
  void AppendData(Bytes& out) const;

  int m_version;
  bool m_flag = true;
  bool m_claimCount = false;
  uint32_t m_claimedCount = 0;
  uint64_t m_padding = 0;
  uint32_t m_surplus = 0;
  std::vector<SEntry> m_entries;
};

}  // namespace afawriter
