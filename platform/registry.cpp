// The settings store that stands in for the system registry.
#include "platform/registry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/files.h"

namespace platform {

namespace {

// Backslash escapes for tab, newline, carriage return and backslash keep every field free of the
// separators that Load splits on. For example, a tab inside a name is written as a backslash
// followed by "t".
std::string Escape(const std::string& field) {
  std::string out;
  for (char c : field) {
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Unescape undoes Escape. A lone trailing backslash, or any other escaped letter, answers false,
// and Load then skips the whole line.
bool Unescape(const std::string& field, std::string& out) {
  out.clear();
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size())
      return false;
    switch (field[i]) {
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        return false;
    }
  }
  return true;
}

bool ParseNumber(const std::string& text, uint32_t& value) {
  // Only 1 to 10 plain decimal digits are accepted, with no sign. Ten digits cannot overflow the
  // 64-bit sum. "4294967296" is ten digits but exceeds 0xFFFFFFFF, so it is refused. On failure
  // `value` is untouched.
  if (text.empty() || text.size() > 10)
    return false;
  uint64_t result = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    result = result * 10 + static_cast<uint64_t>(c - '0');
  }
  if (result > 0xFFFFFFFFull)
    return false;
  value = static_cast<uint32_t>(result);
  return true;
}

bool MakeFolders(const std::string& folder) {
  // Each prefix that ends before a slash is made, then the whole path. Starting at 1 skips the
  // empty prefix of an absolute path, so "/a/b" makes "/a", then "/a/b". A folder that already
  // exists is accepted.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at != folder.size() && folder[at] != '/')
      continue;
    const std::string part = folder.substr(0, at);
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      return false;
  }
  return true;
}

}  // namespace

// With no usable XDG_CONFIG_HOME and HOME "/home/u", the path is
// "/home/u/.config/tazrerun/registry.txt". When neither variable is absolute, the answer is false
// and `path` is untouched.
bool CRegistryStore::DefaultPath(std::string& path) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // As the XDG base-directory rules say: only an absolute path counts.
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/')
      return false;
    folder = std::string(home) + "/.config";
  }
  path = folder + "/tazrerun/registry.txt";
  return true;
}

bool CRegistryStore::Load(const std::string& path) {
  // The store is emptied before anything else, so a failed load leaves it empty. A missing file
  // counts as success.
  m_keys.clear();
  SFileInfo info;
  if (!GetFileInfo(path, info))
    return true;
  if (info.isFolder || info.size > kMaxFileSize)
    return false;
  CReadFile file;
  // The size is checked again after opening, since the file may have changed after GetFileInfo.
  if (!file.Open(path) || file.Size() > kMaxFileSize)
    return false;
  std::string data(static_cast<size_t>(file.Size()), '\0');
  if (file.Read(data.data(), data.size()) != data.size())
    return false;

  size_t start = 0;
  // The file is split at newlines. A last line without a newline is still read, and a final
  // newline adds no extra line.
  while (start < data.size()) {
    size_t end = data.find('\n', start);
    if (end == std::string::npos)
      end = data.size();
    const std::string line = data.substr(start, end - start);
    start = end + 1;
    // Splitting at tabs keeps empty fields: an escaped key "K" followed by "\t\tk\t" gives "K",
    // "", "k" and "".
    std::vector<std::string> fields;
    size_t from = 0;
    for (;;) {
      const size_t tab = line.find('\t', from);
      fields.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
      if (tab == std::string::npos)
        break;
      from = tab + 1;
    }
    std::string key, name, text;
    // A malformed line is skipped rather than failing the load. The type field is compared as
    // written, without unescaping.
    if (fields.size() != 4 || !Unescape(fields[0], key) || !Unescape(fields[1], name) || !Unescape(fields[3], text))
      continue;
    // A later line for the same key and name overwrites an earlier one. An unknown type letter is
    // ignored.
    if (fields[2] == "s") {
      SetString(key, name, text);
    } else if (fields[2] == "d") {
      uint32_t number = 0;
      if (ParseNumber(text, number))
        SetNumber(key, name, number);
    } else if (fields[2] == "k") {
      CreateKey(key);
    }
  }
  return true;
}

bool CRegistryStore::Save(const std::string& path) const {
  std::string data;
  for (const auto& [key, values] : m_keys) {
    // A key with no values is written as a "k" line so it survives a reload as an empty key.
    if (values.empty())
      data += Escape(key) + "\t\tk\t\n";
    for (const auto& [name, value] : values) {
      // A key "A\B" with the number 80 under "Vol" is written as "A\\B", a tab, "Vol", a tab, "d",
      // a tab and "80". Numbers are written unescaped in decimal.
      data += Escape(key) + "\t" + Escape(name) + "\t" + (value.isNumber ? "d" : "s") + "\t" +
              (value.isNumber ? std::to_string(value.number) : Escape(value.text)) + "\n";
    }
  }
  const size_t slash = path.rfind('/');
  // The parent folders are made first. A path with no slash, or one directly under "/", needs
  // none.
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash)))
    return false;
  return WriteWholeFile(path, data.data(), data.size());
}

bool CRegistryStore::HasKeyOrSubkey(const std::string& key) const {
  if (HasKey(key))
    return true;
  // Keys below this one sort right after its name and a backslash.
  const std::string prefix = key + "\\";
  // For the key "A" the prefix is "A\". A key "A\B" is the first at or after it and matches. "AB"
  // sorts before "A\", because 'B' is below the backslash, so it is never found.
  const auto below = m_keys.lower_bound(prefix);
  return below != m_keys.end() && below->first.compare(0, prefix.size(), prefix) == 0;
}

bool CRegistryStore::GetString(const std::string& key, const std::string& name, std::string& value) const {
  const auto found = m_keys.find(key);
  if (found == m_keys.end())
    return false;
  const auto entry = found->second.find(name);
  // The answer is false when the key or the name is missing, or when the value is a number;
  // `value` is then untouched.
  if (entry == found->second.end() || entry->second.isNumber)
    return false;
  value = entry->second.text;
  return true;
}

bool CRegistryStore::GetNumber(const std::string& key, const std::string& name, uint32_t& value) const {
  const auto found = m_keys.find(key);
  if (found == m_keys.end())
    return false;
  const auto entry = found->second.find(name);
  // Likewise false for a missing entry or a string value.
  if (entry == found->second.end() || !entry->second.isNumber)
    return false;
  value = entry->second.number;
  return true;
}

void CRegistryStore::SetString(const std::string& key, const std::string& name, const std::string& value) {
  // Missing keys and names are created. An existing number entry becomes a string here.
  SValue& entry = m_keys[key][name];
  entry.isNumber = false;
  entry.text = value;
}

void CRegistryStore::SetNumber(const std::string& key, const std::string& name, uint32_t value) {
  SValue& entry = m_keys[key][name];
  entry.isNumber = true;
  entry.number = value;
  // The text is cleared so a value that became a number holds no old string.
  entry.text.clear();
}

}  // namespace platform
