// Handing a web address to the desktop's browser.  Only http:// and https://
// addresses without control characters are passed on, and only as one element
// of an argument vector ("xdg-open", address): no shell ever sees them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts a program from an argument vector (argv[0] is looked up in PATH)
// without waiting for it.  True when it was started.
class IProcessLauncher {
public:
  virtual ~IProcessLauncher() = default;
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

// posix_spawnp; the child is reaped in the background.
class CSpawnLauncher final : public IProcessLauncher {
public:
  bool Launch(const std::vector<std::string>& argv) override;
};

// The current launcher (CSpawnLauncher unless one was installed).
IProcessLauncher& ProcessLauncher();
// Installs a launcher (null restores the real one); returns the previous one.
IProcessLauncher* SetProcessLauncher(IProcessLauncher* launcher);

class CScopedProcessLauncher {
public:
  explicit CScopedProcessLauncher(IProcessLauncher& launcher) : m_previous(SetProcessLauncher(&launcher)) {}
  ~CScopedProcessLauncher() { SetProcessLauncher(m_previous); }
  CScopedProcessLauncher(const CScopedProcessLauncher&) = delete;
  CScopedProcessLauncher& operator=(const CScopedProcessLauncher&) = delete;

private:
  IProcessLauncher* m_previous;
};

// Whether the address may be opened: "http://" or "https://" (any letter
// case) followed by at least one character, and no byte below 0x20 or 0x7F.
bool IsOpenableWebAddress(std::string_view address);

// Opens a UTF-8 web address with xdg-open.  False when the address is
// refused or the program could not be started.
bool OpenURL(const std::string& address);

// Shows a folder in the desktop's file manager: xdg-open with the folder's
// absolute path (a relative path is made absolute against the current
// folder, so it can never read as an option or an address).  False when the
// path is empty or holds a zero byte, or the program could not be started.
bool OpenFolder(const std::string& path);

}  // namespace platform
