// Array pages: a row of elements of one element type, each taking the word
// count of that type.  A multi-dimensional array is an array whose elements
// are arrays, each its own page.
//
// An array is unallocated (no elements, Numof 0) until it is allocated, and
// again after it is freed, released, emptied by Erase or resized to 0.
// Allocating 0 elements leaves it unallocated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vm/pages/varlistpage.h"

namespace qeb43vm {

class CArrayPage final : public CVarListPage, public IVMArray {
public:
  explicit CArrayPage(CPageTable* table) : CVarListPage(kArrayPage), m_table(table) {}

  // IVMArray
  int32_t GetElementTypeCode() override;
  const CObjType* GetElementType() override { return &m_element; }
  const char* GetElementStructName() override;
  int32_t Numof() override;
  int32_t* GetIntPointer(int32_t index) override;
  float* GetFloatPointer(int32_t index) override;
  IString* GetString(int32_t index) override;
  IVMStruct* GetStruct(int32_t index) override;
  IVMArray* GetArray(int32_t index) override;
  int32_t GetPageNumber(int32_t index) override;
  int32_t GetSecondWord(int32_t index) override;
  int32_t GetNullLevel(int32_t index) override;
  int32_t GetOwnPageNumber() override { return m_ownNumber; }
  bool SetInt(int32_t index, int32_t value) override;
  bool SetFloat(int32_t index, float value) override;
  bool SetString(int32_t index, const char* text) override;
  bool SetPageNumber(int32_t index, int32_t page) override;
  bool SetSecondWord(int32_t index, int32_t value) override;
  bool SetNullLevel(int32_t index, int32_t level) override;
  bool Alloc(int32_t count) override;
  bool Resize(int32_t count) override;
  bool Free() override;
  bool Insert(int32_t index) override;
  bool Erase(int32_t index) override;
  bool Swap(int32_t a, int32_t b) override;

  // Refused when allocated; value-initialises count elements in order.
  bool AllocElements(int32_t count, bool runConstructor);
  // Refused when allocated; leaves the words for the caller to fill.
  bool AllocRaw(int32_t count);
  // False unless the element types are equal; this array then holds copies.
  bool CopyFrom(CArrayPage* source);
  // Element i becomes a copy of source element indices[i].
  bool CopySelected(CArrayPage* source, const std::vector<int32_t>& indices);
  void SwapContents(CArrayPage& other);
  bool InitElement(int32_t index, bool runConstructor);
  bool CopyElement(int32_t index, CArrayPage* source, int32_t sourceIndex);
  bool ReleaseElement(int32_t index);
  int32_t GetInnermostStructIndex() const;
  int32_t GetExtraDimensions() const;

  bool ReleaseContents() override;
  const CObjType* GetVarType(int32_t) override { return &m_element; }

  bool IsAllocated() const { return m_allocated; }
  const CObjType& GetElementTypeRef() const { return m_element; }
  int32_t GetWordsPerElement() const { return m_words; }
  int32_t* ElementWords(int32_t index) { return Words() + size_t(index) * size_t(m_words); }

protected:
  bool SaveBody(memory::CMemoryStream& stream) override;
  bool LoadBody(memory::CMemoryStream& stream) override;
  void ResetForReuse() override;

private:
  friend class CPageTable;
  void SetElementType(const CObjType& element);
  bool InRange(int32_t index) const;
  bool CheckIndex(int32_t index);
  bool SizeElements(int32_t count);

  CPageTable* m_table;
  int32_t m_ownNumber = -1;
  CObjType m_element;
  bool m_allocated = false;
  int32_t m_words = 0;
  std::string m_structName;
};

}  // namespace qeb43vm
