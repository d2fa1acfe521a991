// Bounded little-endian reader over the bytes of a compiled program body.
// Every read checks the remaining length first; a failed read leaves the
// position where it was and answers false, so a damaged file can never make a
// reader step past its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace qeb43vm {

class CProgramReader {
public:
  CProgramReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_size - m_pos; }
  bool AtEnd() const { return m_pos >= m_size; }

  bool ReadUInt32(uint32_t& out) {
    if (Remaining() < 4)
      return false;
    const uint8_t* p = m_data + m_pos;
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    m_pos += 4;
    return true;
  }
  bool ReadInt32(int32_t& out) {
    uint32_t u;
    if (!ReadUInt32(u))
      return false;
    out = static_cast<int32_t>(u);
    return true;
  }
  bool ReadFloat(float& out) {
    uint32_t u;
    if (!ReadUInt32(u))
      return false;
    std::memcpy(&out, &u, 4);
    return true;
  }
  // A zero-terminated string; false when no zero byte is left in the data.
  bool ReadString(std::string& out) {
    const void* zero = std::memchr(m_data + m_pos, 0, Remaining());
    if (!zero)
      return false;
    size_t length = static_cast<const uint8_t*>(zero) - (m_data + m_pos);
    out.assign(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += length + 1;
    return true;
  }
  // A pointer to the next n bytes, or null when fewer remain.
  const uint8_t* ReadBytes(size_t n) {
    if (Remaining() < n)
      return nullptr;
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }

private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace qeb43vm
