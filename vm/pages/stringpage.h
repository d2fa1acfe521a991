// String pages: one Shift-JIS byte string with its terminating zero.
//
// The buffer holds the text and a zero byte; after a shorter text is
// assigned it may hold leftover bytes behind the first zero, which carry no
// meaning (and are saved as they are).  A released string page has size 0.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/istring.h"
#include "vm/pages/page.h"
#include "vm/pages/pageheaphost.h"

namespace qeb43vm {

// Lead byte of a two-byte Shift-JIS character.
inline bool IsSJISLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF); }

class CStringPage final : public CPage, public IString {
public:
  CStringPage() : CPage(kStringPage) {}

  // IString
  const char* c_str() override;
  void Set(const char* text) override;

  bool ReleaseContents() override;
  int32_t GetDataSize() override;

  // Makes the text the given bytes; the buffer never shrinks here.
  bool AssignText(const char* text, int32_t length);
  bool AssignText(std::string_view text) { return AssignText(text.data(), int32_t(text.size())); }
  // Appends the bytes behind the text: the same as assigning the text
  // followed by them, without copying the text.  `newLength` receives the
  // text's new length.  False (nothing changed) when memory cannot be had.
  bool AppendText(const char* text, int32_t length, int32_t& newLength);
  // Text up to the first zero (empty when released).
  const char* Text() const;
  int32_t TextLength() const;

  // Character code at a character position (0 past the end; index <= 0 is
  // the first character).
  int32_t GetChar(int32_t index) const;
  // Replaces one character; true without change past the end.
  bool SetChar(int32_t index, int32_t code);
  void SwapContents(memory::CFastMemory& other) { SwapBuffers(m_data, other); }
  void SwapContents(CStringPage& other);

protected:
  bool SaveBody(memory::CMemoryStream& stream) override;
  bool LoadBody(memory::CMemoryStream& stream) override;

private:
  friend class CPageTable;
  // Where a failed Set is reported; set by the page table.
  IPageHeapHost* m_host = nullptr;
  // What creation sets on a new or reused page.
  bool Reset(const char* text, int32_t length);
};

}  // namespace qeb43vm
