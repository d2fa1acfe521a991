// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// A registry key opened for reading.  The registry is the settings store of
// platform/registry.h; a key is named by its root and its subkey path, which
// together form one opaque name in the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class CRegistryStore;
}

namespace win32only {

// Root keys (the system's values).
inline constexpr uintptr_t kHKeyClassesRoot = 0x80000000u;
inline constexpr uintptr_t kHKeyCurrentUser = 0x80000001u;
inline constexpr uintptr_t kHKeyLocalMachine = 0x80000002u;
inline constexpr uintptr_t kHKeyUsers = 0x80000003u;

class CRegistry {
public:
  CRegistry();
  // Closes the key.
  virtual ~CRegistry();

  // Closes the key held before, then opens root\subkey; true when it exists.
  bool Open(uintptr_t root, const std::string& subkey);
  void Close();
  bool IsOpen() const { return m_open; }

  // Values of the open key; false when no key is open or the value is
  // missing or of the other type.
  bool QueryString(const std::string& name, std::string& value) const;
  bool QueryNumber(const std::string& name, uint32_t& value) const;

  // The store's name of a key; empty for an unknown root.
  static std::string KeyName(uintptr_t root, const std::string& subkey);

private:
  bool m_open = false;
  std::string m_key;
  std::unique_ptr<platform::CRegistryStore> m_store;
};

}  // namespace win32only
