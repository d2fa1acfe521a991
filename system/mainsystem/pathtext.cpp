/*
 * Byte-level helpers for Shift-JIS engine path texts. Scans skip the byte after a lead byte, so a
 * second byte equal to '\' (0x5C) is never taken as a separator. The joining helpers rest on
 * FindLastBackslash, and the host-path helpers go through the filesystem's native conversion and
 * platform resolution.
 */
#include "system/mainsystem/pathtext.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/file.h"
#include "base/sjis.h"
#include "platform/files.h"

namespace mainsystem {

size_t FindLastBackslash(std::string_view path) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c)) {
      // A lead byte at the very end pushes i past the size, and the loop simply ends.
      ++i;
      continue;
    }
    if (c == '\\')
      found = i;
  }
  return found;
}

bool EndsWithBackslash(std::string_view path) {
  const size_t last = FindLastBackslash(path);
  return last != std::string_view::npos && last + 1 == path.size();
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  // No folder: the name alone, relative to the game (or current) folder.
  return folder.empty() ? name : WithTrailingBackslash(folder) + name;
}

std::string WithTrailingBackslash(const std::string& folder) {
  return EndsWithBackslash(folder) ? folder : folder + '\\';
}

std::string ComposeMessage(const std::string& format, std::initializer_list<std::string> args) {
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // A "%s" with no argument left is dropped, extra arguments are ignored, and a lone "%" at the
    // end is copied. For example, "%s-%s" with {"a"} gives "a-".
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
      if (next != args.end())
        out += *next++;
      ++i;
      continue;
    }
    out += format[i];
  }
  return out;
}

bool IsContainedRelativePath(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/'))
    return false;
  // A first byte that is a lead byte starts a two-byte character, not a drive letter, so that pair
  // is not rejected as "C:".
  if (path.size() >= 2 && path[1] == ':' && !IsLeadByte(static_cast<unsigned char>(path[0])))
    return false;
  size_t start = 0;
  // Runs one step past the end (c = 0) so the last name is checked too. For example, "a\..\b"
  // fails at its second separator, while "a..b" and "..." pass.
  for (size_t i = 0; i <= path.size(); ++i) {
    const unsigned char c = i < path.size() ? static_cast<unsigned char>(path[i]) : 0;
    if (i < path.size() && IsLeadByte(c)) {
      ++i;
      continue;
    }
    if (i < path.size() && c != '\\' && c != '/')
      continue;
    if (path.substr(start, i - start) == "..")
      return false;
    start = i + 1;
  }
  return true;
}

void TellStandardError(const std::string& text, const std::string& utf8Detail) {
  std::string utf8;
  // Text that does not convert is written as its raw bytes.
  if (!common::SJISToUTF8(utf8, text))
    utf8 = text;
  const std::string line = "tazrerun: " + utf8 + utf8Detail + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

bool ReadWholeFile(const std::string& path, std::string& data, uint32_t maxBytes) {
  data.clear();
  return IsFile(path) && filesystem::ReadFileToString(path, data, maxBytes);
}

bool IsFile(const std::string& path) {
  std::string native;
  std::string resolved;
  platform::SFileInfo info;
  // Resolving the native path first lets a name that differs only in case be found. A failure at
  // any step, or a folder, gives false.
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && !info.isFolder;
}

std::string ToHostPath(const std::string& path) {
  std::string native;
  if (!filesystem::ToNativePath(path, native))
    return std::string();
  std::string resolved;
  // A path that does not exist yet comes back in its unresolved native form, so a file about to be
  // made still has a host path.
  return platform::ResolveExisting(native, resolved) ? resolved : native;
}

std::string FromHostPath(const std::string& hostPath) {
  std::string path;
  return filesystem::FromNativePath(hostPath, path) ? path : std::string();
}

}  // namespace mainsystem
