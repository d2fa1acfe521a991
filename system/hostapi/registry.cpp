// Host API (system/hostapi, namespace win32only): the host services the engine
// calls, served from platform/.
// A registry key opened for reading.
#include "system/hostapi/registry.h"

#include "platform/registry.h"

namespace win32only {

CRegistry::CRegistry() = default;

CRegistry::~CRegistry() { Close(); }

// For kHKeyCurrentUser and subkey A\B the name is HKEY_CURRENT_USER\A\B.
std::string CRegistry::KeyName(uintptr_t root, const std::string& subkey) {
  const char* rootName = nullptr;
  switch (root) {
    case kHKeyClassesRoot:
      rootName = "HKEY_CLASSES_ROOT";
      break;
    case kHKeyCurrentUser:
      rootName = "HKEY_CURRENT_USER";
      break;
    case kHKeyLocalMachine:
      rootName = "HKEY_LOCAL_MACHINE";
      break;
    case kHKeyUsers:
      rootName = "HKEY_USERS";
      break;
    default:
      return {};
  }
  return std::string(rootName) + "\\" + subkey;
}

bool CRegistry::Open(uintptr_t root, const std::string& subkey) {
  // Closing first means any failure leaves the object closed.
  Close();
  const std::string key = KeyName(root, subkey);
  std::string path;
  if (key.empty() || !platform::CRegistryStore::DefaultPath(path))
    return false;
  // The store is loaded afresh from its default path on each Open, and the members are set only
  // after the key is found.
  auto store = std::make_unique<platform::CRegistryStore>();
  if (!store->Load(path) || !store->HasKey(key))
    return false;
  m_store = std::move(store);
  m_key = key;
  m_open = true;
  return true;
}

void CRegistry::Close() {
  m_open = false;
  m_key.clear();
  m_store.reset();
}

bool CRegistry::QueryString(const std::string& name, std::string& value) const {
  // m_open is true only while m_store is set, so checking it first keeps a closed object from
  // reaching the store.
  return m_open && m_store->GetString(m_key, name, value);
}

bool CRegistry::QueryNumber(const std::string& name, uint32_t& value) const {
  return m_open && m_store->GetNumber(m_key, name, value);
}

}  // namespace win32only
