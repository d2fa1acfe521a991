#include "system/mainsystem/pathtext.h"

#include <cstdint>
#include <vector>

#include "base/file.h"
#include "platform/files.h"

namespace mainsystem {

size_t FindLastBackslash(std::string_view path) {
  size_t found = std::string_view::npos;
  for (size_t i = 0; i < path.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(path[i]);
    if (IsLeadByte(c)) {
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

bool ReadWholeFile(const std::string& path, std::string& data) {
  data.clear();
  if (!IsFile(path))
    return false;
  std::vector<uint8_t> bytes;
  if (!filesystem::ReadFileToVector(path, bytes))
    return false;
  data.assign(bytes.begin(), bytes.end());
  return true;
}

bool IsFile(const std::string& path) {
  std::string native;
  std::string resolved;
  platform::SFileInfo info;
  return filesystem::ToNativePath(path, native) && platform::ResolveExisting(native, resolved) &&
         platform::GetFileInfo(resolved, info) && !info.isFolder;
}

std::string ToHostPath(const std::string& path) {
  std::string native;
  if (!filesystem::ToNativePath(path, native))
    return std::string();
  std::string resolved;
  return platform::ResolveExisting(native, resolved) ? resolved : native;
}

std::string FromHostPath(const std::string& hostPath) {
  std::string path;
  return filesystem::FromNativePath(hostPath, path) ? path : std::string();
}

}  // namespace mainsystem
