// Engine path strings: Shift-JIS (code page 932) bytes with "\" as separator.
//
// Scanning rule shared by every function here: a string is walked from its
// first byte; a byte 0x81-0x9F or 0xE0-0xEF starts a two-byte character and
// takes the next byte with it.  Only one-byte characters are compared with
// "\" and ".", so the second byte of "表" (0x95 0x5C) never splits a path.
// Bytes 0xF0-0xFC count as one-byte characters.
#pragma once

#include <cstdint>
#include <string>

namespace common {

bool IsSJISLeadByte(uint8_t byte);

// One-byte A-Z become a-z; two-byte characters are copied unchanged.
std::string ToLowerSJIS(const std::string& text);
// The text after the last "." that follows the last "\", lower-cased; empty
// when there is no such dot.
std::string GetExtensionLower(const std::string& path);
// The text before the last "." that follows the last "\"; the whole string
// when there is no such dot.
std::string RemoveExtension(const std::string& path);
// RemoveExtension(path) + extension (the extension carries its own dot).
std::string ReplaceExtension(const std::string& path, const std::string& extension);
// The text after the last "\"; the whole string when there is none.
std::string GetFileName(const std::string& path);
// The text up to and including the last "\"; empty when there is none.
std::string GetFolderWithBackslash(const std::string& path);
// Drops a last one-byte "\"; otherwise unchanged.
std::string RemoveTrailingBackslash(const std::string& path);
// RemoveTrailingBackslash(GetFolderWithBackslash(path)).
std::string GetParentDirectory(const std::string& path);
// Appends "\" unless the last character is a one-byte "\" (so "" gives "\").
std::string AddTrailingBackslash(const std::string& path);

}  // namespace common

namespace filesystem {

// True for a drive root such as "C:\" (a letter, ':' and one '\').
bool IsDriveRoot(const std::string& path);

// A path with the engine's standard folders.  Every operation changes the
// path in place.
class CFilePath {
public:
  CFilePath() = default;
  explicit CFilePath(std::string path) : m_path(std::move(path)) {}
  virtual ~CFilePath() = default;

  // The running executable's full path.
  void SetModuleFileName();
  // The user's documents folder (created when missing); the game folder when
  // it cannot be had.
  void SetDocumentsFolder();
  // The user's application-data folder, likewise.
  void SetAppDataFolder();
  // <game folder>\DebugData\01_First and <game folder>\DebugData\02_Last.
  void SetDebugDataFirst();
  void SetDebugDataLast();

  // Appends "\" when the path is not empty and does not end in a one-byte "\".
  void AddBackslash();
  // Removes a last one-byte "\", except from a drive root such as "C:\".
  void RemoveBackslash();
  void Append(const std::string& text) { m_path += text; }
  CFilePath& operator+=(const std::string& text) {
    m_path += text;
    return *this;
  }

  // The text before the last "\"; empty when there is none.
  std::string GetDirectory() const;
  // The text after the last "\"; the whole path when there is none.
  std::string GetFileName() const;

  const std::string& Get() const { return m_path; }
  const char* c_str() const { return m_path.c_str(); }
  void Set(const std::string& path) { m_path = path; }

private:
  void SetDebugData(const char* leaf);

  std::string m_path;
};

}  // namespace filesystem
