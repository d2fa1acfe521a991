// Reads arbitrary bytes as "TazreStart.ini" with its include files, all held
// in memory (tests/support/settingsfolder.h: the bytes are the packed folder).
#include <cstdint>
#include <string>

#include "base/globals/globals.h"
#include "system/mainsystem/inifile.h"
#include "tests/support/settingsfolder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  globals::ConsoleMode() = true;
  globals::DebugToStdout() = false;
  testsupport::CMemorySettingsFolder folder;
  folder.Unpack(std::string(reinterpret_cast<const char*>(data), size));
  startup::CIniFile ini;
  ini.Load("TazreStart.ini", folder);
  for (int i = 0; ini.GetLoadDLL(i); ++i) {}
  return 0;
}
