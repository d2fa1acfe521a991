// The start of the process: the start-up token, the game folder, the optional
// patch library that takes over the whole run, and the main system's three
// phases.
#pragma once

#include <cstdint>
#include <string>

namespace win32only {

// The patch library of the start-up folder ("TazreRunPatch.dll", loaded as
// "TazreRunPatch.so" by absolute path).
class CTazreRunPatch {
public:
  // Takes the path from the game folder as it is now.
  CTazreRunPatch();
  virtual ~CTazreRunPatch() = default;

  // True when the library file exists and is not a folder.
  bool Exists() const;
  // Loads the library and hands it the run; the exit code ("RunPatch"'s
  // result).  A library that cannot be loaded or lacks "RunPatch" ends the
  // process with a failure status.
  int Run(uintptr_t instance, uintptr_t previousInstance, const std::string& commandLine, int showMode,
          const std::string& token);
  const std::string& GetPath() const { return m_path; }

private:
  std::string m_path;  // engine path of the ".dll" name
};

}  // namespace win32only

namespace mainsystem {

// The start-up token handed to scripts and the patch library: the
// environment's "TAZRE_STARTUP_TOKEN" when set, else the built-in text.
std::string StartupTokenSetting();

// Sets the game folder: the current folder, or the executable's folder when
// only that one holds "TazreStart.ini" (which then becomes the current folder).
void SelectGameFolder();

// The whole run: token, game folder, patch library or main system.  The exit
// code: non-zero when the start failed.
int Boot(uintptr_t instance, const std::string& commandLine, int showMode);
// The same without the last catch of memory that runs out.
int BootEngine(uintptr_t instance, const std::string& commandLine, int showMode);

}  // namespace mainsystem
