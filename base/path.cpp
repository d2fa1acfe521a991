/*
 * Splits and rebuilds engine path strings. Each call walks the string once with Scan, which steps
 * over two-byte Shift-JIS characters, so their second bytes are never taken for "\" or "."; the
 * common functions then cut substrings at the positions it reports. CFilePath keeps one string and
 * fills it from a platform folder, falling back to the game folder when the lookup or native
 * conversion fails (to empty for the executable). It then trims a trailing separator, except from
 * a drive root.
 */
#include "base/path.h"

#include "base/file.h"
#include "base/globals/globals.h"
#include "platform/files.h"

namespace common {

namespace {

constexpr size_t kNone = std::string::npos;

// Positions of the last one-byte "\" and of the last one-byte "." after it,
// and the start of the last character, all found by one walk.
struct SScan {
  size_t lastBackslash = kNone;
  size_t lastDot = kNone;  // only a dot after lastBackslash
  size_t lastCharStart = kNone;
};

SScan Scan(const std::string& text) {
  SScan scan;
  size_t i = 0;
  while (i < text.size()) {
    // Recorded for every character start, so EndsWithBackslash can compare it with lastBackslash:
    // for "a\" both are 1, while for the two bytes of "表" lastCharStart is 0 and lastBackslash
    // stays kNone.
    scan.lastCharStart = i;
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (IsSJISLeadByte(byte)) {
      // Stepping past the end just ends the loop; lastCharStart still points at the lone lead
      // byte.
      i += 2;  // a lead byte at the very end stands alone
      continue;
    }
    if (byte == '\\') {
      scan.lastBackslash = i;
      // A dot before the last separator belongs to a folder name: "a.b\c" has no extension.
      scan.lastDot = kNone;
    } else if (byte == '.') {
      scan.lastDot = i;
    }
    ++i;
  }
  return scan;
}

bool EndsWithBackslash(const std::string& text) {
  const SScan scan = Scan(text);
  // An empty string has no last character, so it gives false and AddTrailingBackslash("") yields
  // "\".
  return scan.lastCharStart != kNone && scan.lastCharStart == scan.lastBackslash;
}

}  // namespace

bool IsSJISLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

std::string ToLowerSJIS(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(out[i]);
    // The trailing byte is skipped because it may lie in the A-Z range and must stay as it is.
    if (IsSJISLeadByte(byte))
      ++i;
    else if (byte >= 'A' && byte <= 'Z')
      out[i] = static_cast<char>(byte - 'A' + 'a');
  }
  return out;
}

std::string GetExtensionLower(const std::string& path) {
  const SScan scan = Scan(path);
  if (scan.lastDot == kNone)
    return std::string();
  // The dot itself is excluded: "a\b.TXT" gives "txt".
  return ToLowerSJIS(path.substr(scan.lastDot + 1));
}

std::string RemoveExtension(const std::string& path) {
  const SScan scan = Scan(path);
  if (scan.lastDot == kNone)
    return path;
  return path.substr(0, scan.lastDot);
}

std::string ReplaceExtension(const std::string& path, const std::string& extension) {
  return RemoveExtension(path) + extension;
}

std::string GetFileName(const std::string& path) {
  const SScan scan = Scan(path);
  if (scan.lastBackslash == kNone)
    return path;
  return path.substr(scan.lastBackslash + 1);
}

std::string GetFolderWithBackslash(const std::string& path) {
  const SScan scan = Scan(path);
  if (scan.lastBackslash == kNone)
    return std::string();
  return path.substr(0, scan.lastBackslash + 1);
}

std::string RemoveTrailingBackslash(const std::string& path) {
  if (!EndsWithBackslash(path))
    return path;
  // Safe to cut one byte, because EndsWithBackslash guarantees the last character is that one-byte
  // "\".
  return path.substr(0, path.size() - 1);
}

std::string GetParentDirectory(const std::string& path) {
  return RemoveTrailingBackslash(GetFolderWithBackslash(path));
}

std::string AddTrailingBackslash(const std::string& path) {
  if (EndsWithBackslash(path))
    return path;
  return path + "\\";
}

}  // namespace common

namespace filesystem {

bool IsDriveRoot(const std::string& path) {
  // Only exactly three bytes qualify, so "C:\x" or "C:" give false.
  if (path.size() != 3 || path[1] != ':' || path[2] != '\\')
    return false;
  const char letter = path[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

void CFilePath::SetModuleFileName() {
  // The full path is kept whole: a cut-off path would name another file.
  std::string native;
  std::string path;
  if (!platform::ExecutablePath(native) || !FromNativePath(native, path))
    path.clear();
  m_path = path;
  RemoveBackslash();
}

void CFilePath::SetDocumentsFolder() {
  std::string native;
  std::string path;
  if (!platform::DocumentsFolder(native) || !FromNativePath(native, path))
    path = globals::GameFolder();
  m_path = path;
  RemoveBackslash();
}

void CFilePath::SetAppDataFolder() {
  std::string native;
  std::string path;
  if (!platform::AppDataFolder(native) || !FromNativePath(native, path))
    path = globals::GameFolder();
  m_path = path;
  RemoveBackslash();
}

void CFilePath::SetDebugData(const char* leaf) {
  m_path = globals::GameFolder();
  // Removing and then adding leaves exactly one separator. An empty game folder gets none, giving
  // "DebugData\<leaf>".
  RemoveBackslash();
  AddBackslash();
  m_path += "DebugData";
  AddBackslash();
  m_path += leaf;
}

void CFilePath::SetDebugDataFirst() { SetDebugData("01_First"); }

void CFilePath::SetDebugDataLast() { SetDebugData("02_Last"); }

void CFilePath::AddBackslash() {
  // Unlike AddTrailingBackslash, an empty path stays empty rather than becoming "\".
  if (!m_path.empty())
    m_path = common::AddTrailingBackslash(m_path);
}

void CFilePath::RemoveBackslash() {
  if (IsDriveRoot(m_path))
    return;
  m_path = common::RemoveTrailingBackslash(m_path);
}

std::string CFilePath::GetDirectory() const {
  return common::RemoveTrailingBackslash(common::GetFolderWithBackslash(m_path));
}

std::string CFilePath::GetFileName() const { return common::GetFileName(m_path); }

}  // namespace filesystem
