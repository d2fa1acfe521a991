// Memory streams: a byte buffer with a stream position, in which every binary
// state of the machine (save files, resume states, the page heap block) is
// built and parsed.
//
// Integers are 32-bit little-endian two's complement; strings are bytes ended
// by one zero byte that belongs to the stream.  Writers treat the position,
// not the size in use, as the end of what they produced: the size in use is
// reserved in steps of 256 KiB so that many small writes reallocate rarely.
// A failed read consumes nothing.  No operation shows a message.
#pragma once

#include <cstdint>
#include <string>

#include "base/fastmemory.h"
#include "base/imemory.h"

namespace memory {

class CMemoryStream : public CFastMemory {
public:
  // Bytes added past the write's end whenever a write outgrows the buffer.
  static constexpr int32_t kWriteSlack = 0x40000;

  CMemoryStream() = default;

  // The buffer's own stream position, as a signed byte offset.
  int32_t GetPosition() const { return int32_t(Position()); }
  // False for a negative offset or one not below the size in use.
  bool SetPosition(int32_t offset);
  // Bytes between the position and the size in use.
  int32_t Remaining() const;
  // Whether a stored count of entries of at least `entrySize` bytes each
  // fits in what is left; a negative count never does.
  bool CanHold(int32_t count, int32_t entrySize) const {
    return count >= 0 && int64_t(count) * entrySize <= int64_t(Remaining());
  }

  bool ReadBytes(void* destination, int32_t count);
  bool ReadInt(int32_t& value);
  bool ReadString(std::string& value);

  // The buffer becomes exactly these bytes, position 0; count <= 0 empties it.
  bool Assign(const void* bytes, int32_t count);

  // Writes at an explicit offset; the position does not move.
  bool WriteAt(int32_t offset, const void* bytes, int32_t count);
  bool WriteInt(int32_t value);
  bool WriteBytes(const void* bytes, int32_t count);
  // The bytes and their terminating zero.
  bool WriteString(const std::string& value);

  // The whole file of the save folder (through the save-data store,
  // vm/save/savedata.h), position 0; false before the save folder is known,
  // for a name the store refuses or when the file cannot be read.
  bool LoadFromSaveFolder(const std::string& name);
  // Writes the bytes before the position to that file of the save folder,
  // replacing the file as a whole.
  bool SaveToSaveFolder(const std::string& name);

private:
  void MoveTo(int32_t offset) { CFastMemory::SetPosition(uint32_t(offset)); }
};

}  // namespace memory

namespace qeb43vm {

// The IMemory view of a buffer it does not own (a page's data buffer, handed
// to the debugger views).  Not counted: the owning page deletes it.
class CRecycleMemoryWrapper final : public common::UncountedInterface<IMemory> {
public:
  explicit CRecycleMemoryWrapper(memory::CFastMemory* buffer) : m_buffer(buffer) {}
  ~CRecycleMemoryWrapper() = default;

  bool Allocate(int32_t size) override;
  bool Resize(int32_t size) override;
  void Clear() override;
  int32_t GetSize() override;
  uint8_t* GetData() override;

private:
  memory::CFastMemory* m_buffer;
};

}  // namespace qeb43vm
