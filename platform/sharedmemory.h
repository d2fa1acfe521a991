// Named shared-memory blocks between processes of one user, over POSIX shared
// memory.
//
// A name is reduced to one safe object name: a fixed per-user prefix, then the
// name with every byte other than [A-Za-z0-9_-] written as "%XX" (so no "/"
// or "." survives and different names stay different), cut with a hash when
// too long.  Blocks are made exclusively with mode 0600; opening refuses a
// block that another user owns.
//
// Lifetime follows the named-object model the engine expects: the name exists
// while the creator holds its block; the creator's Close removes the name
// (processes that opened the block keep their view).  Every holder keeps a
// shared lock on the block, so a name left behind by a creator that died is
// recognised as unheld and replaced by the next Create.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The object name used for an engine name: "/tazre-<uid>-<escaped>".
std::string SharedMemoryObjectName(std::string_view name);

class CSharedMemory {
public:
  CSharedMemory() = default;
  ~CSharedMemory() { Close(); }
  CSharedMemory(const CSharedMemory&) = delete;
  CSharedMemory& operator=(const CSharedMemory&) = delete;

  // Closes what was held, then makes a new block of the name and size and maps
  // all of it read/write.  False when the size is 0, the name is held by a
  // live block, or a system call fails.
  bool Create(std::string_view name, uint32_t size);
  // Closes what was held, then opens the existing block of the name and maps
  // all of it.  False when there is none, it belongs to another user, or it is
  // empty.
  bool Open(std::string_view name);
  // The same, mapped for reading only (the view must not be written).
  bool OpenForReading(std::string_view name);
  // Unmaps the view; the block stays held.
  void Unmap();
  // Unmaps, lets go of the block and, for the creator, removes the name.
  void Close();

  bool IsHeld() const { return m_fd >= 0; }
  void* GetView() const { return m_view; }
  // The block's size in bytes as mapped (0 when closed or never mapped).
  uint32_t GetSize() const { return m_size; }

private:
  bool OpenAs(std::string_view name, bool readOnly);
  bool MapAll(size_t size);

  int m_fd = -1;
  void* m_view = nullptr;
  uint32_t m_size = 0;
  bool m_readOnly = false;
  std::string m_objectName;  // set for the creator only: the name it removes
};

}  // namespace platform
