/*
 * Holds one POSIX shared-library handle whose ownership moves between objects. Open loads a
 * library only from an absolute path to an existing regular file, Symbol looks names up in it, and
 * Close or destruction unloads it. Each failed Open leaves a short reason in m_error and no
 * handle.
 */
#include "platform/dynlib.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <utility>

namespace platform {

CDynamicLibrary::~CDynamicLibrary() { Close(); }

// The source loses its handle, so only one object ever closes it.
CDynamicLibrary::CDynamicLibrary(CDynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_error(std::move(other.m_error)) {}

CDynamicLibrary& CDynamicLibrary::operator=(CDynamicLibrary&& other) noexcept {
  // A self-move is skipped, since Close would otherwise unload the very handle being kept.
  if (this != &other) {
    Close();
    m_handle = std::exchange(other.m_handle, nullptr);
    m_error = std::move(other.m_error);
  }
  return *this;
}

bool CDynamicLibrary::Open(const std::string& absolutePath) {
  // Any library already held is closed first, even when the new path is then rejected.
  Close();
  m_error.clear();
  if (absolutePath.empty() || absolutePath[0] != '/') {
    m_error = "not an absolute path";
    return false;
  }
  struct stat info {};
  if (stat(absolutePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    m_error = "no such file";
    return false;
  }
  // RTLD_NOW resolves every symbol at load, so missing ones fail here, and RTLD_LOCAL keeps this
  // library's symbols out of lookups made for libraries loaded later.
  m_handle = dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!m_handle) {
    const char* text = dlerror();
    m_error = text ? text : "load failed";
    return false;
  }
  return true;
}

void* CDynamicLibrary::Symbol(const char* name) const {
  if (!m_handle)
    return nullptr;
  return dlsym(m_handle, name);
}

void CDynamicLibrary::Close() {
  if (m_handle)
    dlclose(m_handle);
  m_handle = nullptr;
}

}  // namespace platform
