// STAND-IN: the window settings record and "WindowSetting.sav" (see settings_standin.h).
#include "system/mainwindow/settings_standin.h"

#include <cstring>

#include "base/file.h"
#include "base/format/format.h"
#include "base/globals/globals.h"
#include "base/sjis.h"
#include "base/usernotice/usernotice.h"
#include "platform/files.h"
#include "system/mainsystem/pathtext.h"

namespace mainwindow::standin {

namespace {

// The highest record version Encode writes and Decode accepts; Decode refuses anything above it,
// so a record from a newer layout is never misread.
constexpr int kVersion = 8;

// Builds the record in memory, writing every multi-byte value least significant byte first so the
// bytes do not depend on the host's byte order.
class CWriter {
public:
  void U32(uint32_t value) {
    // Shifts by 0, 8, 16 and 24: 0x01020304 is appended as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  // A negative value keeps its two's-complement bits, so -1 goes out as FF FF FF FF and
  // CReader::I32 reads it back as -1.
  void I32(int value) { U32(static_cast<uint32_t>(value)); }
  void U8(uint8_t value) { bytes.push_back(value); }
  std::vector<uint8_t> bytes;
};

// Reads the vector from the front. Each read either takes its full width and succeeds, or takes
// nothing and fails, so a short record stops Decode at the first missing field. It only holds a
// reference, so the vector must outlive the reader.
class CReader {
public:
  explicit CReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
  bool U32(uint32_t& value) {
    // m_at never passes size(), so this subtraction cannot wrap; with 3 bytes left it fails and
    // the position stays put.
    if (m_bytes.size() - m_at < 4)
      return false;
    value = 0;
    for (int i = 0; i < 4; ++i)
      value |= static_cast<uint32_t>(m_bytes[m_at + i]) << (8 * i);
    m_at += 4;
    return true;
  }
  bool I32(int& value) {
    uint32_t raw = 0;
    if (!U32(raw))
      return false;
    value = static_cast<int>(raw);
    return true;
  }
  bool U8(uint8_t& value) {
    if (m_at >= m_bytes.size())
      return false;
    value = m_bytes[m_at++];
    return true;
  }
  // A 4-byte flag: any non-zero value.
  bool Flag32(bool& value) {
    uint32_t raw = 0;
    if (!U32(raw))
      return false;
    value = raw != 0;
    return true;
  }
  // A 1-byte flag: only 1 is true.
  bool Flag8(bool& value) {
    uint8_t raw = 0;
    if (!U8(raw))
      return false;
    value = raw == 1;
    return true;
  }

private:
  const std::vector<uint8_t>& m_bytes;
  size_t m_at = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// SWindowSettings

bool SWindowSettings::GetValue(unsigned type, int& value) const {
  switch (type) {
  case 0: value = keepDesktopMode ? 1 : 0; return true;
  case 1: value = screenFilter; return true;
  case 2: value = minimizeOnDeactivate ? 1 : 0; return true;
  case 3: value = confirmTitle ? 1 : 0; return true;
  case 4: value = confirmQuit ? 1 : 0; return true;
  default: return false;
  }
}

bool SWindowSettings::SetValue(unsigned type, int value) {
  switch (type) {
  case 0: keepDesktopMode = value != 0; return true;
  case 1: screenFilter = value; return true;
  case 2: minimizeOnDeactivate = value != 0; return true;
  case 3: confirmTitle = value != 0; return true;
  case 4: confirmQuit = value != 0; return true;
  default: return false;
  }
}

// ---------------------------------------------------------------------------
// The record

std::vector<uint8_t> EncodeWindowSettings(const SWindowSettings& s) {
  CWriter out;
  // The four tag bytes; Decode reads them back as one little-endian word and compares it with the
  // word these bytes form.
  out.U8('A'), out.U8('W'), out.U8('S'), out.U8(0);
  out.I32(kVersion);
  // Flags go out as 1 or 0, which both readers take correctly: Flag32 treats any non-zero value as
  // true, and Flag8 treats only 1 as true.
  out.U32(s.keepDesktopMode ? 1 : 0);
  out.I32(s.screenFilter);
  out.U32(s.minimizeOnDeactivate ? 1 : 0);
  // These two flags are one byte each, unlike the 4-byte flags around them; Decode reads them with
  // Flag8.
  out.U8(s.confirmTitle ? 1 : 0);
  out.U8(s.confirmQuit ? 1 : 0);
  out.U32(s.startFullScreen ? 1 : 0);
  out.I32(s.savedLeft);
  out.I32(s.savedTop);
  out.I32(s.savedClientWidth);
  out.I32(s.savedClientHeight);
  uint32_t scaleBits = 0;
  // The float's bits are copied rather than converted, so the exact value, for example 1.5f, comes
  // back bit for bit in Decode.
  std::memcpy(&scaleBits, &s.scale, sizeof scaleBits);
  out.U32(scaleBits);
  out.U8(s.resizable ? 1 : 0);
  return out.bytes;
}

bool DecodeWindowSettings(const std::vector<uint8_t>& bytes, SWindowSettings& s) {
  CReader in(bytes);
  uint32_t tag = 0;
  int version = 0;
  // Fails on fewer than 8 bytes, on a tag other than Encode's, or on a version outside 0 to
  // kVersion.
  if (!in.U32(tag) || tag != 0x00535741u || !in.I32(version) || version < 0 || version > kVersion)
    return false;
  uint32_t skipped = 0;
  // Fields are stored into s as they are read. After a false return, the fields before the failing
  // one hold values from the file and the rest keep what s held.
  if (!in.Flag32(s.keepDesktopMode) || !in.I32(s.screenFilter))
    return false;
  // Some older versions carry discarded 4-byte fields here. Version 3 has two of them, versions 1
  // and 7 have one each, and versions 0 and 8 have none.
  if (version >= 1 && version <= 6 && !in.U32(skipped))
    return false;
  if (version >= 2 && version <= 7 && !in.U32(skipped))
    return false;
  // Versions 0 to 2 lack this field, so minimizeOnDeactivate keeps its earlier value.
  if (version >= 3 && !in.Flag32(s.minimizeOnDeactivate))
    return false;
  if (version >= 4 && (!in.Flag8(s.confirmTitle) || !in.Flag8(s.confirmQuit)))
    return false;
  // These five fields are present in every version.
  if (!in.Flag32(s.startFullScreen) || !in.I32(s.savedLeft) || !in.I32(s.savedTop) ||
      !in.I32(s.savedClientWidth) || !in.I32(s.savedClientHeight))
    return false;
  if (version >= 5) {
    uint32_t scaleBits = 0;
    if (!in.U32(scaleBits))
      return false;
    // Taken as raw bits with no range check; before version 5, scale keeps the caller's value.
    std::memcpy(&s.scale, &scaleBits, sizeof scaleBits);
  }
  if (version >= 6 && !in.Flag8(s.resizable))
    return false;
  // Bytes after the last field of the version are not checked.
  return true;
}

// ---------------------------------------------------------------------------
// CWindowSettingFile

const std::string& CWindowSettingFile::FileName() {
  static const std::string name = "WindowSetting.sav";
  return name;
}

std::string CWindowSettingFile::Path() { return mainsystem::JoinPath(globals::SaveFolder(), FileName()); }

bool CWindowSettingFile::Load(SWindowSettings& settings) {
  const std::string path = Path();
  // A missing file is not an error: the settings keep what the caller passed in.
  if (!mainsystem::IsFile(path))
    return true;
  std::vector<uint8_t> bytes;
  // An empty file is reported like a failed read; Load returns whatever usernotice::Error returns.
  if (!filesystem::ReadFileToVector(path, bytes) || bytes.empty())
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの読み込みに失敗しました"), FileName().c_str()));
  // A record that fails to decode gives false without a notice, and the settings may be partly
  // filled.
  return DecodeWindowSettings(bytes, settings);
}

bool CWindowSettingFile::Save(const SWindowSettings& settings) {
  const std::vector<uint8_t> bytes = EncodeWindowSettings(settings);
  if (!filesystem::WriteFileFromBuffer(Path(), bytes.data(), static_cast<int64_t>(bytes.size())))
    return usernotice::Error(
        common::FormatString(SJIS("セーブファイル【 %s 】\nの保存に失敗しました"), FileName().c_str()));
  return true;
}

bool CWindowSettingFile::Delete() {
  const std::string host = mainsystem::ToHostPath(Path());
  // Fails when the path has no host form or the removal fails.
  return !host.empty() && platform::RemoveFile(host);
}

}  // namespace mainwindow::standin
