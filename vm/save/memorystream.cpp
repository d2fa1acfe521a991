/*
 * Reads and writes little-endian integers, zero-terminated strings and raw bytes at the buffer's
 * own position, and moves whole save-folder files in and out through savedata. Reads first compare
 * against Remaining and move the position only after they succeed. Writes all go through WriteAt,
 * which grows the buffer with kWriteSlack spare bytes. CRecycleMemoryWrapper lends a borrowed
 * CFastMemory out through IMemory and zero-fills any bytes that Resize adds.
 */
#include "vm/save/memorystream.h"

#include <cstring>
#include <vector>

#include "vm/save/savedata.h"

namespace memory {

bool CMemoryStream::SetPosition(int32_t offset) {
  // The size itself is refused, so on an empty buffer even offset 0 fails; with a size of 10,
  // offsets 0 to 9 are accepted.
  if (offset < 0 || offset >= int32_t(Size()))
    return false;
  MoveTo(offset);
  return true;
}

int32_t CMemoryStream::Remaining() const {
  // A position at or past the size gives 0, so every read fails there instead of working with a
  // negative count.
  if (GetPosition() < 0 || GetPosition() >= int32_t(Size()))
    return 0;
  return int32_t(Size()) - GetPosition();
}

bool CMemoryStream::ReadBytes(void* destination, int32_t count) {
  if (count == 0)
    return true;
  // A negative count comes only from damaged data: refuse it.
  if (count < 0 || Remaining() < count)
    return false;
  std::memcpy(destination, Data() + GetPosition(), size_t(count));
  MoveTo(GetPosition() + count);
  return true;
}

bool CMemoryStream::ReadInt(int32_t& value) {
  if (Remaining() < 4)
    return false;
  const uint8_t* p = Data() + GetPosition();
  // The first byte is the lowest: bytes 01 02 00 00 give 0x0201 = 513.
  value = int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  MoveTo(GetPosition() + 4);
  return true;
}

bool CMemoryStream::ReadString(std::string& value) {
  const int32_t remaining = Remaining();
  if (remaining <= 0)
    return false;
  const uint8_t* start = Data() + GetPosition();
  // The string ends at the first zero byte among the remaining bytes; when there is none, nothing
  // is consumed.
  const void* zero = std::memchr(start, 0, size_t(remaining));
  if (!zero)
    return false;
  const int32_t length = int32_t(static_cast<const uint8_t*>(zero) - start);
  value.assign(reinterpret_cast<const char*>(start), size_t(length));
  // The extra 1 steps over the zero byte so that the next read starts after it.
  MoveTo(GetPosition() + length + 1);
  return true;
}

bool CMemoryStream::Assign(const void* bytes, int32_t count) {
  if (count <= 0) {
    Resize(0);
    MoveTo(0);
    return true;
  }
  // A failed resize returns before the copy, so the position is never reset on failure.
  if (!Resize(count))
    return false;
  std::memcpy(Data(), bytes, size_t(count));
  MoveTo(0);
  return true;
}

bool CMemoryStream::WriteAt(int32_t offset, const void* bytes, int32_t count) {
  if (count == 0)
    return true;
  // Negative values come only from damaged data; never touch outside memory.
  if (count < 0 || offset < 0)
    return false;
  // The end is computed in 64 bits so that offset + count cannot overflow before it is compared
  // with INT32_MAX.
  const int64_t end = int64_t(offset) + count;
  if (end > INT32_MAX)
    return false;
  if (int32_t(Size()) < end) {
    // With size 100, offset 90 and count 20, the end of 110 grows the buffer to 20 + 100 + 0x40000
    // bytes. With an empty buffer, offset 0x50000 and count 4, the grown size 0x40004 is still
    // below the end 0x50004, so the second resize makes it exactly 0x50004.
    const int64_t grown = int64_t(count) + int32_t(Size()) + kWriteSlack;
    if (grown > INT32_MAX || !Resize(int32_t(grown)))
      return false;
    // A write far past the old end must still land inside the buffer.
    if (int32_t(Size()) < end && !Resize(int32_t(end)))
      return false;
  }
  std::memcpy(Data() + offset, bytes, size_t(count));
  return true;
}

bool CMemoryStream::WriteInt(int32_t value) {
  const uint32_t v = uint32_t(value);
  const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  return WriteBytes(bytes, 4);
}

bool CMemoryStream::WriteBytes(const void* bytes, int32_t count) {
  if (!WriteAt(GetPosition(), bytes, count))
    return false;
  // The position advances only after a successful write, so a refused write leaves it where it
  // was.
  MoveTo(GetPosition() + count);
  return true;
}

bool CMemoryStream::WriteString(const std::string& value) {
  // This keeps size + 1 within int32 for the terminating zero that c_str supplies.
  if (value.size() >= size_t(INT32_MAX))
    return false;
  return WriteBytes(value.c_str(), int32_t(value.size()) + 1);
}

bool CMemoryStream::LoadFromSaveFolder(const std::string& name) {
  std::vector<uint8_t> bytes;
  if (!savedata::ReadSaveFile(name, bytes) || bytes.size() > size_t(INT32_MAX))
    return false;
  return Assign(bytes.data(), int32_t(bytes.size()));
}

bool CMemoryStream::SaveToSaveFolder(const std::string& name) {
  const int32_t end = GetPosition();
  // Only the bytes before the position are written, because the size in use includes the slack
  // reserved by WriteAt.
  return end >= 0 && savedata::WriteSaveFile(name, std::vector<uint8_t>(Data(), Data() + end));
}

}  // namespace memory

namespace qeb43vm {

bool CRecycleMemoryWrapper::Allocate(int32_t size) {
  // The buffer is emptied first, so even a refused negative size leaves it empty.
  m_buffer->Resize(0);
  if (size < 0)
    return false;
  return m_buffer->Resize(size);
}

bool CRecycleMemoryWrapper::Resize(int32_t size) {
  if (size < 0)
    return false;
  const int32_t old = int32_t(m_buffer->Size());
  if (!m_buffer->Resize(size))
    return false;
  if (size > old)
    std::memset(m_buffer->Data() + old, 0, size_t(size - old));
  return true;
}

void CRecycleMemoryWrapper::Clear() { m_buffer->Resize(0); }

int32_t CRecycleMemoryWrapper::GetSize() { return int32_t(m_buffer->Size()); }

// An empty buffer yields null rather than a pointer to no bytes.
uint8_t* CRecycleMemoryWrapper::GetData() { return int32_t(m_buffer->Size()) == 0 ? nullptr : m_buffer->Data(); }

}  // namespace qeb43vm
