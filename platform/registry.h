// The settings store that stands in for the system registry: one text file
// under $XDG_CONFIG_HOME (or ~/.config), "tazrerun/registry.txt".
//
// Keys and value names are opaque byte strings (Shift-JIS as the engine
// writes them): they never become paths, and any byte may appear in them.
// One line per value:  key TAB name TAB type TAB data, where type is "s" (a
// text) or "d" (a 32-bit number, decimal), and the bytes TAB, line feed,
// carriage return and backslash inside a field are written "\t", "\n", "\r"
// and "\\".  Lines that do not parse are skipped.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace platform {

class CRegistryStore {
public:
  // Files larger than this are not read.
  static constexpr uint64_t kMaxFileSize = 4u * 1024 * 1024;

  // The store's file; false when no configuration folder can be named.
  static bool DefaultPath(std::string& path);

  // Reads the file; a missing file is an empty store.  False when the file
  // exists but cannot be read or is too large (the store is then empty).
  bool Load(const std::string& path);
  // Replaces the file atomically, creating its folder when missing.
  bool Save(const std::string& path) const;

  bool HasKey(const std::string& key) const { return m_keys.count(key) != 0; }
  // Whether the key exists as the registry has it: stored itself, or above a
  // stored key ("a\b" exists when "a\b\c" is stored).
  bool HasKeyOrSubkey(const std::string& key) const;
  bool GetString(const std::string& key, const std::string& name, std::string& value) const;
  bool GetNumber(const std::string& key, const std::string& name, uint32_t& value) const;
  void SetString(const std::string& key, const std::string& name, const std::string& value);
  void SetNumber(const std::string& key, const std::string& name, uint32_t value);
  // An empty key: one that exists without values.
  void CreateKey(const std::string& key) { m_keys[key]; }

private:
  struct SValue {
    bool isNumber = false;
    std::string text;
    uint32_t number = 0;
  };
  std::map<std::string, std::map<std::string, SValue>> m_keys;
};

}  // namespace platform
