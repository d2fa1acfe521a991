// Dynamic libraries (plug-ins), loaded by absolute path only: the system's
// search order is never used, so a library name from game data cannot pick a
// library from anywhere else.
#pragma once

#include <string>

namespace platform {

class CDynamicLibrary {
public:
  CDynamicLibrary() = default;
  ~CDynamicLibrary();
  CDynamicLibrary(const CDynamicLibrary&) = delete;
  CDynamicLibrary& operator=(const CDynamicLibrary&) = delete;
  CDynamicLibrary(CDynamicLibrary&& other) noexcept;
  CDynamicLibrary& operator=(CDynamicLibrary&& other) noexcept;

  // Loads the library at an absolute UTF-8 path (closing any held one).
  // False for a relative path, a missing file or a load error.
  bool Open(const std::string& absolutePath);
  // The exported symbol, or null.
  void* Symbol(const char* name) const;
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }
  // The loader's text for the last failure of Open.
  const std::string& LastError() const { return m_error; }

private:
  void* m_handle = nullptr;
  std::string m_error;
};

}  // namespace platform
