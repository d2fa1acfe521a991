// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// A named shared-memory block handed between the engine and its development
// tools: the sender creates the block under a fixed name, writes a record,
// tells the receiver, and closes the block once the receiver has read it;
// the receiver opens the block by name.  Because Create refuses a name that is
// in use, a second sender at the same moment fails instead of overwriting a
// block that is being read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class CSharedMemory;
}

namespace win32only {

class CFileMapping {
public:
  CFileMapping();
  virtual ~CFileMapping();
  CFileMapping(const CFileMapping&) = delete;
  CFileMapping& operator=(const CFileMapping&) = delete;

  // Closes what the object held, then makes a new block of the name and size
  // and maps all of it read/write.  Fails when the name is in use (by this or
  // another process), for size 0, or when mapping fails; after a failure the
  // object has no view, size or name, though it may still hold the block
  // (until Close) when only the mapping failed.
  bool Create(const std::string& name, uint32_t size);
  // Closes what the object held, then opens the block of the name and maps
  // all of it.  The stored size is the block's real size.
  bool Open(const std::string& name);
  // Unmaps the view only; the block stays held.
  void Unmap();
  // Unmaps, lets go of the block and clears size and name.  Does nothing on a
  // closed object.
  void Close();

  void* GetView() const { return m_view; }
  uint32_t GetSize() const { return m_size; }
  const std::string& GetName() const { return m_name; }

private:
  std::unique_ptr<platform::CSharedMemory> m_block;  // the held block
  void* m_view = nullptr;
  uint32_t m_size = 0;
  std::string m_name;
};

}  // namespace win32only
