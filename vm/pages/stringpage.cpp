/*
 * Keeps one Shift-JIS byte string in a growable buffer whose size includes the terminating zero,
 * so size 0 means released rather than empty. Writers go through AssignText and AppendText. These
 * grow the buffer but never shrink it, and they re-point a source that lies inside the buffer.
 * Readers use Text and TextLength, which stop at the first zero. GetChar and SetChar walk the text
 * character by character, taking a lead byte followed by a nonzero byte as one two-byte character,
 * and loading forces the last byte to zero so every later scan ends inside the buffer.
 */
#include "vm/pages/stringpage.h"

#include <cstring>

namespace qeb43vm {

namespace {
// Text hands this back for a released page, so its callers get a readable empty string instead of
// null.
const char kEmpty[1] = {0};
}

const char* CStringPage::c_str() {
  // Unlike Text, a released page gives null here rather than an empty string.
  return int32_t(m_data.Size()) == 0 ? nullptr : reinterpret_cast<const char*>(m_data.Data());
}

void CStringPage::Set(const char* text) {
  if (!text)
    text = "";
  const size_t length = std::strlen(text);
  // A length at or above INT32_MAX is refused before AssignText, because length + 1 must fit in
  // int32_t. Set returns nothing, so either failure is only reported, and only when a host is set.
  if (length >= size_t(INT32_MAX) || !AssignText(text, int32_t(length))) {
    if (m_host)
      m_host->ShowNotice("CStringPage::Set()\nallocMemoryエラー");
  }
}

bool CStringPage::ReleaseContents() {
  m_data.Resize(0);
  return true;
}

int32_t CStringPage::GetDataSize() {
  if (int32_t(m_data.Size()) == 0)
    return 0;
  // Counts the text and one zero, not the whole buffer: a 10-byte buffer holding "abc" after a
  // shorter assignment reports 4.
  return TextLength() + 1;
}

const char* CStringPage::Text() const {
  return int32_t(m_data.Size()) == 0 ? kEmpty : reinterpret_cast<const char*>(m_data.Data());
}

int32_t CStringPage::TextLength() const {
  const int32_t size = int32_t(m_data.Size());
  if (size == 0)
    return 0;
  // The buffer always ends with a zero byte, so the scan stays inside it.
  const void* zero = std::memchr(m_data.Data(), 0, size_t(size));
  // The fallback of size - 1 treats the last byte as the terminator.
  return zero ? int32_t(static_cast<const uint8_t*>(zero) - m_data.Data()) : size - 1;
}

bool CStringPage::AssignText(const char* text, int32_t length) {
  // INT32_MAX is refused because the buffer needs length + 1 bytes, which must still fit in
  // int32_t.
  if (length < 0 || length == INT32_MAX)
    return false;
  // The buffer grows only when it cannot hold length + 1 bytes. A larger buffer keeps its size,
  // and its old bytes stay behind the new zero.
  if (int32_t(m_data.Size()) < length + 1) {
    // The source may lie in this buffer: keep it valid across the growth.
    const uint8_t* old = m_data.Data();
    const bool inside = old && text >= reinterpret_cast<const char*>(old) &&
                        text < reinterpret_cast<const char*>(old) + int32_t(m_data.Size());
    // The offset is taken before Resize, because the old pointer may no longer be valid
    // afterwards.
    const ptrdiff_t offset = inside ? text - reinterpret_cast<const char*>(old) : 0;
    if (!m_data.Resize(length + 1))
      return false;
    if (inside)
      text = reinterpret_cast<const char*>(m_data.Data()) + offset;
  }
  if (length > 0)
    std::memmove(m_data.Data(), text, size_t(length));
  m_data.Data()[length] = 0;
  return true;
}

bool CStringPage::AppendText(const char* text, int32_t length, int32_t& newLength) {
  const int32_t old = TextLength();
  // The sum is checked in 64 bits so that old + length + 1 stays within int32_t. On this failure
  // newLength is not written.
  if (length < 0 || int64_t(old) + length >= int64_t(INT32_MAX))
    return false;
  const int32_t total = old + length;
  if (int32_t(m_data.Size()) < total + 1) {
    // The source may lie in this buffer: keep it valid across the growth.
    const uint8_t* before = m_data.Data();
    const bool inside = before && text >= reinterpret_cast<const char*>(before) &&
                        text < reinterpret_cast<const char*>(before) + int32_t(m_data.Size());
    const ptrdiff_t offset = inside ? text - reinterpret_cast<const char*>(before) : 0;
    if (!m_data.Resize(size_t(total) + 1))
      return false;
    if (inside)
      text = reinterpret_cast<const char*>(m_data.Data()) + offset;
  }
  if (length > 0)
    std::memmove(m_data.Data() + old, text, size_t(length));
  m_data.Data()[total] = 0;
  newLength = total;
  return true;
}

// Only the buffers are exchanged; each page keeps its own m_host.
void CStringPage::SwapContents(CStringPage& other) { SwapBuffers(m_data, other.m_data); }

int32_t CStringPage::GetChar(int32_t index) const {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(Text());
  for (int32_t i = 0; i < index; ++i) {
    if (*p == 0)
      return 0;
    // A lead byte directly before the zero is stepped over as one byte, so the walk never passes
    // the terminator.
    p += (IsSJISLeadByte(*p) && p[1] != 0) ? 2 : 1;
  }
  if (*p == 0)
    return 0;
  if (IsSJISLeadByte(*p) && p[1] != 0)
    return int32_t(p[0]) << 8 | p[1];
  return p[0];
}

bool CStringPage::SetChar(int32_t index, int32_t code) {
  // A released page has no text to change, so this reports success without changing anything.
  if (int32_t(m_data.Size()) == 0)
    return true;
  const int32_t length = TextLength();
  uint8_t* base = m_data.Data();
  int32_t at = 0;
  for (int32_t i = 0; i < index; ++i) {
    if (base[at] == 0)
      return true;
    at += (IsSJISLeadByte(base[at]) && base[at + 1] != 0) ? 2 : 1;
  }
  if (base[at] == 0)
    return true;
  // Only the low 16 bits count. A value above 0xFF becomes two bytes, high byte first.
  const uint32_t value = uint32_t(code) & 0xFFFF;
  const bool newWide = value > 0xFF;
  const bool oldWide = IsSJISLeadByte(base[at]) && base[at + 1] != 0;
  if (oldWide && newWide) {
    base[at] = uint8_t(value >> 8);
    base[at + 1] = uint8_t(value);
    return true;
  }
  if (oldWide) {
    base[at] = uint8_t(value);
    // The rest of the text and its zero move one byte towards the start.
    std::memmove(base + at + 1, base + at + 2, size_t(length - (at + 2) + 1));
    return true;
  }
  if (!newWide) {
    base[at] = uint8_t(value);
    return true;
  }
  // Widening needs one more byte, so the buffer must hold length + 2 bytes. base is reloaded
  // because Resize may move the data.
  if (int32_t(m_data.Size()) < length + 2) {
    if (!m_data.Resize(length + 2))
      return false;
    base = m_data.Data();
  }
  // The remainder and its zero move one byte towards the end, making room for the second byte.
  std::memmove(base + at + 2, base + at + 1, size_t(length - (at + 1) + 1));
  base[at] = uint8_t(value >> 8);
  base[at + 1] = uint8_t(value);
  return true;
}

bool CStringPage::Reset(const char* text, int32_t length) {
  // The buffer is emptied first, so a reused page ends up holding only the new text at exactly
  // length + 1 bytes.
  m_data.Resize(0);
  return AssignText(text, length);
}

bool CStringPage::SaveBody(memory::CMemoryStream& stream) { return SaveDataBytes(stream); }

bool CStringPage::LoadBody(memory::CMemoryStream& stream) {
  if (!LoadDataBytes(stream))
    return false;
  // Text read from outside may lack its zero: the last byte becomes one.
  if (int32_t(m_data.Size()) > 0)
    m_data.Data()[int32_t(m_data.Size()) - 1] = 0;
  return true;
}

}  // namespace qeb43vm
