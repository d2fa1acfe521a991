// A page: the storage of one script value that is not a plain number (the
// globals, one call's locals, a string, an array, a struct, a delegate),
// reached by page number through the page table.
//
// A page's data buffer holds 32-bit slots (variable lists, arrays), text
// bytes (strings) or 12-byte entries (delegates).  Its reference count is 1
// when the page is created or taken from an idle pool; the page table
// releases it when a PageDec finds the count at 1.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "vm/save/memorystream.h"

class IMemory;

namespace qeb43vm {

class CObjType;
class CPageTable;

enum EPageKind : int32_t {
  kGlobalPage = 0,
  kFuncPage = 1,
  kStringPage = 2,
  kArrayPage = 3,
  kStructPage = 4,
  kDelegatePage = 5,
};
inline constexpr int32_t kPageKindCount = 6;

// Exchanges two buffers' blocks, sizes and allocations.
inline void SwapBuffers(memory::CFastMemory& a, memory::CFastMemory& b) {
  memory::CFastMemory held;
  held = std::move(a);
  a = std::move(b);
  b = std::move(held);
}

class CPage {
public:
  explicit CPage(int32_t kind) : m_kind(kind) {}
  CPage(const CPage&) = delete;
  CPage& operator=(const CPage&) = delete;
  virtual ~CPage();

  // Drops everything the page holds (slot references, text, entries; a
  // struct runs its destructor first), leaving it empty.
  virtual bool ReleaseContents() = 0;
  // The size of the data buffer in bytes.
  virtual int32_t GetDataSize() { return int32_t(m_data.Size()); }
  // Type of variable slot i of a variable-list page; null otherwise.
  virtual const CObjType* GetVarType(int32_t) { return nullptr; }

  // Writes the saved record: kind, reference count, the kind's body.
  bool Save(memory::CMemoryStream& stream);
  // Reads the record after its kind: reference count, the kind's body.
  bool Load(memory::CMemoryStream& stream);

  int32_t GetKind() const { return m_kind; }
  int32_t GetRefCount() const { return m_refCount; }

  // Created on first call, kept until the page is recycled or destroyed.
  IMemory* GetMemoryInterface();

  // Raw word access, no reference counting; false past the data.
  bool GetDataWord(int32_t index, int32_t& value) const;
  bool SetDataWord(int32_t index, int32_t value);
  int32_t GetWordCapacity() const { return int32_t(m_data.Size()) / 4; }
  int32_t* Words() { return reinterpret_cast<int32_t*>(m_data.Data()); }
  memory::CFastMemory& Buffer() { return m_data; }

protected:
  virtual bool SaveBody(memory::CMemoryStream& stream) = 0;
  virtual bool LoadBody(memory::CMemoryStream& stream) = 0;
  // Forgets what creation set, so the page can wait in an idle pool.
  virtual void ResetForReuse();

  // Shared body pieces: a byte count and that many data bytes.
  bool SaveDataBytes(memory::CMemoryStream& stream);
  bool LoadDataBytes(memory::CMemoryStream& stream);

  memory::CFastMemory m_data;

private:
  friend class CPageTable;

  const int32_t m_kind;
  int32_t m_refCount = 1;
  // Set while the table releases the page: a PageDec then only counts.
  bool m_releasing = false;
  std::unique_ptr<CRecycleMemoryWrapper> m_memoryInterface;
};

}  // namespace qeb43vm
