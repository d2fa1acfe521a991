/*
 * Implements the saved form and raw word access that every page kind shares. Save writes the kind,
 * the count and the kind's body, while Load expects its caller to have consumed the kind and reads
 * the count, then the body. Word access treats the data buffer as 4-byte slots.
 */
#include "vm/pages/page.h"

#include <cstring>

namespace qeb43vm {

CPage::~CPage() = default;

bool CPage::Save(memory::CMemoryStream& stream) {
  return stream.WriteInt(m_kind) && stream.WriteInt(m_refCount) && SaveBody(stream);
}

bool CPage::Load(memory::CMemoryStream& stream) {
  int32_t count = 0;
  // A live page always holds at least one reference.
  if (!stream.ReadInt(count) || count < 1)
    return false;
  m_refCount = count;
  return LoadBody(stream);
}

IMemory* CPage::GetMemoryInterface() {
  if (!m_memoryInterface)
    m_memoryInterface = std::make_unique<CRecycleMemoryWrapper>(&m_data);
  return m_memoryInterface.get();
}

bool CPage::GetDataWord(int32_t index, int32_t& value) const {
  // A 10-byte buffer holds two whole words, so index 2 is rejected and the trailing two bytes are
  // never reached.
  if (index < 0 || index >= int32_t(m_data.Size()) / 4)
    return false;
  std::memcpy(&value, m_data.Data() + size_t(index) * 4, 4);
  return true;
}

bool CPage::SetDataWord(int32_t index, int32_t value) {
  if (index < 0 || index >= int32_t(m_data.Size()) / 4)
    return false;
  std::memcpy(m_data.Data() + size_t(index) * 4, &value, 4);
  return true;
}

void CPage::ResetForReuse() {
  m_refCount = 1;
  m_releasing = false;
  m_data.Resize(0);
  m_memoryInterface.reset();
}

bool CPage::SaveDataBytes(memory::CMemoryStream& stream) {
  const int32_t size = int32_t(m_data.Size());
  return stream.WriteInt(size) && stream.WriteBytes(m_data.Data(), size);
}

bool CPage::LoadDataBytes(memory::CMemoryStream& stream) {
  int32_t size = 0;
  if (!stream.ReadInt(size))
    return false;
  // A zero or negative count loads as an empty buffer, not as an error.
  if (size < 1) {
    m_data.Resize(0);
    return true;
  }
  // The count is checked against the bytes present before anything is reserved.
  if (size > stream.Remaining())
    return false;
  if (!m_data.Resize(size))
    return false;
  return stream.ReadBytes(m_data.Data(), size);
}

}  // namespace qeb43vm
